// Line ends for the platform's multi-line edit, which breaks lines only at
// CR LF: device texts often end their lines with a bare LF.
#pragma once

#include "base/string.h"

// A CR before every LF that does not already follow one.
string toCRLF(string const& text);
