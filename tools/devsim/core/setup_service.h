// A set-up wizard of the simulated device: three steps. Step 1 is answered
// with step 2 ("Addresses"), step 2 with step 3 ("Password"), step 3 with
// the completion text (or, plain, none); each answer returns the gathered data with the
// number of steps taken. One step can be made to fail once with
// ERROR_STEPFAILED, so that the client retries it.
#pragma once

#include "devsim/core/device_session.h"

#include <vector>

namespace devsim {

struct SetupConfig {
    std::vector<unsigned int> path = {30, 4};
    // The step (1 to 3) that fails the first time it is sent (0: none).
    unsigned int failStep = 0;
    // The completion carries no text of its own.
    bool plainEnd = false;
};

class SetupService : public IDeviceService {
public:
    explicit SetupService(SetupConfig const& config) : m_config(config), m_failed(false) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

private:
    kx::message step(DeviceSession& session, kx::message const& request);

    SetupConfig m_config;
    bool m_failed;
};

} // namespace devsim
