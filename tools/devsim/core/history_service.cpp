// The simulated device's change history (see history_service.h).
#include "devsim/core/history_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

namespace {

// Requests to this path drive undo, redo and safe mode; writes to any other path are counted.
std::vector<unsigned int> const HISTORY_PATH = {17};

// Exactly these five commands count as changes that can be undone.
bool isWrite(unsigned int command) {
    return command == kx::CMD_SETOBJ || command == kx::CMD_ADDOBJ || command == kx::CMD_REMOVEOBJ ||
           command == kx::CMD_MOVEOBJ || command == kx::CMD_SET;
}

} // namespace

// Each write adds one undo step and clears all redo steps. In safe mode it also counts as a change
// that ended() rolls back.
void HistoryService::countWrite(kx::message const& request) {
    if (!isWrite(request.getU32(kx::SYS_CMD, 0)))
        return;
    ++m_undo;
    m_redo = 0;
    if (m_safeModeId)
        ++m_safeChanges;
}

bool HistoryService::handle(DeviceSession& session, kx::message const& request,
                            kx::message& reply) {
    // Returns false after counting, so the request still goes on to the service it is addressed
    // to.
    if (!addressedTo(request, HISTORY_PATH)) {
        countWrite(request);
        return false;
    }
    switch (request.getU32(kx::SYS_CMD, 0)) {
    case HISTORY_UNDO:
        if (!m_undo) {
            session.log("undo refused: nothing to undo");
            reply.merge(errorReply(kx::ERROR_FAILED, "nothing to undo"));
            break;
        }
        --m_undo, ++m_redo;
        // An undo also removes one change from the safe-mode count, never taking it below zero.
        if (m_safeChanges)
            --m_safeChanges;
        session.log("undo: " + toString(m_undo) + " left");
        break;
    case HISTORY_REDO:
        if (!m_redo) {
            session.log("redo refused: nothing to redo");
            reply.merge(errorReply(kx::ERROR_FAILED, "nothing to redo"));
            break;
        }
        --m_redo, ++m_undo;
        if (m_safeModeId)
            ++m_safeChanges;
        session.log("redo: " + toString(m_redo) + " left");
        break;
    case HISTORY_ENTER_SAFE_MODE:
        if (m_safeModeId) {
            session.log("safe mode refused: already in safe mode");
            reply.merge(errorReply(kx::ERROR_BUSY, "already in safe mode"));
            break;
        }
        // Each entry gets the next id and starts a fresh change count; leaving needs that id back.
        m_safeModeId = m_nextSafeModeId++;
        m_safeChanges = 0;
        reply.setU32(kx::STD_ID, m_safeModeId);
        session.log("safe mode " + toString(m_safeModeId) + " entered");
        break;
    case HISTORY_LEAVE_SAFE_MODE: {
        unsigned int id = request.getU32(kx::STD_ID, 0);
        // A leave outside safe mode, or with another id, gets "unknown id". Leaving keeps the
        // changes made, since only ended() subtracts them.
        if (!m_safeModeId || id != m_safeModeId) {
            session.log("safe mode leave refused: id " + toString(id));
            reply.merge(errorReply(kx::ERROR_UNKNOWNID));
            break;
        }
        session.log("safe mode " + toString(id) + " left");
        m_safeModeId = 0;
        break;
    }
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
    return true;
}

// When the session ends in safe mode, that mode's changes are taken off the undo count, never
// going below zero. For example, 5 undo steps with 2 safe changes leave 3. Redo steps stay as they
// are.
void HistoryService::ended(DeviceSession& session) {
    if (!m_safeModeId)
        return;
    session.log("safe mode " + toString(m_safeModeId) + " unrolled: " + toString(m_safeChanges) +
                " changes");
    m_undo -= m_safeChanges < m_undo ? m_safeChanges : m_undo;
    m_safeModeId = 0;
    m_safeChanges = 0;
}

} // namespace devsim
