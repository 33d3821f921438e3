// The simulated device's description of itself (see device_info_service.h).
#include "devsim/core/device_info_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

namespace {

std::vector<unsigned int> const IDENTITY_PATH = {24, 1};

} // namespace

// Returns false for requests not addressed to {24, 1}, which leaves them for other services. The
// policies allow get but not set. Subscribe and unsubscribe get an empty reply, and any other
// command gets an ERROR_NOTIMP reply.
bool DeviceInfoService::handle(DeviceSession&, kx::message const& request, kx::message& reply) {
    if (!addressedTo(request, IDENTITY_PATH))
        return false;
    switch (request.getU32(kx::SYS_CMD, 0)) {
    case kx::CMD_GETPOLICIES:
        reply.merge(policiesReply({{kx::CMD_GET, true}, {kx::CMD_SET, false}}));
        break;
    case kx::CMD_GET:
        reply.setString(IDENTITY_NAME_KEY, DEVICE_IDENTITY_NAME);
        reply.setString(IDENTITY_VERSION_KEY, DEVICE_VERSION);
        break;
    case kx::CMD_SUBSCRIBE:
    case kx::CMD_UNSUBSCRIBE:
        break;
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
    return true;
}

// Writes the uptime as given: 90 seconds of uptime, passed as 9000, appears as jiffies 9000.
void addBoardFields(kx::message& record, DeviceIdentity const& identity, unsigned int hundredths) {
    record.setU32(SYSTEM_JIFFIES_KEY, hundredths);
    record.setString(SYSTEM_BOARD_NAME_KEY, identity.boardName);
    record.setString(SYSTEM_ARCH_NAME_KEY, identity.boardArch);
}

} // namespace devsim
