// The request message: what the program was asked to do at start, built from
// the command line or handed over by a parent process, and read again by the
// connect window and the session start. All keys are in namespace 0.
#pragma once

#include "base/message.h"

namespace req {
kx::string_id const REQ_LOGIN(0x20000001);
kx::string_id const REQ_PASSWORD(0x20000003);
kx::string_id const REQ_CONNECT_TO(0x200003e8);
kx::bool_id const REQ_SECURE(0x000003e9);
kx::message_id const REQ_CONNECTION(0x280003eb);
kx::string_array_id const REQ_DESCRIPTORS(0xa00003ee);
kx::string_id const REQ_OPEN_FILE(0x200003ef);
kx::string_id const REQ_ADDRESS_BOOK_PASSWORD(0x200003f0);
kx::u32_id const REQ_POS_X(0x080003f1);
kx::u32_id const REQ_POS_Y(0x080003f2);
kx::string_id const REQ_SESSION(0x200003f4);
kx::message_id const REQ_PELUX_AGENT(0x280003f6);
} // namespace req

// The request's dump with its passwords masked at every depth, and the
// edits a lost link's report carries.
void dumpRequest(ostream& out, kx::message const& request);
