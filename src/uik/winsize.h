// The "winsize" settings record: the 44 bytes of the platform's window
// placement structure (length, flags, showCmd, minimised and maximised
// positions, normal rectangle), little-endian. The normal rectangle is kept
// in 96-DPI units.
#pragma once

#include "base/geometry.h"
#include "base/string.h"

struct WinsizeRecord {
    unsigned int length = 44;
    unsigned int flags = 0;
    unsigned int showCmd = 0;
    Point minPosition;
    Point maxPosition;
    Rect normal;
};

enum { WinsizeRecordSize = 44 };

string encodeWinsize(WinsizeRecord const& record);
// Valid only when the value is exactly 44 bytes long, its length field says
// 44 and every edge of the normal rectangle lies within 65536 of the origin
// (beyond that, a damaged or foreign record would overflow when scaled to
// the DPI); anything else is not an error: the caller centres the window
// instead.
bool decodeWinsize(string const* value, WinsizeRecord& record);
