// Version texts ("3.24", "6.49beta11", "6.48.6", "7.1test") as codes that
// compare as unsigned numbers: major, minor, a kind letter (alpha < beta <
// rc < final) and a low byte (the patch, or the number after the kind).
// Used to check the version a device requires, to sort cache folders and
// by the updater.
#pragma once

#include "base/string.h"

// The running program's own version.
char const* const kProgramVersion = "3.24";

// The code of a version text; 0 for a malformed one, including one whose
// number does not fit its field (above 255, or above 127 beside "test").
unsigned int parseVersion(string const& text);
