// The simulated device's description of itself: the identity object at
// {24, 1} ("Identity", "Version") and the fields of the resource object at
// {24, 2} that describe the board ("jiffies", "Board Name", "Architecture
// Name"); the system service adds the latter to its live read-outs.
#pragma once

#include "devsim/core/device_session.h"

namespace devsim {

kx::string_id const IDENTITY_NAME_KEY(0x1);
kx::string_id const IDENTITY_VERSION_KEY(0x2);
kx::u32_id const SYSTEM_JIFFIES_KEY(0x4);
kx::string_id const SYSTEM_BOARD_NAME_KEY(0x5);
kx::string_id const SYSTEM_ARCH_NAME_KEY(0x6);

char const* const DEVICE_IDENTITY_NAME = "devsim";
char const* const DEVICE_VERSION = "7.14.2";

class DeviceInfoService : public IDeviceService {
public:
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;
};

// The board's fields of the resource object, with the uptime in hundredths
// of a second as "jiffies".
void addBoardFields(kx::message& record, DeviceIdentity const& identity, unsigned int hundredths);

} // namespace devsim
