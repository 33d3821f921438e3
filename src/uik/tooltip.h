// Tooltips: any window offers one for a point by returning a tooltip window
// from getTooltipWindow, usually made with createTooltip. A hover tracker in
// the message loop arms a one-shot timer of 1000 ms whenever the mouse moves
// with no button down; when it fires and the pointer still rests on the same
// window, that window (or, failing it, an ancestor) is asked for a tooltip,
// which is shown next to the pointer. Any key, any button or a move
// elsewhere hides it.
#pragma once

#include "base/string.h"
#include "uik/window.h"

// The tooltip window (cast ids 1 and 2): a bordered popup of lines of text.
class ITooltipWindow : public IWindow {
public:
    enum { ID = 2 };
    // Appends the text's lines (split at line feeds; a final line feed adds
    // no empty line). A shown tooltip grows to fit at once.
    virtual void appendText(string const& text) = 0;
};

// A new tooltip window of the text: unrealised, hidden, no reference added.
IWindow* createTooltip(string const& text);

// The loop's hover tracker: true only for a mouse move over the shown
// tooltip itself, which hides it.
bool processTooltipMessage(tagMSG* msg);
// Installs processTooltipMessage in the loop's tooltip slot.
void installTooltipTracker();
// The hover timer's callback: shows the tooltip of the window under the
// pointer when it is still the window the timer was armed for.
void showTooltip(IBase* event);
