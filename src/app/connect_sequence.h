// The portable steps of the connect sequence: what the login reply may add
// to the request, the legacy challenge login's response, the required
// client version check and the download progress line. The window that
// drives the sequence lives in connect_sequence_win.cpp.
#pragma once

#include "base/message.h"
#include "base/string.h"
#include "base/vector.h"

namespace login {
// The client version the device requires, in its login reply.
kx::string_id const REQUIRED_VERSION(0x20000016);
// The login at {13, 4}: command 7 logs in over the secure session.
unsigned int const LOGIN_COMMAND = 7;
// The legacy challenge login there: command 4 asks for a challenge,
// command 1 answers it.
unsigned int const LEGACY_CHALLENGE_COMMAND = 4;
unsigned int const LEGACY_RESPONSE_COMMAND = 1;
kx::u32_id const LEGACY_AGENT_MARK(0x08000007);
kx::string_id const LEGACY_LOGIN_NAME(0x20000001);
kx::raw_id const LEGACY_CHALLENGE(0x30000009);
kx::raw_id const LEGACY_RESPONSE(0x3000000a);
unsigned int const LEGACY_AGENT_MARK_VALUE = 10;
// How long each login step waits for the device's answer before the
// attempt ends and says which step went unanswered. The link's keep-alive
// calls a link dead after 30 s without an answer; a login waits as long.
unsigned int const ANSWER_TIMEOUT_MS = 30000;
// The steps, as "the device did not answer ..." names them.
char const* const SECURE_LOGIN_STEP = "the login";
char const* const LEGACY_LOGIN_STEP = "the Legacy Mode login";
} // namespace login

// Copies the identity fields of a login reply (and the required version)
// into the request. Nothing else: the reply can never set a key the request
// uses to steer the program (its addresses, files, hand-over or flags).
void mergeLoginReply(kx::message& request, kx::message const& reply);

// True when the reply names a required version newer than this program.
bool requiresNewerProgram(kx::message const& reply);

// 0, then MD5 of 0, the password and the challenge: 17 bytes.
vector<unsigned char> legacyResponse(string const& password,
                                     vector<unsigned char> const& challenge);
// The login message that answers a challenge; viaAgent marks a login to a
// Pelux agent.
kx::message legacyLoginMessage(string const& user, string const& password,
                               vector<unsigned char> const& challenge, bool viaAgent);

// The shortest span a rate is measured over.
unsigned int const MIN_RATE_SPAN_MS = 500;
// Bytes per second between two progress lines (elapsed in milliseconds,
// counted in tenths of a second as the status line shows them); 0 (no rate
// shown) over a shorter span, or when the count went back.
unsigned int downloadRate(unsigned int doneBytes, unsigned int lastBytes, unsigned int elapsedMs);
// "Downloading descriptors 1.2 MiB of 3.4 MiB at 120kb", at most 255
// characters.
string downloadProgressText(unsigned int doneBytes, unsigned int totalBytes, unsigned int rate);
