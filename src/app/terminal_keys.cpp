// The terminal's keyboard table (see terminal_keys.h).
#include "app/terminal_keys.h"

namespace {

// The platform's virtual-key numbers of the keys in the table.
enum {
    KeyPageUp = 0x21,
    KeyPageDown = 0x22,
    KeyEnd = 0x23,
    KeyHome = 0x24,
    KeyLeft = 0x25,
    KeyUp = 0x26,
    KeyRight = 0x27,
    KeyDown = 0x28,
    KeyInsert = 0x2D,
    KeyDelete = 0x2E,
    KeyF1 = 0x70,
};

// The key data's context bit: Alt was down (set on system keys only).
unsigned int const KEY_DATA_ALT_DOWN = 0x20000000u;

struct KeyBytes {
    int key;
    char const* bytes;
};

// Keys that send the same bytes in both cursor-key modes.
KeyBytes const FIXED_KEYS[] = {
    {KeyPageUp, "\x1b[5~"},  {KeyPageDown, "\x1b[6~"}, {KeyEnd, "\x1b[4~"},
    {KeyHome, "\x1b[1~"},    {KeyDelete, "\x1b[3~"},   {KeyF1, "\x1bOP"},
    {KeyF1 + 1, "\x1bOQ"},   {KeyF1 + 2, "\x1bOR"},    {KeyF1 + 3, "\x1bOS"},
    {KeyF1 + 4, "\x1b[15~"}, {KeyF1 + 5, "\x1b[17~"},  {KeyF1 + 6, "\x1bOv"},
    {KeyF1 + 7, "\x1bOl"},   {KeyF1 + 8, "\x1bOw"},    {KeyF1 + 9, "\x1bOx"},
};

// The final letter of an arrow's sequence.
char arrowLetter(int key) {
    switch (key) {
    case KeyUp:
        return 'A';
    case KeyDown:
        return 'B';
    case KeyRight:
        return 'C';
    case KeyLeft:
        return 'D';
    default:
        return 0;
    }
}

} // namespace

TerminalViewKey terminalShiftedKey(int virtualKey) {
    switch (virtualKey) {
    case KeyPageUp:
        return ViewKeyPageUp;
    case KeyPageDown:
        return ViewKeyPageDown;
    case KeyHome:
        return ViewKeyTop;
    case KeyEnd:
        return ViewKeyBottom;
    case KeyUp:
        return ViewKeyLineUp;
    case KeyDown:
        return ViewKeyLineDown;
    case KeyInsert:
        return ViewKeyPaste;
    default:
        return ViewKeyNone;
    }
}

string terminalKeyBytes(int virtualKey, bool cursorKeyApplication) {
    if (char letter = arrowLetter(virtualKey)) {
        char bytes[] = {'\x1b', cursorKeyApplication ? 'O' : '[', letter};
        return string(bytes, 3);
    }
    for (KeyBytes const& k : FIXED_KEYS) {
        if (k.key == virtualKey)
            return string(k.bytes);
    }
    return string();
}

bool terminalLeavesKey(unsigned int keyData) {
    return (keyData & KEY_DATA_ALT_DOWN) != 0;
}
