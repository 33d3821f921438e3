// A settings object of the simulated device: one {name, value} record at a
// path, read with CMD_GET and written with CMD_SET, with a subscription whose
// CMD_NOTIFY carries the changed record (without id). Read-only, it refuses
// writes and its policies deny CMD_SET.
#pragma once

#include "devsim/core/device_session.h"

#include <string>
#include <vector>

namespace devsim {

struct SettingsConfig {
    std::vector<unsigned int> path = {30, 1};
    std::string name = "ether1";
    unsigned int value = 1500;
    bool readOnly = false;
};

class SettingsService : public IDeviceService {
public:
    explicit SettingsService(SettingsConfig const& config) : m_config(config) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

private:
    kx::message set(DeviceSession& session, kx::message const& request);

    SettingsConfig m_config;
    std::vector<unsigned int> m_subscriber;
};

} // namespace devsim
