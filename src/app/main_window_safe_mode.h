// The device's change history as the main window's toolbar drives it: Undo,
// Redo and Safe Mode are messages to one device handler at {17}. The window
// keeps only the id of the safe-mode session; the history and the
// unrolling of a session that ends in safe mode are the device's. These
// steps are apart from the window so that they run over any handler.
#pragma once

#include "base/message.h"

class EventListener;
class Handler;

unsigned int const SAFE_MODE_NONE = 0xFFFFFFFFu;
unsigned int const HISTORY_UNDO_COMMAND = 0x80001;
unsigned int const HISTORY_REDO_COMMAND = 0x80002;
unsigned int const HISTORY_ENTER_SAFE_MODE_COMMAND = 0x80003;
unsigned int const HISTORY_LEAVE_SAFE_MODE_COMMAND = 0x80005;

// The history's path: {17} and the end mark.
unsigned int const* historyPath();

// Undo or redo (the command above) with an empty message; the reply, ok or
// error, goes to the listener.
void requestHistoryStep(Handler* handler, unsigned int command, EventListener* reply);

// The Safe Mode button changed to checked: asks to enter (the reply goes to
// the listener). Unchecked: leaves the session with the id, when there is
// one. Answers the id from now on.
unsigned int safeModeToggled(Handler* handler, bool checked, unsigned int safeModeId,
                             EventListener* enterReply);

// The reply to entering safe mode. An error answers false and leaves the id
// alone (the caller unchecks the button and shows the error). Otherwise the
// id is the reply's STD_ID (none when it lacks one); when the button was
// unchecked before the reply came, that session is left at once, so the
// device never unrolls what the user believes is kept.
bool safeModeEntered(Handler* handler, kx::message const& reply, bool stillChecked,
                     unsigned int& safeModeId);
