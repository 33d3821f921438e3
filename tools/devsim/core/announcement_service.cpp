// The simulated device's announcements (see announcement_service.h).
#include "devsim/core/announcement_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

namespace {

// Requests at the first path go to answerDefaultConfig; requests at the second path are the
// system-note read.
std::vector<unsigned int> const DEFAULT_CONFIG_PATH = {24, 8};
std::vector<unsigned int> const SYSTEM_NOTE_PATH = {48, 5};

// Keep and remove only log the command and leave the configuration unchanged, so a later CMD_GET
// still answers the same text and script.
void answerDefaultConfig(DeviceSession& session, AnnouncementConfig const& config,
                         unsigned int command, kx::message& reply) {
    switch (command) {
    case kx::CMD_GET:
        // Only the text decides whether a default configuration exists; the script may be empty
        // and is then answered as an empty string.
        if (config.defaultConfigText.empty()) {
            reply.merge(errorReply(kx::ERROR_MISSING, "no default configuration"));
            break;
        }
        session.log("default configuration read");
        reply.setString(DEFAULT_CONFIG_TEXT_KEY, config.defaultConfigText.c_str());
        reply.setString(DEFAULT_CONFIG_SCRIPT_KEY, config.defaultConfigScript.c_str());
        break;
    case DEFAULT_CONFIG_KEEP:
        session.log("default configuration kept");
        break;
    case DEFAULT_CONFIG_REMOVE:
        session.log("default configuration removed");
        break;
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
}

} // namespace

bool AnnouncementService::handle(DeviceSession& session, kx::message const& request,
                                 kx::message& reply) {
    // The command is read before the path is checked because both paths switch on it; a request
    // without SYS_CMD is read as command 0.
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    // The default-configuration path is checked first, and any request addressed to it counts as
    // handled, even when its command fails.
    if (addressedTo(request, DEFAULT_CONFIG_PATH)) {
        answerDefaultConfig(session, m_config, command, reply);
        return true;
    }
    if (!addressedTo(request, SYSTEM_NOTE_PATH))
        return false;
    if (command != kx::CMD_GET) {
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        return true;
    }
    session.log("system note read");
    // The shown flag follows from the note being non-empty, and the text key is set either way, so
    // a device with no note still answers an empty text.
    reply.setBool(SYSTEM_NOTE_SHOWN_KEY, !m_config.systemNote.empty());
    reply.setString(SYSTEM_NOTE_TEXT_KEY, m_config.systemNote.c_str());
    return true;
}

// The config is taken by value, so its systemNote carries through while both default strings are
// overwritten; the text's lines are joined by CR LF without a trailing one, while each script line
// ends in CR LF.
AnnouncementConfig withDefaultConfiguration(AnnouncementConfig config) {
    config.defaultConfigText = "The device was given a default configuration:\r\n"
                               "  address 10.20.0.1/24 on port 1\r\n"
                               "  address server on ports 2 to 5";
    config.defaultConfigScript = "address add 10.20.0.1/24 port=1\r\n"
                                 "address-server add ports=2-5\r\n";
    return config;
}

} // namespace devsim
