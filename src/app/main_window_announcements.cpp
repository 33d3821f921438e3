// The device's announcements (see main_window_announcements.h).
#include "app/main_window_announcements.h"

#include "link/handler.h"

namespace {

unsigned int const DEFAULT_CONFIG_PATH[] = {24, 8, PATH_END};
unsigned int const SYSTEM_NOTE_PATH[] = {48, 5, PATH_END};

kx::string_id const ANNOUNCEMENT_TEXT(0x20000002);
kx::string_id const ANNOUNCEMENT_SCRIPT(0x20000003);
kx::bool_id const NOTE_SHOWN(502);
kx::string_id const NOTE_TEXT(501);

// Appended after the device's announcement text, so it begins with a line break to set the fixed
// button guidance apart from the device's own words.
char const* const BUTTONS_NOTICE =
    "\r\n"
    "You can click on \"Show Script\" to see the exact commands that are used to add and "
    "remove this default configuration.To remove this default configuration click on "
    "\"Remove Configuration\" or click on \"OK\" to continue. "
    "\r\n\r\n"
    "NOTE: If you are connected using the above IP and you remove it, you will be "
    "disconnected."
    "\r\n";

} // namespace

// The array lives for the whole program, so callers may keep the returned pointer without copying
// it.
unsigned int const* defaultConfigurationPath() {
    return DEFAULT_CONFIG_PATH;
}

unsigned int const* systemNotePath() {
    return SYSTEM_NOTE_PATH;
}

bool readDefaultConfiguration(kx::message const& reply, DefaultConfiguration& out) {
    if (isError(reply, nullptr, nullptr))
        return false;
    // A reply without the text field still yields the fixed notice, so the box always explains its
    // buttons.
    out.text = reply.getString(ANNOUNCEMENT_TEXT, string()) + BUTTONS_NOTICE;
    out.script = reply.getString(ANNOUNCEMENT_SCRIPT, string());
    return true;
}

bool readSystemNote(kx::message const& reply, string& text) {
    // A reply that lacks the shown flag counts as false, so the note is not read.
    if (isError(reply, nullptr, nullptr) || !reply.getBool(NOTE_SHOWN, false))
        return false;
    text = reply.getString(NOTE_TEXT, string());
    // An empty note returns false even when the flag asks for it, so the caller shows no empty
    // box.
    return !text.empty();
}
