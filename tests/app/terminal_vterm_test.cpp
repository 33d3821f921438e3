// Differential test of the terminal decoder and cell model against libvterm:
// seeded random streams made only of what both terminals implement alike
// (printable text, CR, LF, BS, HT, cursor moves and positioning, erasing to
// the end or whole, scrolling regions and colour, bold, underline and
// reverse renditions) must leave the same screen text and cursor.
// libvterm is a native reference only; the build leaves this file out of
// the Windows tests.
#include "app/terminal_model.h"
#include "app/terminal_parser.h"
#include "terminal_support.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>

using namespace terminal_test;

namespace {

class NoHost : public TerminalHost {
public:
    void sendToHost(string const&) override {}
};

class Ours {
public:
    Ours(int rows, int columns) : m_parser(m_model, m_host) {
        m_model.setColumns(columns);
        m_model.setRows(rows);
        // Growing the screen moves the cursor down with its line.
        write("\x1b[H");
    }
    void write(std::string const& bytes) {
        m_parser.feed(reinterpret_cast<unsigned char const*>(bytes.data()),
                      static_cast<unsigned int>(bytes.size()));
    }
    TerminalModel const& model() const { return m_model; }
    std::string row(int r) const {
        std::string out;
        TerminalLine const& line = m_model.line(m_model.screen().first() + r);
        for (int c = 0; c < m_model.columns(); ++c)
            appendUtf8(out, static_cast<unsigned int>(c) < line.size() ? line[c].character : 0x20);
        return out;
    }

private:
    TerminalModel m_model;
    NoHost m_host;
    TerminalParser m_parser;
};

class Reference {
public:
    Reference(int rows, int columns) : m_columns(columns), m_vt(vterm_new(rows, columns)) {
        vterm_set_utf8(m_vt, 0);
        m_screen = vterm_obtain_screen(m_vt);
        vterm_screen_reset(m_screen, 1);
    }
    ~Reference() { vterm_free(m_vt); }
    void write(std::string const& bytes) { vterm_input_write(m_vt, bytes.data(), bytes.size()); }
    std::string row(int r) const {
        std::string out;
        for (int c = 0; c < m_columns; ++c) {
            VTermScreenCell cell;
            VTermPos pos = {r, c};
            vterm_screen_get_cell(m_screen, pos, &cell);
            appendUtf8(out, cell.chars[0] ? cell.chars[0] : 0x20);
        }
        return out;
    }
    VTermPos cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(m_vt), &pos);
        return pos;
    }

private:
    int m_columns;
    VTerm* m_vt;
    VTermScreen* m_screen;
};

// One random piece of a stream.
class Generator {
public:
    Generator(unsigned int seed, int rows, int columns)
        : m_random(seed), m_rows(rows), m_columns(columns) {}

    std::string next() {
        switch (pick(0, 15)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            std::string text(static_cast<size_t>(pick(1, m_columns + 10)), ' ');
            for (char& c : text)
                c = static_cast<char>(pick(0x20, 0x7E));
            return text;
        }
        case 4:
            return pick(0, 1) ? "\r\n" : "\r";
        case 5:
            return "\n";
        case 6:
            return pick(0, 1) ? "\b" : "\t";
        case 7:
            return csi(count(), "ABCD"[pick(0, 3)]);
        case 8:
            return csi(position(m_rows) + ";" + position(m_columns), pick(0, 1) ? 'H' : 'f');
        case 9:
            return csi(pick(0, 1) ? "" : "2", "JK"[pick(0, 1)]);
        case 10:
            return csi(pick(0, 1) ? "0" : "", "JK"[pick(0, 1)]);
        // libvterm homes the cursor on a region change and this terminal
        // leaves it: a positioning follows.
        case 11: {
            int top = pick(1, m_rows - 1);
            return csi(std::to_string(top) + ";" + std::to_string(pick(top + 1, m_rows)), 'r') +
                   csi(position(m_rows) + ";" + position(m_columns), 'H');
        }
        case 12:
            return "\x1b[r" + csi(position(m_rows), 'H');
        default:
            return csi(rendition(), 'm');
        }
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    static std::string csi(std::string const& parameters, char final) {
        return "\x1b[" + parameters + final;
    }
    // A count of 1 or more, or none.
    std::string count() { return pick(0, 3) ? std::to_string(pick(1, 30)) : ""; }
    // A 1-based position, sometimes past the edge, sometimes omitted.
    std::string position(int size) { return pick(0, 5) ? std::to_string(pick(1, size + 3)) : ""; }
    std::string rendition() {
        static int const values[] = {0,  1,  4,  7,  27, 39, 49, 30, 31, 32, 33, 34,
                                     35, 36, 37, 40, 41, 42, 43, 44, 45, 46, 47};
        std::string out;
        for (int n = pick(1, 3); n > 0; --n) {
            if (!out.empty())
                out += ';';
            out += std::to_string(values[pick(0, sizeof values / sizeof values[0] - 1)]);
        }
        return out;
    }

    std::mt19937 m_random;
    int m_rows;
    int m_columns;
};

// Both terminals resolve a pending wrap alike only for printing and the
// moves that drop it in both. Here LF, CUU and CUD keep it and HT and
// erasing drop it, libvterm the other way round; before those the stream
// returns the carriage first.
bool dropsPendingWrap(std::string const& piece) {
    if (piece[0] != '\x1b')
        return piece[0] != '\n' && piece[0] != '\t';
    char final = piece.back();
    return final == 'C' || final == 'D' || final == 'H' || final == 'f';
}

struct Size {
    int rows;
    int columns;
};

TEST(TerminalVterm, RandomStreamsLeaveTheSameScreenAndCursor) {
    Size const sizes[] = {{24, 80}, {6, 20}, {10, 33}, {3, 9}, {40, 132}};
    const int streams = 200;
    const int pieces = 150;
    for (int s = 0; s < streams; ++s) {
        unsigned int seed = 1000u + static_cast<unsigned int>(s);
        Size size = sizes[s % (sizeof sizes / sizeof sizes[0])];
        Generator generator(seed, size.rows, size.columns);
        Ours ours(size.rows, size.columns);
        Reference reference(size.rows, size.columns);
        std::string stream;
        for (int p = 0; p < pieces; ++p) {
            std::string piece = generator.next();
            if (ours.model().pendingWrap() && !dropsPendingWrap(piece))
                piece = "\r" + piece;
            stream += piece;
            ours.write(piece);
            reference.write(piece);
            VTermPos cursor = reference.cursor();
            bool same = cursor.row == ours.model().row() && cursor.col == ours.model().column();
            for (int r = 0; same && r < size.rows; ++r)
                same = ours.row(r) == reference.row(r);
            if (same)
                continue;
            std::string screens;
            for (int r = 0; r < size.rows; ++r)
                screens += "|" + ours.row(r) + "|  |" + reference.row(r) + "|\n";
            FAIL() << "seed " << seed << ", " << size.columns << "x" << size.rows << ", piece " << p
                   << "\nstream: " << escape(stream) << "\nlast piece: " << escape(piece)
                   << "\ncursor ours " << ours.model().row() << "," << ours.model().column()
                   << ", libvterm " << cursor.row << "," << cursor.col << "\nours | libvterm\n"
                   << screens;
        }
    }
}

} // namespace
