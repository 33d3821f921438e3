// The updater: the in-process handler {0, 4} whose table holds one status
// object. Its first subscriber starts a look-up of the newest version on the
// update server (version file, then change log); command 1 downloads the new
// program file into a temporary file. The window that shows the update
// state reads and subscribes to it like a device table.
#pragma once

#include "app/updater_rules.h"
#include "base/keys.h"

unsigned int const UPDATER_ID = 4;

namespace updater {
// Keys of the status object.
constexpr kx::string_id STATUS(0x20000005u);
constexpr kx::string_id CHANGE_LOG(0x20000003u);
constexpr kx::bool_id NEWER(0x00000004u);
// Command: upgrade to the newest version.
unsigned int const CMD_UPGRADE = 1;
} // namespace updater

// Makes the handler once, with the settings in use; releaseUpdater lets it go.
void createUpdater();
void releaseUpdater();
// The settings the next look-up and check use.
void setUpdaterSettings(UpdaterSettings const& settings);
UpdaterSettings const& updaterSettings();

// Whether the file at path carries a valid code signature whose first
// signer's chain ends in the trusted root store and whose simple display
// name is publisher exactly (never when publisher is empty); a revoked
// certificate in that chain fails it, and a revocation state that cannot be
// learnt without the network is logged and passes. file, when not null, is
// an open handle of that file (a Windows HANDLE) that the check reads
// through.
bool checkCodeSignature(string const& path, void* file, string const& publisher);
// The simple display name of the first signer of the file's valid code
// signature whose chain ends in the trusted root store; empty (and logged)
// when the file carries none. file is as for checkCodeSignature.
string trustedSignerOf(string const& path, void* file);

// The product version text of the program file's version resource; empty
// when it has none. A new program file must carry exactly the version the
// update server announced.
string programFileVersion(string const& path);
