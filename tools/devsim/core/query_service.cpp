// The simulated device's query (see query_service.h).
#include "devsim/core/query_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

QueryService::QueryService(QueryConfig const& config) : m_config(config), m_nextRun(1) {
    // Zero rounds is raised to 1, which keeps the division in fetch from dividing by zero.
    if (m_config.rounds == 0)
        m_config.rounds = 1;
}

bool QueryService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    if (!addressedTo(request, m_config.path))
        return false;
    // The id from the request is used only by CMD_CANCEL; a start replaces it with a new one.
    unsigned int run = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
    switch (request.getU32(kx::SYS_CMD, 0)) {
    case kx::CMD_START: {
        std::string needle;
        // A refused start does not use up a run id.
        if (!acceptStart(session, request, needle)) {
            reply.merge(errorReply(kx::ERROR_FAILED, "nothing to search for"));
            break;
        }
        run = m_nextRun++;
        m_runs[run] = Run{needle, 0};
        session.log("query run " + toString(run) + " started: " + needle.c_str());
        reply.setU32(kx::STD_ID, run);
        break;
    }
    case kx::CMD_GETALL:
        reply.merge(fetch(session, request));
        break;
    case kx::CMD_CANCEL:
        // Cancelling an unknown run succeeds silently; erase returns how many entries it removed,
        // 0 or 1.
        if (m_runs.erase(run))
            session.log("query run " + toString(run) + " closed");
        break;
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
    return true;
}

bool QueryService::acceptStart(DeviceSession& session, kx::message const& request,
                               std::string& needle) {
    // A run searches for a name: without one there is nothing to run.
    needle = nameIn(request);
    if (needle.empty())
        session.log("query start refused: no name");
    return !needle.empty();
}

kx::message QueryService::fetch(DeviceSession& session, kx::message const& request) {
    // Without STD_ID the request is a listing. It sends every result at once, finished, and keeps
    // no state.
    if (!request.hasU32(kx::STD_ID)) {
        session.log("query listed " + toString(m_config.results) + " results");
        kx::message reply = results(nameIn(request), m_config.results);
        reply.setBool(kx::STD_FINISHED, true);
        return reply;
    }
    unsigned int run = request.getU32(kx::STD_ID);
    auto it = m_runs.find(run);
    if (it == m_runs.end())
        return errorReply(kx::ERROR_UNKNOWNID);
    Run& state = it->second;
    // Each fetch adds a round up to the limit. Once there, repeated fetches keep returning every
    // result.
    if (state.rounds < m_config.rounds)
        ++state.rounds;
    // Multiply before dividing: with 130 results over 3 rounds, the fetches give 43, 86, then 130.
    unsigned int found = m_config.results * state.rounds / m_config.rounds;
    session.log("query run " + toString(run) + " sent " + toString(found) + " results");
    kx::message reply = results(state.needle, found);
    // An endless run never reports finished. A finished run stays in m_runs until CMD_CANCEL.
    reply.setBool(kx::STD_FINISHED, !m_config.endless && state.rounds == m_config.rounds);
    return reply;
}

kx::message QueryService::results(std::string const& needle, unsigned int count) const {
    kx::message reply;
    reply.setU32(kx::STD_TOTAL, count);
    vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
    // Ids run from 1 to count. A count of 0 gives an empty array with STD_TOTAL 0.
    for (unsigned int id = 1; id <= count; ++id) {
        kx::message record = resultOf(needle, id);
        // STD_ID is set after resultOf, so any STD_ID in a configured record is replaced.
        record.setU32(kx::STD_ID, id);
        vector<unsigned char> bytes;
        record.flatten(bytes);
        records.push_back(bytes);
    }
    return reply;
}

kx::message QueryService::resultOf(std::string const& needle, unsigned int id) const {
    kx::message record;
    if (!m_config.records.empty())
        record = m_config.records[(id - 1) % m_config.records.size()];
    // The name and value are merged onto the template, for needle "foo": id 3 gets "foo 3" with
    // value 3.
    record.merge(recordOf(needle + " " + std::to_string(id), id));
    return record;
}

} // namespace devsim
