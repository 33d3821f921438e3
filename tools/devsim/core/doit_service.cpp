// The simulated device's one-shot command (see doit_service.h).
#include "devsim/core/doit_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

bool DoitService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    if (!addressedTo(request, m_config.path))
        return false;
    if (request.getU32(kx::SYS_CMD, 0) != m_config.command) {
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        return true;
    }
    session.log("doit: " + string(nameIn(request).c_str()) + (m_config.fail ? " failed" : " done"));
    if (m_config.fail)
        reply.merge(errorReply(kx::ERROR_FAILED, "host unreachable"));
    return true;
}

} // namespace devsim
