// The dashboard's geometry and bookkeeping (see dashboard_strip.h).
#include "objwin/dashboard_strip.h"

#include "uik/settings_manager.h"
#include "uik/settings_message.h"

// The flags under which saved applet records are read back.
static unsigned int const APPLET_RECORD_LOAD_FLAGS = 0x4000;

// Example: a client spanning 0..100 starts x at 96. An applet 50 wide lands at 46..96 and is
// visible; after the gap x is 42, so a second 50-wide applet starts at -8 and is hidden. Hidden
// applets still get bounds, and the offered width never drops below 0.
void layoutStrip(Rect const& client, unsigned int count, StripMeasure& measure,
                 vector<StripPlace>& out) {
    out.clear();
    int x = client.right - STRIP_INSET_RIGHT;
    int offeredWidth = client.width() - (STRIP_INSET_RIGHT + STRIP_INSET_LEFT);
    int offeredHeight = client.height();
    for (unsigned int i = 0; i < count; ++i) {
        Point size = measure.measure(i, offeredWidth, offeredHeight);
        offeredWidth -= size.x;
        if (offeredWidth < 0)
            offeredWidth = 0;
        x -= size.x;
        StripPlace place;
        place.visible = x >= client.left;
        int top = client.top + (offeredHeight - size.y) / 2;
        place.bounds = Rect(x, top, x + size.x, top + size.y);
        out.push_back(place);
        x -= STRIP_GAP;
    }
}

// The first pass only tests whether anything is hidden. The second pass lays the applets out again
// to the right of the marker and replaces the output.
Rect layoutStripWithMarker(Rect const& client, unsigned int count, StripMeasure& measure,
                           int markerWidth, vector<StripPlace>& out) {
    layoutStrip(client, count, measure, out);
    if (leftOutCount(out) == 0)
        return Rect();
    int left = client.left + STRIP_INSET_LEFT;
    Rect marker(left, client.top, left + markerWidth, client.bottom);
    Rect rest(marker.right + STRIP_GAP, client.top, client.right, client.bottom);
    layoutStrip(rest, count, measure, out);
    return marker;
}

unsigned int leftOutCount(vector<StripPlace> const& places) {
    unsigned int hidden = 0;
    for (StripPlace const& place : places)
        if (!place.visible)
            ++hidden;
    return hidden;
}

// Walks the spans from the list's end, which is the strip's left end. Example with spans (60,100)
// and (10,50): x = 20 gives 2, x = 40 gives 1, x = 55 gives 1, x = 95 gives 0, and a point right
// of every span also gives 0.
int stripInsertPosition(int x, vector<Rect> const& spans) {
    if (spans.empty())
        return -1;
    for (int i = (int)spans.size() - 1; i >= 0; --i) {
        Rect const& span = spans[i];
        if (x < span.left + (span.right - span.left) / 2)
            return i + 1;
        if (x < span.right)
            return i;
    }
    return 0;
}

// Marker 0, or one past the span count, draws at the strip's right inset. Otherwise the marker is
// drawn 3 pixels left of the entry it goes before.
int stripMarkerX(Rect const& client, vector<Rect> const& spans, int marker) {
    if (marker <= 0 || (unsigned int)marker > spans.size())
        return client.right - STRIP_INSET_RIGHT;
    return spans[marker - 1].left - 3;
}

// Each listed id loads its own record. Ids whose record is missing, has no name or names an
// unregistered applet are skipped, and the first registered name that matches wins.
void readSavedApplets(IMessage* record, vector<string> const& names, vector<SavedApplet>& out) {
    out.clear();
    vector<unsigned int> ids;
    if (record)
        unpackArray32(record->get("dboard"), ids);
    for (unsigned int id : ids) {
        IMessage* applet = getSettings(id, nullptr, APPLET_RECORD_LOAD_FLAGS);
        string const* name = applet ? applet->get("name") : nullptr;
        if (!name)
            continue;
        for (unsigned int i = 0; i < names.size(); ++i) {
            if (names[i] == *name) {
                out.push_back(SavedApplet{i, applet});
                break;
            }
        }
    }
}
