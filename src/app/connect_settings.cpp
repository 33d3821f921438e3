// The connect window's settings record (see connect_settings.h).
#include "app/connect_settings.h"

#include "app/connect_request.h"
#include "link/user_protect.h"
#include "uik/dpi.h"
#include "uik/settings_message.h"

namespace {

// A zoom step count far beyond the five DPI steps: bounds the walks below
// however the step function answers.
int const kMaxZoomWalk = 16;

// Only the ASCII space, tab, carriage return and line feed count as blank for trimmedText.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The read's result is dropped, so an absent or unreadable key leaves the field with whatever
// value it already had.
void readTextInto(IMessage* record, char const* key, string& field) {
    readSettingsText(record, key, field);
}

} // namespace

bool readSettingsText(IMessage* record, char const* key, string& out) {
    return unpackData(record->get(key), out);
}

// Only a value of exactly one byte is read, and any nonzero byte means true.
bool readSettingsFlag(IMessage* record, char const* key, bool& out) {
    string const* value = record->get(key);
    if (!value || value->size() != 1)
        return false;
    out = (*value)[0] != 0;
    return true;
}

// The four-byte length is checked here, before unpackData sees the value, so a value of any other
// length leaves out unchanged.
bool readSettingsNumber(IMessage* record, char const* key, unsigned int& out) {
    string const* value = record->get(key);
    if (!value || value->size() != 4)
        return false;
    return unpackData(value, out);
}

void writeSettingsText(IMessage* record, char const* key, string const& value) {
    record->set(key, value);
}

void writeSettingsFlag(IMessage* record, char const* key, bool value) {
    // One byte, '\1' or '\0', which is the length readSettingsFlag requires.
    record->set(key, string(1, value ? '\1' : '\0'));
}

void writeSettingsNumber(IMessage* record, char const* key, unsigned int value) {
    record->set(key, packData(value));
}

// For example, "  a b\n" (size 6) moves first past the two spaces to 2 and last back past the line
// feed to 5, giving string(text, 2, 3), which is "a b". An all-blank text meets at first == last
// and gives an empty string.
string trimmedText(string const& text) {
    unsigned int first = 0;
    unsigned int last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return string(text, first, last - first);
}

// Every failure (an empty password, a refused seal or an empty result) gives an empty string, so
// the caller has no clear text to fall back on.
string sealSettingsPassword(string const& password) {
    if (password.empty())
        return string();
    vector<unsigned char> sealed;
    if (!protectForUser(password, sealed) || sealed.empty())
        return string();
    return string(reinterpret_cast<char const*>(&sealed[0]), sealed.size());
}

// If unprotecting fails, the stored bytes are returned unchanged as the password.
string openSettingsPassword(string const& stored) {
    if (stored.empty())
        return stored;
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(stored.data());
    vector<unsigned char> sealed(bytes, bytes + stored.size());
    string password;
    if (unprotectForUser(sealed, password))
        return password;
    return stored;
}

void loadConnectForm(IMessage* record, ConnectForm& form) {
    if (form.address.empty())
        readTextInto(record, "addr", form.address);
    if (form.login.empty() && !readSettingsText(record, "login", form.login))
        form.login = "admin";
    // The default is set before the read because readSettingsFlag leaves it untouched when
    // "keeppwd" is absent. "pwd" is then read only if the flag ends up true.
    form.keepPassword = true;
    readSettingsFlag(record, "keeppwd", form.keepPassword);
    string stored;
    if (form.keepPassword && readSettingsText(record, "pwd", stored))
        form.password = openSettingsPassword(stored);
    readTextInto(record, "note", form.note);
    readTextInto(record, "group", form.group);
    readTextInto(record, "pelux", form.pelux);
    form.autosave = true;
    readSettingsFlag(record, "autosave", form.autosave);
    readTextInto(record, "session", form.session);
    form.openInNewWindow = false;
    readSettingsFlag(record, "openinnew", form.openInNewWindow);
}

// "secure" is written here, but loadConnectForm does not read it back.
void storeConnectForm(IMessage* record, ConnectForm const& form, bool mayKeepPassword) {
    writeSettingsText(record, "addr", trimmedText(form.address));
    writeSettingsText(record, "login", trimmedText(form.login));
    // Without mayKeepPassword, an empty "pwd" overwrites any password sealed earlier.
    writeSettingsText(record, "pwd",
                      mayKeepPassword ? sealSettingsPassword(form.password) : string());
    writeSettingsText(record, "note", form.note);
    writeSettingsText(record, "group", form.group);
    writeSettingsText(record, "pelux", form.pelux);
    writeSettingsFlag(record, "keeppwd", form.keepPassword);
    writeSettingsFlag(record, "secure", form.secure);
    writeSettingsFlag(record, "openinnew", form.openInNewWindow);
    writeSettingsFlag(record, "autosave", form.autosave);
    writeSettingsText(record, "session", form.session);
}

ConnectForm connectFormOfAgent(kx::message const& agent, bool openInNewWindow) {
    ConnectForm form;
    form.address = agent.getString(req::REQ_CONNECT_TO);
    form.login = agent.getString(req::REQ_LOGIN);
    form.keepPassword = agent.getBool(req::REQ_KEEP_PASSWORD, false);
    if (form.keepPassword)
        form.password = agent.getString(req::REQ_PASSWORD);
    form.note = agent.getString(req::REQ_NOTE);
    form.group = agent.getString(req::REQ_GROUP);
    form.secure = agent.getBool(req::REQ_SECURE, false);
    form.openInNewWindow = openInNewWindow;
    // Autosave is the inverse of the request's no-save flag, so an absent flag leaves it on.
    form.autosave = !agent.getBool(req::REQ_NO_SAVE_SESSION, false);
    form.session = agent.getString(req::REQ_SESSION);
    return form;
}

void loadConnectModes(IMessage* record, ConnectModes& modes) {
    modes.advanced = false;
    readSettingsFlag(record, "adv", modes.advanced);
    modes.legacy = false;
    readSettingsFlag(record, "leg", modes.legacy);
    // The casts carry a signed count through the unsigned field: storing -2 writes 4294967294, and
    // the cast back to int gives -2 again.
    unsigned int zoom = 0;
    readSettingsNumber(record, "zoom", zoom);
    modes.zoomSteps = static_cast<int>(zoom);
}

void storeConnectModes(IMessage* record, ConnectModes const& modes) {
    writeSettingsFlag(record, "adv", modes.advanced);
    writeSettingsFlag(record, "leg", modes.legacy);
    writeSettingsNumber(record, "zoom", static_cast<unsigned int>(modes.zoomSteps));
}

// Each step moves one past d and lets nextZoomDPI snap the result. The walk is capped at
// kMaxZoomWalk. With steps 0, dpi comes back unsnapped.
unsigned int zoomedDPI(unsigned int dpi, int steps) {
    int d = static_cast<int>(dpi);
    int walk = steps < 0 ? -steps : steps;
    if (walk > kMaxZoomWalk)
        walk = kMaxZoomWalk;
    for (int i = 0; i < walk; ++i)
        d = nextZoomDPI(steps > 0 ? d + 1 : d - 1);
    return static_cast<unsigned int>(d);
}

// The current DPI walks toward the snapped window DPI one snapped step at a time. Each step down
// adds one and each step up subtracts one. A step that fails to move strictly ends the walk, so a
// step function that stalls cannot loop.
int zoomStepsBetween(unsigned int windowDPI, unsigned int currentDPI) {
    int base = nextZoomDPI(static_cast<int>(windowDPI));
    int c = static_cast<int>(currentDPI);
    int count = 0;
    for (int i = 0; i < kMaxZoomWalk && base < c; ++i) {
        int next = nextZoomDPI(c - 1);
        if (next >= c)
            break;
        c = next;
        ++count;
    }
    // This loop runs only when the current DPI lies below the base, which makes the count
    // negative.
    for (int i = 0; i < kMaxZoomWalk && base > c; ++i) {
        int next = nextZoomDPI(c + 1);
        if (next <= c)
            break;
        c = next;
        --count;
    }
    return count;
}
