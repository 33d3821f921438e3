// Building the copied text of a range of terminal cells (see terminal_copy.h).
#include "app/terminal_copy.h"

#include "app/terminal_emulator.h"

namespace {

bool isControl(unsigned short c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The character as it goes into the Unicode text: control characters are
// replaced as in the plain text, every other character stays.
unsigned short unicodeChar(unsigned short c) {
    return isControl(c) ? static_cast<unsigned short>('?') : c;
}

void append(TerminalCopyText& text, TerminalLine const& line, int from, int to) {
    for (int i = from; i < to; ++i) {
        unsigned short c = line[static_cast<unsigned int>(i)].character;
        text.plain += terminalPlainChar(c);
        text.unicode.push_back(unicodeChar(c));
    }
}

void appendBreak(TerminalCopyText& text) {
    text.plain += "\r\n";
    text.unicode.push_back('\r');
    text.unicode.push_back('\n');
}

} // namespace

char terminalPlainChar(unsigned short c) {
    if (isControl(c))
        return '?';
    if (c <= 0xFF)
        return static_cast<char>(c);
    switch (c) {
    case 0x2500: // horizontal line
        return '-';
    case 0x2502: // vertical line
        return '|';
    case 0x250C: // the corners, tees and the cross
    case 0x2510:
    case 0x2514:
    case 0x2518:
    case 0x251C:
    case 0x2524:
    case 0x252C:
    case 0x2534:
    case 0x253C:
        return '+';
    default:
        return '?';
    }
}

TerminalCopyText buildTerminalCopyText(TerminalEmulator const& emulator, TerminalCellPos from,
                                       TerminalCellPos to) {
    TerminalCopyText text;
    for (int index = from.line; index <= to.line; ++index) {
        TerminalLine const& line = emulator.getLine(index);
        int length = static_cast<int>(line.size());
        bool first = index == from.line;
        bool last = index == to.line;
        int begin = first && from.column > 0 ? from.column : 0;
        int end = length;
        if (last)
            end = to.column < 0 ? 0 : to.column < length ? to.column : length;
        if (begin < end)
            append(text, line, begin, end);
        // The line's break sits at the column equal to its length.
        bool breakInRange = last ? to.column > length : !first || begin <= length;
        if (first && begin > length)
            breakInRange = false;
        if (breakInRange)
            appendBreak(text);
        if (index == 0x7FFFFFFF)
            break;
    }
    return text;
}
