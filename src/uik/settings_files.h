// The file operations the settings manager saves and loads through: the
// platform's by default, a test's stand-in where a test injects failures.
// Saving goes through a temporary file in the target's folder and one
// replacing move, so the settings file on disk is always the old one or the
// whole new one.
#pragma once

#include "base/string.h"

#include <stdio.h>

class ISettingsFiles {
public:
    virtual ~ISettingsFiles() {}

    // The folder a file name lies in, as an absolute path without the last
    // separator; empty when the name cannot be resolved.
    virtual string folderOf(string const& name) = 0;
    // Creates the folder with all missing parents; true when it exists then.
    virtual bool createFolder(string const& folder) = 0;
    // Makes a new, empty file in the folder and returns its path; empty on
    // failure.
    virtual string makeTemporaryFile(string const& folder) = 0;
    virtual FILE* open(string const& path, char const* mode) = 0;
    virtual bool flush(FILE* file) = 0;
    // Closes the file in any case; false when the close reported an error.
    virtual bool close(FILE* file) = 0;
    // Removes a folder of that name when it is empty (failure ignored).
    virtual void removeEmptyFolder(string const& path) = 0;
    // Replaces the target with the source in one step.
    virtual bool replace(string const& source, string const& target) = 0;
    // Gives the file a new name in one step; fails where anything of the
    // new name is there.
    virtual bool rename(string const& source, string const& target) = 0;
    virtual void remove(string const& path) = 0;
    // Whether anything of that name is there: a file that exists but does
    // not open is held or forbidden, not missing.
    virtual bool exists(string const& path) = 0;
    // The platform's code for the last failure.
    virtual unsigned int lastError() = 0;
    // Whether the failure is another program holding the file (a sharing
    // violation): the one failure to open that passes by itself.
    virtual bool isHeldByAnother(unsigned int code) = 0;
    // The platform's words for a failure code.
    virtual string errorText(unsigned int code) = 0;
    // Waits before a held file is tried again.
    virtual void pause(unsigned int milliseconds) = 0;
};

// The names of the settings' temporary files begin so.
extern char const* const SETTINGS_TEMP_PREFIX;

// The operations in force: a test's stand-in, or the platform's.
ISettingsFiles* getSettingsFiles();
// Installs a stand-in (null: the platform's again). No ownership.
void setSettingsFiles(ISettingsFiles* files);
// The platform's operations.
ISettingsFiles* getPlatformSettingsFiles();

// The part of a path before its last separator ('\\' or '/'); empty when
// there is none.
string cutAfterLastSeparator(string const& path);
