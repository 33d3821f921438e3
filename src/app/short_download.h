// Where a downloaded file goes once its last piece came. A device may end a
// file before the size its row listed; such a file is kept, but never over a
// local file the user already had under that name: the old file stays whole
// and the short one takes a name of its own beside it. The rule and the
// side names are kept apart from the window code so they are tested alone.
#pragma once

#include "base/string.h"

enum DownloadPlace {
    // The file takes its final name (replacing what the user agreed to).
    DOWNLOAD_AT_NAME,
    // The file came short over an existing file: it goes beside it.
    DOWNLOAD_BESIDE,
};

// received of listed bytes came; targetExists says a file of the final name
// is on the disk now; ownPlaceholder that it is the empty file a drag made
// for this very download.
DownloadPlace placeDownload(unsigned int received, unsigned int listed, bool targetExists,
                            bool ownPlaceholder);

// The try-th name (from 1) beside path for a short copy: "a (incomplete).txt",
// then "a (incomplete 2).txt"; the extension stays last so the file still
// opens with its program. Empty when the name would pass limit characters.
string shortCopyName(string const& path, unsigned int attempt, unsigned int limit);
