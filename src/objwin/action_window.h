// The action window: a form over an action's request object, a column of
// "Start", "Stop" and (in the workspace) "Close" buttons, the title marked
// " (Running)" while the action runs, and optional status fields that show
// the action's reply values under the form.
#pragma once

#include "objwin/object_pane.h"

class IConvertor;
class IObjectAction;

// The status fields of a running window, as the query window offers them.
// The action window answers cast 1006 with its ObjectPaneWindow, the window
// interface every window built on an object pane shares, which has the same
// status operations.
class IActionWindow : public virtual IBase {
public:
    enum { ID = 1006 };
    // A text status field over a field of the action's reply.
    virtual void addStatusText(void* field) = 0;
    // A status field showing the field through the convertor (held); width
    // 0 keeps the bar's default share.
    virtual void addStatusField(void* field, IConvertor* convertor, bool blankIfNone,
                                int width) = 0;
};

// The window, through its pane face (count 0; it holds itself until its frame is destroyed). In the
// workspace it is an MDI pane, else a plain surrounded pane (cast 1). The
// listeners may be null: startListener hears each start's outcome,
// beforeStartListener fires just before each start.
IObjectPane* createActionWindow(IObjectAction* action, int paneFlags, bool workspace,
                                EventListener* startListener, EventListener* beforeStartListener,
                                bool closeWhenDone);
