// The simulated device's system read-outs: the clock object at {24, 0}
// (time of day and date) and the resource object at {24, 2} (processor
// load, free memory, uptime, and the board's fields of device_info_service.h).
// Every read answers the values of that moment. A subscriber to either
// object hears of it as a device tells it: once a second, when the time and
// the uptime have moved on, a CMD_NOTIFY to the subscriber's return path
// with the object as the one record (no STD_ID) of its STD_OBJS.
#pragma once

#include "devsim/core/device_session.h"

#include <functional>
#include <vector>

namespace devsim {

// The clock: seconds since midnight, and the day's start in seconds since
// 1970 (UTC).
kx::u32_id const SYSTEM_TIME_KEY(0x1);
kx::u32_id const SYSTEM_DATE_KEY(0x2);
// The resources: load in percent, free memory in KiB, uptime in seconds.
kx::u32_id const SYSTEM_CPU_KEY(0x1);
kx::u32_id const SYSTEM_FREE_MEMORY_KEY(0x2);
kx::u32_id const SYSTEM_UPTIME_KEY(0x3);

// Milliseconds of a steady clock: the device's own, or a test's.
typedef std::function<unsigned long long()> MillisecondClock;
unsigned long long steadyMilliseconds();

class SystemService : public IDeviceService {
public:
    // A device that has been up startUptime seconds when the service starts.
    explicit SystemService(unsigned int startUptime = 0,
                           MillisecondClock clock = steadyMilliseconds);
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;
    // Tells every subscriber of the second that has begun since it last
    // heard.
    void tick(DeviceSession& session) override;

private:
    struct Subscriber {
        std::vector<unsigned int> path;
        std::vector<unsigned int> returnPath;
        // The seconds up when the subscriber last heard.
        unsigned long long second;
    };

    void subscribe(DeviceSession& session, std::vector<unsigned int> const& path,
                   kx::message const& request);
    void unsubscribe(DeviceSession& session, std::vector<unsigned int> const& path,
                     kx::message const& request);
    kx::message objectAt(std::vector<unsigned int> const& path,
                         DeviceIdentity const& identity) const;
    kx::message clock() const;
    kx::message resources(DeviceIdentity const& identity) const;
    unsigned long long upMilliseconds() const;

    MillisecondClock m_clock;
    unsigned long long m_start;
    // The wall clock when the service started, in seconds since 1970.
    unsigned long long m_startTime;
    unsigned int m_startUptime;
    std::vector<Subscriber> m_subscribers;
};

} // namespace devsim
