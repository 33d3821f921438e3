// The code signature check of a downloaded program file (see updater.h).
// Until the check itself is in place no file passes it, so the updater
// deletes every download instead of starting something it cannot check.
#include <windows.h>

#include "app/updater.h"

bool checkCodeSignature(string const&) {
    return false;
}
