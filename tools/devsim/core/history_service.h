// The simulated device's change history at {17}: undo (0x80001) and redo
// (0x80002) of the session's last configuration change, and safe mode:
// enter (0x80003) answers the safe-mode session's STD_ID; leave (0x80005,
// a command with that STD_ID) keeps the changes. A session that ends while
// in safe mode has its changes unrolled. The service counts the writes
// (set, add, remove, move) that pass it on their way to the other services,
// so it is added first; undo with nothing left is refused. Every step is
// one log line ("undo: 2 left", "safe mode 1 left", "safe mode 1 unrolled:
// 3 changes").
#pragma once

#include "devsim/core/device_session.h"

namespace devsim {

unsigned int const HISTORY_UNDO = 0x80001;
unsigned int const HISTORY_REDO = 0x80002;
unsigned int const HISTORY_ENTER_SAFE_MODE = 0x80003;
unsigned int const HISTORY_LEAVE_SAFE_MODE = 0x80005;

class HistoryService : public IDeviceService {
public:
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;
    void ended(DeviceSession& session) override;

    unsigned int undoable() const { return m_undo; }
    bool inSafeMode() const { return m_safeModeId != 0; }

private:
    void countWrite(kx::message const& request);

    unsigned int m_undo = 0;
    unsigned int m_redo = 0;
    // Changes made since safe mode was entered.
    unsigned int m_safeChanges = 0;
    // 0: not in safe mode.
    unsigned int m_safeModeId = 0;
    unsigned int m_nextSafeModeId = 1;
};

} // namespace devsim
