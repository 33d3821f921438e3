// One character position of the terminal screen: a 16-bit character code
// and 16 bits of attributes, and the line type built from them. Lines are
// stored at their own length; a position past a line's end reads as blank.
#pragma once

#include "base/vector.h"

// Style, bright, reverse and the two palette indexes, packed into 16 bits so
// that they are compared and copied as a whole:
//   bits 0-1 style, bit 2 bright, bit 3 reverse, bits 4-7 foreground,
//   bits 8-11 background.
class CellAttributes {
public:
    enum Style { Normal = 0, Bold = 1, Underline = 2 };
    // Palette index of the default background.
    static const unsigned int DefaultBackground = 15;

    // The defaults: normal, not bright, not reversed, foreground 0, background 15.
    CellAttributes() : m_bits(DefaultBackground << 8) {}

    unsigned int style() const { return m_bits & 3u; }
    bool bright() const { return (m_bits & 4u) != 0; }
    bool reverse() const { return (m_bits & 8u) != 0; }
    unsigned int foreground() const { return (m_bits >> 4) & 15u; }
    unsigned int background() const { return (m_bits >> 8) & 15u; }

    void setStyle(unsigned int style) { put(0, 3u, style); }
    void setBright(bool on) { put(2, 1u, on ? 1u : 0u); }
    void setReverse(bool on) { put(3, 1u, on ? 1u : 0u); }
    void setForeground(unsigned int index) { put(4, 15u, index); }
    void setBackground(unsigned int index) { put(8, 15u, index); }

    unsigned short bits() const { return m_bits; }
    bool operator==(CellAttributes other) const { return m_bits == other.m_bits; }
    bool operator!=(CellAttributes other) const { return m_bits != other.m_bits; }

private:
    void put(unsigned int shift, unsigned int mask, unsigned int value) {
        m_bits =
            static_cast<unsigned short>((m_bits & ~(mask << shift)) | ((value & mask) << shift));
    }

    unsigned short m_bits;
};

struct TerminalCell {
    // ASCII for plain bytes, the glyph's code point for line drawing.
    unsigned short character;
    CellAttributes attributes;

    // A blank: a space with default attributes.
    TerminalCell() : character(0x20) {}
    TerminalCell(unsigned short c, CellAttributes a) : character(c), attributes(a) {}
};

typedef vector<TerminalCell> TerminalLine;
