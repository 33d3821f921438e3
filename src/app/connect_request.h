// Request keys that the connect window reads besides those of the command
// line; the connect sequence writes them for a child process.
#pragma once

#include "app/request.h"

namespace req {
kx::string_id const REQ_SESSION_FILE(0x200003ea);
kx::bool_id const REQ_RECONNECT_NOTICE(0x000003ed);
kx::bool_id const REQ_NO_SAVE_SESSION(0x000003f3);
kx::bool_id const REQ_OPEN_IN_NEW_WINDOW(0x000003f5);
kx::bool_id const REQ_KEEP_PASSWORD(0x000003f7);
kx::string_id const REQ_NOTE(0x200003f8);
kx::string_id const REQ_GROUP(0x200003f9);
kx::bool_id const REQ_NO_AUTOCONNECT(0x000003fb);
} // namespace req
