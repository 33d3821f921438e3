// A one-shot command of the simulated device: it takes a record's fields
// and succeeds, or fails with "host unreachable" when told to.
#pragma once

#include "devsim/core/device_session.h"

#include <vector>

namespace devsim {

struct DoitConfig {
    std::vector<unsigned int> path = {30, 5};
    unsigned int command = 0x10;
    bool fail = false;
};

class DoitService : public IDeviceService {
public:
    explicit DoitService(DoitConfig const& config) : m_config(config) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

private:
    DoitConfig m_config;
};

} // namespace devsim
