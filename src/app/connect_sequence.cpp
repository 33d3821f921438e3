// The portable steps of the connect sequence (see connect_sequence.h).
#include "app/connect_sequence.h"

#include "app/parse_version.h"
#include "crypto/md5.h"
#include "data/login_info.h"
#include "values/convertor.h"
#include "values/size_convertors.h"

namespace {

unsigned int const kMaxStatusLength = 255;

template <class Key> void copyString(kx::message& to, kx::message const& from, Key key) {
    if (from.hasValue(key.key()))
        to.setString(key, from.getString(key));
}

} // namespace

// Each login's rights and identity come from that login's reply alone: a
// request handed over from an earlier session (Disconnect, a lost link)
// still carries that session's policy, and a reply that grants none must
// not inherit it.
void mergeLoginReply(kx::message& request, kx::message const& reply) {
    request.removeU32(identity::POLICY);
    request.removeBool(identity::DEFAULT_CONFIGURATION);
    if (reply.hasU32(identity::POLICY))
        request.setU32(identity::POLICY, reply.getU32(identity::POLICY));
    if (reply.hasBool(identity::DEFAULT_CONFIGURATION))
        request.setBool(identity::DEFAULT_CONFIGURATION,
                        reply.getBool(identity::DEFAULT_CONFIGURATION));
    for (kx::string_id key : {identity::MANUAL, identity::ARCH, identity::BOARD, identity::DAUGHTER,
                              identity::NAME, identity::FAMILY, login::REQUIRED_VERSION}) {
        request.removeValue(key.key());
        copyString(request, reply, key);
    }
}

bool requiresNewerProgram(kx::message const& reply) {
    string required = reply.getString(login::REQUIRED_VERSION);
    return !required.empty() && parseVersion(required) > parseVersion(kProgramVersion);
}

vector<unsigned char> legacyResponse(string const& password,
                                     vector<unsigned char> const& challenge) {
    Md5 md5;
    unsigned char zero = 0;
    md5.update(&zero, 1);
    md5.update(reinterpret_cast<unsigned char const*>(password.c_str()), password.length());
    if (!challenge.empty())
        md5.update(challenge.data(), challenge.size());
    string digest = md5.finish();
    vector<unsigned char> response(1, 0);
    unsigned char const* d = reinterpret_cast<unsigned char const*>(digest.c_str());
    response.insert(response.end(), d, d + digest.length());
    return response;
}

kx::message legacyLoginMessage(string const& user, string const& password,
                               vector<unsigned char> const& challenge, bool viaAgent) {
    kx::message message;
    if (viaAgent)
        message.setU32(login::LEGACY_AGENT_MARK, login::LEGACY_AGENT_MARK_VALUE);
    message.setString(login::LEGACY_LOGIN_NAME, user);
    message.setRaw(login::LEGACY_CHALLENGE, challenge);
    message.setRaw(login::LEGACY_RESPONSE, legacyResponse(password, challenge));
    return message;
}

unsigned int downloadRate(unsigned int doneBytes, unsigned int lastBytes, unsigned int elapsedMs) {
    // A span too short to measure, or a count below the last one (its
    // difference would wrap to gigabytes a second): no rate.
    if (elapsedMs < MIN_RATE_SPAN_MS || doneBytes < lastBytes)
        return 0;
    unsigned int tenths = elapsedMs / 100;
    unsigned long long bytes = doneBytes - lastBytes;
    return static_cast<unsigned int>(bytes * 10 / tenths);
}

string downloadProgressText(unsigned int doneBytes, unsigned int totalBytes, unsigned int rate) {
    string text("Downloading descriptors ");
    text += bytesToString(doneBytes);
    text += " of ";
    text += bytesToString(totalBytes);
    text += sizeToString(" at ", rate);
    if (text.length() > kMaxStatusLength)
        text = text.substr(0, kMaxStatusLength);
    return text;
}
