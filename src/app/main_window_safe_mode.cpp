// The device's change history as the toolbar drives it (see
// main_window_safe_mode.h).
#include "app/main_window_safe_mode.h"

#include "base/keys.h"
#include "link/handler.h"

namespace {

// The path of the device's history handler, passed with every request and command in this file;
// PATH_END closes it.
unsigned int const HISTORY_PATH[] = {17, PATH_END};

// Ends the device's safe-mode session with this id: the id goes under STD_ID in a command that
// asks for no reply.
void leaveSafeMode(Handler* handler, unsigned int id) {
    kx::message leave;
    leave.setU32(kx::STD_ID, id);
    handler->command(HISTORY_LEAVE_SAFE_MODE_COMMAND, HISTORY_PATH, leave);
}

} // namespace

unsigned int const* historyPath() {
    return HISTORY_PATH;
}

void requestHistoryStep(Handler* handler, unsigned int command, EventListener* reply) {
    kx::message empty;
    handler->request(command, HISTORY_PATH, empty, reply, 0);
}

unsigned int safeModeToggled(Handler* handler, bool checked, unsigned int safeModeId,
                             EventListener* enterReply) {
    if (checked) {
        requestHistoryStep(handler, HISTORY_ENTER_SAFE_MODE_COMMAND, enterReply);
        return safeModeId;
    }
    // An uncheck that comes before any id is known, such as while the enter reply is still on its
    // way, sends nothing here; safeModeEntered leaves that session when its reply arrives.
    if (safeModeId == SAFE_MODE_NONE)
        return safeModeId;
    leaveSafeMode(handler, safeModeId);
    return SAFE_MODE_NONE;
}

bool safeModeEntered(Handler* handler, kx::message const& reply, bool stillChecked,
                     unsigned int& safeModeId) {
    // An error returns before safeModeId is written, so whatever id the caller held survives.
    if (isError(reply, nullptr, nullptr))
        return false;
    safeModeId = reply.getU32(kx::STD_ID, SAFE_MODE_NONE);
    if (!stillChecked && safeModeId != SAFE_MODE_NONE) {
        leaveSafeMode(handler, safeModeId);
        safeModeId = SAFE_MODE_NONE;
    }
    return true;
}
