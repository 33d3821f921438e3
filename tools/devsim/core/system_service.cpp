// The simulated device's system read-outs (see system_service.h).
#include "devsim/core/system_service.h"

#include "devsim/core/device_info_service.h"
#include "devsim/core/device_state.h"
#include "devsim/core/service_util.h"

#include <time.h>

#include <chrono>

namespace devsim {

namespace {

std::vector<unsigned int> const CLOCK_PATH = {24, 0};
std::vector<unsigned int> const RESOURCES_PATH = {24, 2};
unsigned int const SECONDS_PER_DAY = 86400;
unsigned int const TOTAL_MEMORY_KIB = 262144;

} // namespace

// The count runs from the steady clock's own epoch, so only differences between readings mean
// anything.
unsigned long long steadyMilliseconds() {
    return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
}

// m_start and m_startTime are read together, so the elapsed steady time added to the starting wall
// clock gives the current time without reading the wall clock again.
SystemService::SystemService(unsigned int startUptime, MillisecondClock clock)
    : m_clock(clock), m_start(clock()), m_startTime(static_cast<unsigned long long>(time(nullptr))),
      m_startUptime(startUptime) {}

bool SystemService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    // One service answers both paths; the matched path picks which object a read or notice
    // carries.
    bool isClock = addressedTo(request, CLOCK_PATH);
    if (!isClock && !addressedTo(request, RESOURCES_PATH))
        return false;
    std::vector<unsigned int> const& path = isClock ? CLOCK_PATH : RESOURCES_PATH;
    switch (request.getU32(kx::SYS_CMD, 0)) {
    case kx::CMD_GETPOLICIES:
        reply.merge(policiesReply({{kx::CMD_GET, true}, {kx::CMD_SET, false}}));
        break;
    case kx::CMD_GET:
        reply.merge(objectAt(path, session.config().identity));
        break;
    case kx::CMD_SUBSCRIBE:
        subscribe(session, path, request);
        break;
    case kx::CMD_UNSUBSCRIBE:
        unsubscribe(session, path, request);
        break;
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
    return true;
}

void SystemService::subscribe(DeviceSession& session, std::vector<unsigned int> const& path,
                              kx::message const& request) {
    // A new subscriber starts at the current second, so its first notice comes when the next
    // second begins. Subscribing twice adds a second entry.
    m_subscribers.push_back(Subscriber{path, returnPathOf(request), upMilliseconds() / 1000});
    session.log(string(("system " + pathText(path) + " subscribed").c_str()));
}

void SystemService::unsubscribe(DeviceSession& session, std::vector<unsigned int> const& path,
                                kx::message const& request) {
    std::vector<unsigned int> returnPath = returnPathOf(request);
    for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it) {
        // Only the first entry with this path and return path is removed. An unsubscribe that
        // matches none changes nothing and logs nothing.
        if (it->path == path && it->returnPath == returnPath) {
            m_subscribers.erase(it);
            session.log(string(("system " + pathText(path) + " unsubscribed").c_str()));
            return;
        }
    }
}

void SystemService::tick(DeviceSession& session) {
    unsigned long long second = upMilliseconds() / 1000;
    for (Subscriber& subscriber : m_subscribers) {
        // For example, a subscriber added at 12.4 s up holds 12. Ticks at 12.9 s send nothing, and
        // the first tick at or after 13 s sends a notice and stores 13.
        if (subscriber.second == second)
            continue;
        subscriber.second = second;
        sendNotice(session, subscriber.path, subscriber.returnPath,
                   {objectAt(subscriber.path, session.config().identity)});
    }
}

kx::message SystemService::objectAt(std::vector<unsigned int> const& path,
                                    DeviceIdentity const& identity) const {
    return path == CLOCK_PATH ? clock() : resources(identity);
}

unsigned long long SystemService::upMilliseconds() const {
    // The start uptime shifts the elapsed time: started with 100 s and read 2500 ms later, this
    // gives 102500.
    return m_clock() - m_start + m_startUptime * 1000ULL;
}

kx::message SystemService::clock() const {
    // For example, a now of 90061 gives a time of 3661 and a date of 86400.
    unsigned int now = static_cast<unsigned int>(m_startTime + (m_clock() - m_start) / 1000);
    kx::message record;
    record.setU32(SYSTEM_TIME_KEY, now % SECONDS_PER_DAY);
    // The date as the clock's date slot reads it: the day's start in
    // seconds since 1970.
    record.setU32(SYSTEM_DATE_KEY, now - now % SECONDS_PER_DAY);
    return record;
}

kx::message SystemService::resources(DeviceIdentity const& identity) const {
    unsigned long long ms = upMilliseconds();
    unsigned int uptime = static_cast<unsigned int>(ms / 1000);
    kx::message record;
    // Load and free memory follow the uptime, so reads within one second agree: at uptime 3 they
    // are 11 and 131363.
    record.setU32(SYSTEM_CPU_KEY, (uptime * 37) % 100);
    record.setU32(SYSTEM_FREE_MEMORY_KEY, TOTAL_MEMORY_KIB / 2 + (uptime * 97) % 4096);
    record.setU32(SYSTEM_UPTIME_KEY, uptime);
    // The board fields get the uptime in hundredths of a second.
    addBoardFields(record, identity, static_cast<unsigned int>(ms / 10));
    return record;
}

} // namespace devsim
