// The updater's rules (see updater_rules.h).
#include "app/updater_rules.h"

#include "app/connect_settings.h"
#include "app/parse_version.h"

#include <stdio.h>

namespace {

// Loading and storing use these same two keys, so a stored record reads back into the same fields.
char const SERVER_KEY[] = "updserver";
char const PUBLISHER_KEY[] = "updpublisher";

char const UPDATE_FOLDER[] = "/dalmarth/tolvex/";

// The platform's codes and bits that say "revoked".
unsigned long const CERTIFICATE_REVOKED = 0x800B010Cul; // CERT_E_REVOKED
unsigned long const REVOKED = 0x80092010ul;             // CRYPT_E_REVOKED
unsigned long const CHAIN_IS_REVOKED = 0x00000004ul;    // CERT_TRUST_IS_REVOKED

} // namespace

void loadUpdaterSettings(IMessage* record, UpdaterSettings& settings) {
    readSettingsText(record, SERVER_KEY, settings.server);
    readSettingsText(record, PUBLISHER_KEY, settings.publisher);
}

void storeUpdaterSettings(IMessage* record, UpdaterSettings const& settings) {
    writeSettingsText(record, SERVER_KEY, settings.server);
    writeSettingsText(record, PUBLISHER_KEY, settings.publisher);
}

// All three URLs share this base. For example, latestVersion "2.1" gives the base followed by
// "2.1/CHANGELOG". The return after the switch serves both the program file and any value outside
// the enum.
string updateUrl(string const& server, UpdateFile file, string const& latestVersion) {
    string base = "http://" + server + UPDATE_FOLDER;
    switch (file) {
    case UPDATE_VERSION_FILE:
        return base + "LATEST.3";
    case UPDATE_CHANGE_LOG:
        return base + latestVersion + "/CHANGELOG";
    case UPDATE_PROGRAM_FILE:
        break;
    }
    return base + latestVersion + "/tolvex.exe";
}

string versionFileLine(string const& body) {
    unsigned int end = body.find('\n');
    if (end == string::npos)
        return body;
    // The test end > 0 stops a body that starts with a line feed from reading before its first
    // character. For "1.2\r\n", end is 4 and then 3, which gives "1.2".
    if (end > 0 && body[end - 1] == '\r')
        --end;
    return body.substr(0, end);
}

// Both texts go through parseVersion, so the codes compare directly. A code of 0, which a bad
// version file gives, is never newer.
bool isNewerVersion(unsigned int code) {
    return code > parseVersion(kProgramVersion);
}

UpgradeAnswer upgradeAnswer(bool lookingUp, bool fetching, unsigned int latestCode) {
    // When the look-up phase is no longer fetching, it has ended without a version, so nothing
    // newer is known.
    if (lookingUp)
        return fetching ? UPGRADE_WAIT : UPGRADE_NOTHING_NEWER;
    return isNewerVersion(latestCode) ? UPGRADE_DOWNLOAD : UPGRADE_NOTHING_NEWER;
}

bool isUpdateFailure(string const& status) {
    // Each compare checks a prefix, so a text shorter than the prefix differs and is no failure.
    return status.compare(0, 8, "failed: ") == 0 || status.compare(0, 7, "ERROR: ") == 0;
}

string downloadProgressText(unsigned int downloaded, unsigned int length) {
    char size[64];
    // The size is rounded to the nearest kiB: 1535 bytes give 1kiB and 1536 bytes give 2kiB.
    snprintf(size, sizeof size, "%ukiB", (downloaded + 512u) / 1024u);
    char text[128];
    if (length == 0) {
        snprintf(text, sizeof text, "Downloaded %s", size);
        return text;
    }
    // In 64 bits: a program file above 42 MB would wrap in 32.
    unsigned long long percent = static_cast<unsigned long long>(downloaded) * 100u / length;
    snprintf(text, sizeof text, "Downloaded %u%% (%s)", static_cast<unsigned int>(percent), size);
    return text;
}

RevocationState revocationState(unsigned long result, unsigned long chainErrors) {
    // The revoked tests come first, so a result of 0 with the chain's revoked bit set is still
    // REVOKED.
    if (result == CERTIFICATE_REVOKED || result == REVOKED || (chainErrors & CHAIN_IS_REVOKED))
        return REVOCATION_REVOKED;
    return result == 0 ? REVOCATION_CLEAR : REVOCATION_UNKNOWN;
}
