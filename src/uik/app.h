// The toolkit's application glue: the process-wide main window, the single
// message hook, and the one step of the message loop that the program's entry
// calls for ever (and the drag-out loop calls while it waits).
#pragma once

#include "base/geometry.h"
#include "base/string.h"

class IWindow;
struct tagMSG;

// Offered every message first; true consumes it. No destructors: the hook's
// owner clears it before it goes.
class IMessageHook {
public:
    virtual bool onMessage(tagMSG* msg) = 0;

protected:
    ~IMessageHook() {}
};

// The current main window, or null; no reference is added.
IWindow* getMainWindow();
// Holds one reference on the new main window and drops the old one's.
void setMainWindow(IWindow* window);

void setMessageHook(IMessageHook* hook);
// Clears the hook only when it is the given one.
void clearMessageHook(IMessageHook* hook);

// The pre-filters between the hook and TranslateMessage (keyboard
// navigation, the MDI workspace) and the tooltip tracker after it. Each is a
// plain function answering whether it consumed the message; the parts that
// provide them install them here. Unset filters decline everything.
typedef bool (*MessageFilter)(tagMSG* msg);
enum MessageFilterSlot {
    KeyNavigationFilter,
    MDIFilter,
    TooltipFilter,
    MessageFilterCount,
};
void setMessageFilter(MessageFilterSlot slot, MessageFilter filter);

// One step of the loop: get a message (WM_QUIT logs "exiting" and ends the
// process with its code), offer it to the hook, keyboard navigation and the
// MDI filter, translate it, offer it to the tooltip tracker, dispatch it.
void processNextMessage();

// The main window's placement as the 44-byte "winsize" record, its normal
// rectangle in 96-DPI units; empty when the placement cannot be read.
string storeMainWindowPlacement();
// Places and shows the main window from a "winsize" record (null, or not a
// valid record: centred at its preferred size). A position other than (0, 0)
// replaces the stored or centred top-left corner.
void loadMainWindowPlacement(string const* record, Point const& position);
