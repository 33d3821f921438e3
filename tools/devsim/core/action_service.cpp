// The simulated device's long-running command (see action_service.h).
#include "devsim/core/action_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

// Returns false only for requests not addressed to the configured path, so another service can
// take them; every other request counts as handled, including unknown commands, which get
// ERROR_NOTIMP.
bool ActionService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    if (!addressedTo(request, m_config.path))
        return false;
    // The run comes from STD_ID, and 0xFFFFFFFF stands in when the request names none; only
    // CMD_CANCEL uses this value, since CMD_START replaces it.
    unsigned int run = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
    switch (request.getU32(kx::SYS_CMD, 0)) {
    case kx::CMD_START: {
        // Run numbers start at 1 and only grow; starting a run clears m_ending, so an earlier
        // endRuns does not finish the new run early.
        run = m_nextRun++;
        m_runs[run] = 0;
        m_ending = false;
        session.log("action run " + toString(run) + " started: " + nameIn(request).c_str());
        reply.setU32(kx::STD_ID, run);
        break;
    }
    case kx::CMD_POLL:
        reply.merge(poll(session, request));
        break;
    case kx::CMD_CANCEL:
        // Cancelling a run that is not open is ignored and leaves the reply empty.
        if (m_runs.count(run)) {
            session.log("action run " + toString(run) + " closed after " + toString(m_runs[run]) +
                        " polls");
            m_runs.erase(run);
        }
        break;
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
    return true;
}

kx::message ActionService::poll(DeviceSession& session, kx::message const& request) {
    auto it = m_runs.find(request.getU32(kx::STD_ID, 0xFFFFFFFFu));
    if (it == m_runs.end())
        return errorReply(kx::ERROR_UNKNOWNID);
    // m_polls counts polls of every open run together, so with closeAtPoll 4 and two runs polled
    // twice each, the fourth poll closes the connection and gets an empty reply.
    if (++m_polls == m_config.closeAtPoll) {
        session.closeNow("closing during the action");
        return kx::message();
    }
    // With polls 3, the third poll of a run reports finished; the run stays open, so later polls
    // keep reporting finished with higher steps.
    unsigned int step = ++it->second;
    kx::message reply = recordOf("step " + std::to_string(step), step);
    bool finished = step >= m_config.polls || m_ending;
    reply.setBool(kx::STD_FINISHED, finished);
    if (finished)
        session.log("action run " + toString(it->first) + " finished at poll " + toString(step));
    return reply;
}

void ActionService::endRuns() {
    // The flag is set only while some run is open, so it stays clear when there is nothing to end.
    m_ending = !m_runs.empty();
}

} // namespace devsim
