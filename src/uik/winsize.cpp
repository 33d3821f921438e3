// The "winsize" record's byte form.
#include "uik/winsize.h"

namespace {

// Appends v as four bytes, least significant first, which is the record's little-endian layout;
// the eleven calls in encodeWinsize give exactly 44 bytes.
void putWord(string& out, unsigned int v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Rebuilds a little-endian word from the four bytes at at..at+3, starting from the highest; for
// example the bytes 2C 00 00 00 give 44. Nothing checks the range, so callers must make sure the
// four bytes exist, as decodeWinsize does by checking the size first.
unsigned int getWord(string const& in, unsigned int at) {
    unsigned int v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(in[at + i]);
    return v;
}

// The same bits read as signed, so that a stored 0xFFFFFFFF becomes the coordinate -1.
int getInt(string const& in, unsigned int at) {
    return static_cast<int>(getWord(in, at));
}

// Farther from the origin than any desktop reaches, in 96-DPI units, and
// small enough that scaling to any DPI and fitting into a monitor stay well
// inside the int range.
int const kMaxNormalCoordinate = 65536;

bool withinReach(int v) {
    return v >= -kMaxNormalCoordinate && v <= kMaxNormalCoordinate;
}

bool withinReach(Rect const& r) {
    return withinReach(r.left) && withinReach(r.top) && withinReach(r.right) &&
           withinReach(r.bottom);
}

} // namespace

string encodeWinsize(WinsizeRecord const& r) {
    string out;
    putWord(out, r.length);
    putWord(out, r.flags);
    putWord(out, r.showCmd);
    // Signed coordinates are written as their bit pattern, and getInt turns them back, so negative
    // positions survive the round trip.
    putWord(out, static_cast<unsigned int>(r.minPosition.x));
    putWord(out, static_cast<unsigned int>(r.minPosition.y));
    putWord(out, static_cast<unsigned int>(r.maxPosition.x));
    putWord(out, static_cast<unsigned int>(r.maxPosition.y));
    putWord(out, static_cast<unsigned int>(r.normal.left));
    putWord(out, static_cast<unsigned int>(r.normal.top));
    putWord(out, static_cast<unsigned int>(r.normal.right));
    putWord(out, static_cast<unsigned int>(r.normal.bottom));
    return out;
}

bool decodeWinsize(string const* value, WinsizeRecord& r) {
    // The size and the stored length are both checked before any getWord call, so every offset
    // read below lies inside the 44 bytes.
    if (!value || value->size() != WinsizeRecordSize || getWord(*value, 0) != WinsizeRecordSize)
        return false;
    string const& v = *value;
    // The normal rectangle starts at byte 28: length, flags and showCmd take 12 bytes and the two
    // points take 16 more. It is checked before any field of r is written, so a rejected value
    // leaves r as it was.
    Rect normal(getInt(v, 28), getInt(v, 32), getInt(v, 36), getInt(v, 40));
    if (!withinReach(normal))
        return false;
    r.length = getWord(v, 0);
    r.flags = getWord(v, 4);
    r.showCmd = getWord(v, 8);
    r.minPosition = Point(getInt(v, 12), getInt(v, 16));
    r.maxPosition = Point(getInt(v, 20), getInt(v, 24));
    r.normal = normal;
    return true;
}
