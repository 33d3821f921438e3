// The simulated device's system read-outs (see system_service.h).
#include "devsim/core/system_service.h"

#include "devsim/core/device_info_service.h"
#include "devsim/core/service_util.h"

#include <time.h>

namespace devsim {

namespace {

std::vector<unsigned int> const CLOCK_PATH = {24, 0};
std::vector<unsigned int> const RESOURCES_PATH = {24, 2};
unsigned int const SECONDS_PER_DAY = 86400;
unsigned int const TOTAL_MEMORY_KIB = 262144;

} // namespace

SystemService::SystemService(unsigned int startUptime)
    : m_start(std::chrono::steady_clock::now()), m_startUptime(startUptime) {}

bool SystemService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    bool isClock = addressedTo(request, CLOCK_PATH);
    if (!isClock && !addressedTo(request, RESOURCES_PATH))
        return false;
    switch (request.getU32(kx::SYS_CMD, 0)) {
    case kx::CMD_GETPOLICIES:
        reply.merge(policiesReply({{kx::CMD_GET, true}, {kx::CMD_SET, false}}));
        break;
    case kx::CMD_GET:
        reply.merge(isClock ? clock() : resources(session.config().identity));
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

kx::message SystemService::clock() const {
    unsigned int now = static_cast<unsigned int>(time(nullptr));
    kx::message record;
    record.setU32(SYSTEM_TIME_KEY, now % SECONDS_PER_DAY);
    // The date as the clock's date slot reads it: the day's start in
    // seconds since 1970.
    record.setU32(SYSTEM_DATE_KEY, now - now % SECONDS_PER_DAY);
    return record;
}

kx::message SystemService::resources(DeviceIdentity const& identity) const {
    unsigned long long ms =
        static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - m_start)
                                            .count()) +
        m_startUptime * 1000ULL;
    unsigned int uptime = static_cast<unsigned int>(ms / 1000);
    kx::message record;
    record.setU32(SYSTEM_CPU_KEY, (uptime * 37) % 100);
    record.setU32(SYSTEM_FREE_MEMORY_KEY, TOTAL_MEMORY_KIB / 2 + (uptime * 97) % 4096);
    record.setU32(SYSTEM_UPTIME_KEY, uptime);
    addBoardFields(record, identity, static_cast<unsigned int>(ms / 10));
    return record;
}

} // namespace devsim
