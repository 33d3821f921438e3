// Names that come from the device and become local file names. A device's
// row name is outside input: it must name exactly one entry inside the
// folder chosen for it, never a path that climbs out, a stream, a device or
// a name the file system would quietly change. The rule and the path
// builder are kept apart from the window code so they can be tested and
// fuzzed on their own.
#pragma once

#include "base/string.h"

// The longest local path the transfers make: the path and its NUL fit the
// system's classic path buffer of 260 characters.
unsigned int const LOCAL_PATH_LIMIT = 259;

enum LocalNameFault {
    LOCAL_NAME_OK,
    LOCAL_NAME_EMPTY,
    // "." or "..".
    LOCAL_NAME_DOTS,
    // \ / : < > " | ? * or a byte below 0x20.
    LOCAL_NAME_BAD_CHARACTER,
    // A dot or a blank at the end, which the file system drops.
    LOCAL_NAME_BAD_END,
    // A device name (see isReservedDeviceName).
    LOCAL_NAME_RESERVED,
    // The joined path would be longer than LOCAL_PATH_LIMIT.
    LOCAL_NAME_TOO_LONG,
};

// Whether the name is one of the device names Windows keeps in every folder:
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 and COM or LPT with a
// superscript 1, 2 or 3 (one ANSI byte or its two UTF-8 bytes), in any case,
// with or without an extension, and with the blanks Windows drops before the
// extension ("NUL .txt" is NUL). The one rule for every local name made
// from outside input.
bool isReservedDeviceName(string const& name);

// Why a device's last name component cannot be a local name, or
// LOCAL_NAME_OK.
LocalNameFault checkLocalName(string const& name);

// folder + "\" + name into path when the name passes the rule and the
// result fits the limit; otherwise the fault, and path is left alone.
LocalNameFault buildLocalPath(string const& folder, string const& name, string& path);

// A short text for the log and the error box ("reserved device name", ...).
char const* localNameFaultText(LocalNameFault fault);
