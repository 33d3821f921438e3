// What the simulated device's small services share: whether a request is
// addressed to a service's path, error replies, the {name, value} record of
// their objects, the command policies reply and the notices to subscribers.
#pragma once

#include "base/keys.h"
#include "base/message.h"
#include "devsim/core/device_session.h"

#include <string>
#include <vector>

namespace devsim {

// The name (string key 0x10) and value (u32 key 0x11) of every record.
kx::string_id const RECORD_NAME_KEY(0x10);
kx::u32_id const RECORD_VALUE_KEY(0x11);

// SYS_TO of the request is exactly the path.
bool addressedTo(kx::message const& request, std::vector<unsigned int> const& path);
kx::message errorReply(unsigned int code, char const* text = nullptr);
kx::message recordOf(std::string const& name, unsigned int value);
// STD_OBJS with one {STD_ID = command, allowed} record per command.
kx::message policiesReply(std::vector<std::pair<unsigned int, bool>> const& verdicts);
// A CMD_NOTIFY from the path to a subscriber's return path with the records;
// a table's notice also carries its STD_TOTAL (total), a settings object's
// none.
void sendNotice(DeviceSession& session, std::vector<unsigned int> const& path,
                std::vector<unsigned int> const& subscriber,
                std::vector<kx::message> const& records, unsigned int const* total = nullptr);
// The fields a set or add writes: the request without its routing keys
// (SYS_...), the object's id and its place (STD_NEXTID).
kx::message writableFields(kx::message const& request);
std::string nameIn(kx::message const& request);
std::vector<unsigned int> returnPathOf(kx::message const& request);

} // namespace devsim
