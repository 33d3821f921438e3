// Names around the address-list files: the connect window's title while a
// list is open, made from the list's file name.
#pragma once

#include "base/string.h"

// "Tolvex v3.24 (NAME)", NAME being the file name without its folder (cut
// at the last "\" or "/") and without its extension (from the last "."),
// at most 255 bytes in all.
string addressListTitle(string const& file);
