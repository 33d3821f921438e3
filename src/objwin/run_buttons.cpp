// The run buttons, title and validated start (see run_buttons.h).
#include "objwin/run_buttons.h"

#include "uik/toolbar.h"

namespace {

// The hidden item's id, after the three button ids 0 to 2, so it matches none of them.
enum { EMPTY_ITEM = 3 };

char const RUNNING_SUFFIX[] = " (Running)";

} // namespace

void addRunButtons(IToolbar* toolbar, EventListener* buttons, char const* startLabel, bool withStop,
                   bool withClose) {
    toolbar->addButton(START_BUTTON, startLabel, buttons);
    if (withStop)
        toolbar->addButton(STOP_BUTTON, "Stop", buttons);
    if (withClose)
        toolbar->addButton(CLOSE_BUTTON, "Close", buttons);
    toolbar->addButton(EMPTY_ITEM, string(), nullptr, string());
    toolbar->setButtonVisible(EMPTY_ITEM, false);
    toolbar->setDefaultButton(START_BUTTON);
}

string runningTitle(string const& name, bool running) {
    return running ? name + RUNNING_SUFFIX : name;
}

// save(false) validates without showing errors. If waitForResolve does not take the listener,
// save(true) shows the errors at once. Either way the result is false, and the caller starts only
// from resolved.
bool startWhenValid(IObjectPane* pane, EventListener* resolved) {
    if (pane->save(false))
        return true;
    if (!pane->waitForResolve(resolved))
        pane->save(true);
    return false;
}
