// The dashboard's geometry and bookkeeping apart from its windows: the
// right-to-left placement of the applets, the insertion position and marker
// of a drag, the move of a dragged entry, and the settings id array. Kept
// free of the window system so that it is tested natively.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"

// Margins of the strip and the gap between applets.
int const STRIP_INSET_LEFT = 2;
int const STRIP_INSET_RIGHT = 4;
int const STRIP_GAP = 4;

// Answers an applet's preferred size for an offered size.
class StripMeasure {
public:
    virtual ~StripMeasure() {}
    virtual Point measure(unsigned int position, int width, int height) = 0;
};

struct StripPlace {
    bool visible;
    Rect bounds;
};

// Places count applets from the client rectangle's right edge leftwards,
// position 0 rightmost; an applet that no longer fits is hidden, not shrunk.
void layoutStrip(Rect const& client, unsigned int count, StripMeasure& measure,
                 vector<StripPlace>& out);

// As layoutStrip, for a strip that names what it leaves out: when an applet
// is hidden, a marker of that width stands at the left end (its place is
// the answer) and the applets are placed again to its right; an empty
// rectangle when everything fits.
Rect layoutStripWithMarker(Rect const& client, unsigned int count, StripMeasure& measure,
                           int markerWidth, vector<StripPlace>& out);
// How many of the placed applets are hidden.
unsigned int leftOutCount(vector<StripPlace> const& places);

// Where a drop at x inserts, given the shown windows' horizontal spans in
// list order (left, right): -1 with none shown.
int stripInsertPosition(int x, vector<Rect> const& spans);
// The x of the insertion marker's first line for a marker position.
int stripMarkerX(Rect const& client, vector<Rect> const& spans, int marker);

// Moves the entry at source to the insertion position marker (an index in
// the list before the move).
template <class T> void moveStripEntry(vector<T>& list, int source, int marker) {
    if (source < 0 || marker < 0 || (unsigned int)source >= list.size() ||
        (unsigned int)marker > list.size())
        return;
    T copy = list[source];
    list.insert(list.begin() + marker, copy);
    if (marker <= source)
        ++source;
    list.erase(list.begin() + source);
}

class IMessage;

// A saved applet to show again: the registered kind and its own record.
struct SavedApplet {
    unsigned int applet;
    IMessage* record;
};

// The applets a settings record lists under "dboard", in order: each id's
// record that exists and holds a "name" equal to a registered name (the
// first match); others are skipped.
void readSavedApplets(IMessage* record, vector<string> const& names, vector<SavedApplet>& out);
