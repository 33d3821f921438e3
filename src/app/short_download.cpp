// The rule for a short download's place and the names of short copies (see
// short_download.h).
#include "app/short_download.h"

DownloadPlace placeDownload(unsigned int received, unsigned int listed, bool targetExists,
                            bool ownPlaceholder) {
    bool cameShort = received < listed;
    return cameShort && targetExists && !ownPlaceholder ? DOWNLOAD_BESIDE : DOWNLOAD_AT_NAME;
}

namespace {

// Where the extension of the path's last component begins, or the path's
// length when it has none (a leading dot starts a name, not an extension).
unsigned int extensionStart(string const& path) {
    unsigned int nameStart = 0;
    for (unsigned int i = 0; i < path.length(); ++i)
        if (path[i] == '\\' || path[i] == '/')
            nameStart = i + 1;
    for (unsigned int i = path.length(); i > nameStart + 1; --i)
        if (path[i - 1] == '.')
            return i - 1;
    return path.length();
}

} // namespace

string shortCopyName(string const& path, unsigned int attempt, unsigned int limit) {
    unsigned int cut = extensionStart(path);
    string mark =
        attempt <= 1 ? string(" (incomplete)") : " (incomplete " + toString(attempt) + ")";
    string name = path.substr(0, cut) + mark + path.substr(cut);
    return name.length() > limit ? string() : name;
}
