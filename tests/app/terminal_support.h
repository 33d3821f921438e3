// Helpers shared by the terminal tests: reading the emulator's screen back as
// UTF-8 text, describing cell attributes, capturing the log, and decoding the
// escaped byte notation of the fixtures.
#pragma once

#include "app/terminal_emulator.h"
#include "base/stream.h"
#include "uik/event.h"

#include "log_capture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace terminal_test {

inline void appendUtf8(std::string& out, unsigned int c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The stored cells of the line with that absolute index, as UTF-8.
inline std::string lineText(TerminalEmulator& t, int index) {
    std::string out;
    TerminalLine const& line = t.getLine(index);
    for (TerminalCell const& cell : line)
        appendUtf8(out, cell.character);
    return out;
}

// Visible row r padded with blanks to the screen width (a row without a line
// reads as blanks).
inline std::string rowText(TerminalEmulator& t, int r) {
    std::string out;
    TerminalLine const& line = t.getLine(t.getFirst() + r);
    for (int c = 0; c < t.getColumns(); ++c) {
        unsigned int ch = static_cast<unsigned int>(c) < line.size() ? line[c].character : 0x20;
        appendUtf8(out, ch);
    }
    return out;
}

inline std::string describe(CellAttributes a) {
    static char const* const styles[] = {"normal", "bold", "underline", "style3"};
    std::string out = styles[a.style()];
    out += " fg=" + std::to_string(a.foreground()) + " bg=" + std::to_string(a.background());
    if (a.bright())
        out += " bright";
    if (a.reverse())
        out += " reverse";
    return out;
}

// Decodes \e \r \n \t \b \a \\ \xHH and {N*TEXT} (TEXT repeated N times).
inline std::string unescape(std::string const& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '{') {
            size_t star = text.find('*', i);
            size_t close = text.find('}', i);
            if (star != std::string::npos && close != std::string::npos && star < close) {
                int n = std::stoi(text.substr(i + 1, star - i - 1));
                std::string piece = unescape(text.substr(star + 1, close - star - 1));
                for (int k = 0; k < n; ++k)
                    out += piece;
                i = close;
                continue;
            }
        }
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
        case 'e':
            out += '\x1b';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'b':
            out += '\b';
            break;
        case 'a':
            out += '\a';
            break;
        case 'x':
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        default:
            out += e;
            break;
        }
    }
    return out;
}

// Shows control bytes of an answer in the escaped notation.
inline std::string escape(std::string const& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The log capture of all tests, under the name these tests use.
using ::LogCapture;

// Collects what a listener receives.
template <class F> class LambdaListener : public EventListener {
public:
    explicit LambdaListener(F f) : m_f(f) {}
    void onEvent(IBase* event) override { m_f(event); }

private:
    F m_f;
};

template <class F> EventListener* makeListener(F f) {
    return new LambdaListener<F>(f);
}

} // namespace terminal_test
