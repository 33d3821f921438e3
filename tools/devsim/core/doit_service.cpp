// The simulated device's one-shot command (see doit_service.h).
#include "devsim/core/doit_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

bool DoitService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    // Returns false for requests at other paths, leaving them to other services. A wrong command
    // at this path is still answered, with ERROR_NOTIMP.
    if (!addressedTo(request, m_config.path))
        return false;
    if (request.getU32(kx::SYS_CMD, 0) != m_config.command) {
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        return true;
    }
    std::string name = nameIn(request);
    if (m_config.delayMs == 0) {
        finish(session, reply, name);
        return true;
    }
    session.log("doit: " + string(name.c_str()) + " running");
    // With a delay, the reply is held, and tick sends it once its time comes. handle still returns
    // true, so no other service takes the request.
    session.holdReply();
    m_held.push_back(
        Held{std::chrono::steady_clock::now() + std::chrono::milliseconds(m_config.delayMs), reply,
             name});
    return true;
}

void DoitService::tick(DeviceSession& session) {
    auto now = std::chrono::steady_clock::now();
    // i moves on only past entries not yet due. Erasing one shifts the next entry into place i.
    for (size_t i = 0; i < m_held.size();) {
        if (m_held[i].due > now) {
            ++i;
            continue;
        }
        // The entry is copied before erase, because finish and sendMessage need it after it leaves
        // m_held.
        Held held = m_held[i];
        m_held.erase(m_held.begin() + static_cast<long>(i));
        finish(session, held.reply, held.name);
        session.sendMessage(held.reply);
    }
}

void DoitService::finish(DeviceSession& session, kx::message& reply, std::string const& name) {
    session.log("doit: " + string(name.c_str()) + (m_config.fail ? " failed" : " done"));
    // On success the reply is sent as it came, with nothing added.
    if (m_config.fail)
        reply.merge(errorReply(kx::ERROR_FAILED, "host unreachable"));
}

} // namespace devsim
