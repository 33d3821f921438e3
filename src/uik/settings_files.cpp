// Which file operations the settings manager uses, and the path cutting
// shared by both platforms.
#include "uik/settings_files.h"

char const* const SETTINGS_TEMP_PREFIX = "zef";

namespace {

ISettingsFiles* g_standIn = nullptr;

} // namespace

ISettingsFiles* getSettingsFiles() {
    return g_standIn ? g_standIn : getPlatformSettingsFiles();
}

void setSettingsFiles(ISettingsFiles* files) {
    g_standIn = files;
}

string cutAfterLastSeparator(string const& path) {
    unsigned int at = path.find_last_of("\\/");
    return at == string::npos ? string() : path.substr(0, at);
}
