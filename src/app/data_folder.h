// The per-user data folder that holds every file kept between runs, and the
// names of the files in it that several parts of the program share. The path
// is worked out afresh on every call, so a moved or new folder is seen.
#pragma once

#include "base/string.h"

// The data folder without a trailing backslash, made when missing; empty
// when not even the fallback folder can be made. Nothing may be read or
// written relative to an empty result.
string getDataFolder();
// The data folder + "\path" and + "\sessionpath"; empty when the data
// folder is.
string getPathFileName();
string getSessionPathFileName();
