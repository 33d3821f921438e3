// A one-shot command of the simulated device: it takes a record's fields
// and succeeds, or fails with "host unreachable" when told to. A slow one
// holds its answer back for a while, as a device does while it works.
#pragma once

#include "devsim/core/device_session.h"

#include <chrono>
#include <string>
#include <vector>

namespace devsim {

struct DoitConfig {
    std::vector<unsigned int> path = {30, 5};
    unsigned int command = 0x10;
    bool fail = false;
    // Milliseconds between the request and its answer (0: at once).
    unsigned int delayMs = 0;
};

class DoitService : public IDeviceService {
public:
    explicit DoitService(DoitConfig const& config) : m_config(config) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;
    // Sends the answers whose time has come.
    void tick(DeviceSession& session) override;

private:
    struct Held {
        std::chrono::steady_clock::time_point due;
        kx::message reply;
        std::string name;
    };
    void finish(DeviceSession& session, kx::message& reply, std::string const& name);

    DoitConfig m_config;
    std::vector<Held> m_held;
};

} // namespace devsim
