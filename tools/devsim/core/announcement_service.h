// The simulated device's announcements after login: the default
// configuration at {24, 8} (CMD_GET answers its text and script; command 11
// keeps it, 12 removes it, each logged as "default configuration kept" or
// "default configuration removed") and the system note at {48, 5} (CMD_GET
// answers whether a note is to be shown and its text).
#pragma once

#include "devsim/core/device_session.h"

#include <string>

namespace devsim {

kx::string_id const DEFAULT_CONFIG_TEXT_KEY(0x20000002);
kx::string_id const DEFAULT_CONFIG_SCRIPT_KEY(0x20000003);
kx::bool_id const SYSTEM_NOTE_SHOWN_KEY(0x1f6);
kx::string_id const SYSTEM_NOTE_TEXT_KEY(0x200001f5);
unsigned int const DEFAULT_CONFIG_KEEP = 11;
unsigned int const DEFAULT_CONFIG_REMOVE = 12;

struct AnnouncementConfig {
    // Empty: {24, 8} has no default configuration (its read fails).
    std::string defaultConfigText;
    std::string defaultConfigScript;
    // Empty: the note is not to be shown.
    std::string systemNote;
};

class AnnouncementService : public IDeviceService {
public:
    explicit AnnouncementService(AnnouncementConfig const& config) : m_config(config) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

private:
    AnnouncementConfig m_config;
};

// The announcement of --default-config.
AnnouncementConfig withDefaultConfiguration(AnnouncementConfig config);

} // namespace devsim
