// The updater's rules apart from the transfers and the handler: its two
// settings (the update server, the expected publisher of a new program
// file), the URLs of the update server's files, the version file's first
// line, whether a version is newer than the running one, and the download's
// progress texts. Plain code, so each is tested natively.
#pragma once

#include "base/string.h"

class IMessage;

// Status texts of the look-up that come from these rules.
char const* const UPDATE_NO_SERVER = "failed: no update server set";
char const* const UPDATE_BAD_VERSION_FILE = "failed: bad version file";

// The update server (a host name; empty means none is set, and no request
// is made) and the exact simple display name the program file's signer must
// carry.
struct UpdaterSettings {
    string server;
    string publisher = "Quillane";
};

// Reads the settings from a settings record ("updserver", "updpublisher");
// an absent key keeps its default.
void loadUpdaterSettings(IMessage* record, UpdaterSettings& settings);
void storeUpdaterSettings(IMessage* record, UpdaterSettings const& settings);

enum UpdateFile { UPDATE_VERSION_FILE, UPDATE_CHANGE_LOG, UPDATE_PROGRAM_FILE };

// The URL of one of the update server's files; the change log and the
// program file sit in the folder of the latest version.
string updateUrl(string const& server, UpdateFile file, string const& latestVersion);

// The version file's first line: the body up to its first line feed (all of
// it when there is none), without a carriage return just before that feed.
string versionFileLine(string const& body);

// Whether a version code is newer than the running program's.
bool isNewerVersion(unsigned int code);

// What an upgrade command does. While the version file is still being
// fetched it waits for the look-up; a look-up that has ended without a
// version (no server, a failed fetch, a bad version file) knows of nothing
// newer, so the command is refused rather than accepted and forgotten.
enum UpgradeAnswer { UPGRADE_WAIT, UPGRADE_NOTHING_NEWER, UPGRADE_DOWNLOAD };
UpgradeAnswer upgradeAnswer(bool lookingUp, bool fetching, unsigned int latestCode);

// Whether a status text reports a failure ("failed: ..." from a transfer or
// the look-up, "ERROR: ..." from the check or start of the new program): the
// updater has stopped and waits for the user.
bool isUpdateFailure(string const& status);

// What the signature check's revocation pass says of the signer's chain,
// from the verification's result (an HRESULT) and the chain's trust error
// bits (0 when they could not be read). Every answer that names a revoked
// certificate (the policy's and the revocation provider's code, or the
// chain's revoked bit) is REVOKED; any other failure only says that the
// state could not be learnt (no list reachable, none named).
enum RevocationState { REVOCATION_CLEAR, REVOCATION_REVOKED, REVOCATION_UNKNOWN };
RevocationState revocationState(unsigned long result, unsigned long chainErrors);

// The status while the program file arrives: "Downloaded 42% (12kiB)", or
// "Downloaded 12kiB" when the server gave no length.
string downloadProgressText(unsigned int downloaded, unsigned int length);
