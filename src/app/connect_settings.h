// The connect window's own options as one settings record: the last address
// and login, the check boxes, the modes, the zoom step. Values are raw bytes:
// a string is its characters, a bool one byte, a number four bytes
// little-endian; a value of any other length counts as absent, so a damaged
// or foreign settings file falls back to the defaults instead of misreading.
//
// Kept apart from the window so that the rules of the record (defaults, the
// fields that are filled only when empty, the protected password, zoom
// steps) are plain code over an IMessage.
#pragma once

#include "base/string.h"

class IMessage;

// The connect form's controls as values.
struct ConnectForm {
    string address;
    string login;
    string password;
    string note;
    string group;
    string pelux;
    string session;
    bool keepPassword = true;
    bool autosave = true;
    bool openInNewWindow = false;
    // Stored under "secure"; not read back.
    bool secure = true;
};

namespace kx {
class message;
}
// The form that remembers a connection to a Pelux agent: its request's
// address, login, password (only with Keep Password), note, group, session
// and flags, no agent of its own, and the window's Open In New Window box.
// Absent keys give empty texts and false.
ConnectForm connectFormOfAgent(kx::message const& agentRequest, bool openInNewWindow);

// Readers of one value; false (and out unchanged) when the key is absent or
// its value has the wrong length.
bool readSettingsText(IMessage* record, char const* key, string& out);
bool readSettingsFlag(IMessage* record, char const* key, bool& out);
bool readSettingsNumber(IMessage* record, char const* key, unsigned int& out);

void writeSettingsText(IMessage* record, char const* key, string const& value);
void writeSettingsFlag(IMessage* record, char const* key, bool value);
void writeSettingsNumber(IMessage* record, char const* key, unsigned int value);

// Fills the form from the record: address and login only where the field is
// still empty (login "admin" when absent), the password only when Keep
// Password ends up checked, the other texts only when present; absent flags
// give Keep Password and Autosave checked, Open In New Window clear.
void loadConnectForm(IMessage* record, ConnectForm& form);

// Writes the form's keys ("addr" and "login" trimmed).
// The password is written, sealed for the current user, only when
// mayKeepPassword (Keep Password checked, no master password, no prompt
// shown); otherwise, or when sealing fails, "pwd" is empty. A password is
// never written in the clear.
void storeConnectForm(IMessage* record, ConnectForm const& form, bool mayKeepPassword);

// "pwd" as stored: the password sealed for this user, or empty when it
// cannot be sealed.
string sealSettingsPassword(string const& password);
// "pwd" as loaded: the opened password, or the value as it stands when it
// does not open (a file written in the plain form).
string openSettingsPassword(string const& stored);

// Spaces, tabs and line ends cut from both ends.
string trimmedText(string const& text);

// The modes and zoom of the record: "adv", "leg" (false when absent) and
// "zoom" (a signed step count, 0 when absent).
struct ConnectModes {
    bool advanced = false;
    bool legacy = false;
    int zoomSteps = 0;
};
void loadConnectModes(IMessage* record, ConnectModes& modes);
void storeConnectModes(IMessage* record, ConnectModes const& modes);

// The DPI reached from dpi by |steps| zoom steps, in for a positive count
// and out for a negative one.
unsigned int zoomedDPI(unsigned int dpi, int steps);
// The steps from the window's own DPI to the current one: positive when
// zoomed in. The inverse of zoomedDPI starting from the window's step.
int zoomStepsBetween(unsigned int windowDPI, unsigned int currentDPI);
