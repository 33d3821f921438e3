// The simulated device's system read-outs: the clock object at {24, 0}
// (time of day and date) and the resource object at {24, 2} (processor
// load, free memory, uptime, and the board's fields of device_info_service.h).
// Every read answers the values of that moment,
// so a reader that polls once a second sees them change every second.
#pragma once

#include "devsim/core/device_session.h"

#include <chrono>

namespace devsim {

// The clock: seconds since midnight, and the day's start in seconds since
// 1970 (UTC).
kx::u32_id const SYSTEM_TIME_KEY(0x1);
kx::u32_id const SYSTEM_DATE_KEY(0x2);
// The resources: load in percent, free memory in KiB, uptime in seconds.
kx::u32_id const SYSTEM_CPU_KEY(0x1);
kx::u32_id const SYSTEM_FREE_MEMORY_KEY(0x2);
kx::u32_id const SYSTEM_UPTIME_KEY(0x3);

class SystemService : public IDeviceService {
public:
    // A device that has been up startUptime seconds when the service starts.
    explicit SystemService(unsigned int startUptime = 0);
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

private:
    kx::message clock() const;
    kx::message resources(DeviceIdentity const& identity) const;

    std::chrono::steady_clock::time_point m_start;
    unsigned int m_startUptime;
};

} // namespace devsim
