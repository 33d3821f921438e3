// Full redraws per second of a 200 x 60 terminal screen through the terminal
// widget's paint into an off-screen bitmap (the screen is larger than the
// virtual display), for three screens: plain text, a colourful screen of
// about five runs a line, and every cell a run of its own. Beside each, a
// bare loop of the same FillRect and ExtTextOutW calls with the same fonts
// and brushes, in the same run. Goal: at least 0.5x the bare loop in each
// case. The colourful screen's redraws a second, which depend on the
// machine, are shown too.
//   bench_terminal_paint_win [--once]
// --once paints each screen a few times (a check that it still runs).
#include <windows.h>

#include "app/terminal_emulator.h"
#include "app/terminal_paint.h"
#include "app/terminal_widget.h"
#include "uik/dc.h"
#include "uik/gdi.h"

#include <chrono>
#include <functional>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

int const COLUMNS = 200;
int const ROWS = 60;
double const LEAST_RATIO = 0.5;

class Host : public IWindow {
public:
    void realize(IWindow*) override {
        createWindowClass("termbench_host", 0, nullptr, nullptr, 0, 0);
        getData()->bounds = Rect(20, 20, 320, 220);
        createWindow(nullptr, "termbench_host", WS_POPUP | WS_CLIPCHILDREN, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    void layout() override {}
};

std::string sgr(int code) {
    return "\x1b[" + std::to_string(code) + "m";
}

char letter(int row, int column) {
    return static_cast<char>('a' + (row * 7 + column) % 26);
}

// The three screens, each drawn from the top of a cleared screen.
std::string plainScreen() {
    std::string s = "\x1b[H\x1b[2J";
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c)
            s += letter(r, c);
        if (r + 1 < ROWS)
            s += "\r\n";
    }
    return s;
}

std::string colourfulScreen() {
    std::string s = "\x1b[H\x1b[2J";
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            if (c % 40 == 0)
                s += sgr(0) + sgr(31 + (r + c / 40) % 7) + ((c / 40) % 2 ? sgr(44) : sgr(1));
            s += letter(r, c);
        }
        s += sgr(0);
        if (r + 1 < ROWS)
            s += "\r\n";
    }
    return s;
}

std::string everyCellScreen() {
    std::string s = "\x1b[H\x1b[2J";
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c)
            s += sgr(30 + (r + c) % 8) + sgr(40 + (r + c + 3) % 8) + letter(r, c);
        s += sgr(0);
        if (r + 1 < ROWS)
            s += "\r\n";
    }
    return s;
}

// One recorded drawing call of the bare loop.
struct Call {
    RECT rect;
    HBRUSH brush;
    COLORREF color;
    HFONT font;
    std::wstring text;
};

// The FillRect and ExtTextOutW calls of a full redraw, with the same fonts
// and brushes, worked out before the loop runs.
class BareLoop {
public:
    BareLoop(int charWidth, int charHeight) : m_cw(charWidth), m_ch(charHeight) {
        m_fonts[0] = createFont(12, false, false, true, 0);
        m_fonts[1] = createFont(12, true, false, true, 0);
        for (unsigned int i = 0; i < 16; ++i)
            m_brushes[i] = createSolidBrush(
                terminalBackground(i, Color(static_cast<unsigned int>(GetSysColor(COLOR_WINDOW)))));
        m_advances.assign(COLUMNS + 1, charWidth);
    }

    void record(TerminalEmulator& emulator, int right) {
        m_calls.clear();
        TerminalSelection none;
        for (int r = 0; r < ROWS; ++r) {
            int index = emulator.getFirst() + r;
            TerminalLine const& line = emulator.getLine(index);
            vector<TerminalRun> runs;
            buildTerminalRuns(line, index, 0, COLUMNS, none, -1, runs);
            int x = 0, y = r * m_ch;
            for (TerminalRun const& run : runs) {
                Call call;
                call.rect = {x, y, x + run.length * m_cw, y + m_ch};
                call.brush = m_brushes[run.look.background]->getHandle();
                Color text = terminalPalette(run.look.foreground);
                call.color = RGB(text.red(), text.green(), text.blue());
                call.font = m_fonts[run.look.boldFont ? 1 : 0]->getHandle();
                for (int i = 0; i < run.length; ++i)
                    call.text += static_cast<wchar_t>(line[run.column + i].character);
                m_calls.push_back(call);
                x += run.length * m_cw;
            }
            if (x < right) {
                Call tail;
                tail.rect = {x, y, right, y + m_ch};
                tail.brush = m_brushes[15]->getHandle();
                m_calls.push_back(tail);
            }
        }
    }

    void draw(HDC dc) {
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old = SelectObject(dc, m_fonts[0]->getHandle());
        for (Call const& c : m_calls) {
            FillRect(dc, &c.rect, c.brush);
            if (c.text.empty())
                continue;
            SetTextColor(dc, c.color);
            SelectObject(dc, c.font);
            ExtTextOutW(dc, c.rect.left, c.rect.top, 0, nullptr, c.text.data(),
                        static_cast<UINT>(c.text.size()), m_advances.data());
        }
        SelectObject(dc, old);
    }

private:
    int m_cw;
    int m_ch;
    Reference<IFont> m_fonts[2];
    Reference<IBrush> m_brushes[16];
    std::vector<int> m_advances;
    std::vector<Call> m_calls;
};

double secondsOf(std::function<void()> const& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Redraws per second: as many as fit into the time given (at least `least`).
double redrawsPerSecond(std::function<void()> const& redraw, double seconds, int least) {
    redraw(); // warm
    int count = 0;
    double spent = 0;
    while (count < least || spent < seconds) {
        spent += secondsOf(redraw);
        ++count;
    }
    return count / spent;
}

} // namespace

int main(int argc, char** argv) {
    bool once = argc > 1 && strcmp(argv[1], "--once") == 0;
    double seconds = once ? 0 : 2.0;
    int least = once ? 3 : 20;

    Reference<Host> host(new Host);
    Reference<TerminalWidget> terminal(createTerminal());
    host->add(terminal);
    host->create(nullptr);
    ShowWindow(host->getHandle(), SW_SHOWNOACTIVATE);

    Reference<IFont> font(createFont(12, false, false, true, 0));
    Reference<IDC> screen(createScreenDC());
    screen->selectFont(font);
    TEXTMETRICA metrics;
    screen->getTextMetrics(&metrics);
    int cw = metrics.tmAveCharWidth, ch = metrics.tmHeight;
    int barWidth = terminal->getChild(nullptr)->computeSize(0, 0).x;
    int width = COLUMNS * cw + barWidth, height = ROWS * ch;
    terminal->setBounds(nullptr, Rect(0, 0, width, height), 0);
    if (terminal->getColumns() != COLUMNS || terminal->getRows() != ROWS) {
        printf("the widget holds %d x %d cells, not %d x %d\n", terminal->getColumns(),
               terminal->getRows(), COLUMNS, ROWS);
        return 1;
    }

    HDC screenHandle = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screenHandle);
    HBITMAP bitmap = CreateCompatibleBitmap(screenHandle, width, height);
    ReleaseDC(nullptr, screenHandle);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    Reference<IDC> offScreen(createDC(host, memory));

    // An emulator of the same size for the bare loop's calls.
    Reference<TerminalEmulator> model(createTerminalEmulator());
    model->setColumns(COLUMNS);
    model->setRows(ROWS);
    BareLoop bare(cw, ch);

    struct Screen {
        char const* name;
        std::string bytes;
    } const screens[] = {
        {"plain", plainScreen()},
        {"colourful", colourfulScreen()},
        {"every cell a run", everyCellScreen()},
    };
    printf("terminal paint, %d x %d cells of %d x %d pixels under Wine\n", COLUMNS, ROWS, cw, ch);
    for (Screen const& s : screens) {
        string bytes(s.bytes.data(), static_cast<unsigned int>(s.bytes.size()));
        terminal->write(bytes);
        model->write(bytes);
        bare.record(*model, COLUMNS * cw);
        double widget = redrawsPerSecond(
            [&] {
                terminal->paint(offScreen);
                GdiFlush();
            },
            seconds, least);
        double loop = redrawsPerSecond(
            [&] {
                bare.draw(memory);
                GdiFlush();
            },
            seconds, least);
        double ratio = loop > 0 ? widget / loop : 0;
        bool met = ratio >= LEAST_RATIO;
        printf("%-18s widget %.1f redraws/s, bare loop %.1f/s, ratio %.2f\n", s.name, widget, loop,
               ratio);
        printf("SUMMARY\tterminal paint 200x60, %s\t%.1f/s\t%.1f/s\t%.2fx\t>= %.2fx\t%s\n", s.name,
               widget, loop, ratio, LEAST_RATIO, met ? "met" : "missed");
        if (strcmp(s.name, "colourful") == 0)
            printf("SUMMARY\tterminal paint 200x60, colourful, redraws a second\t%.1f/s\t\t\t\t\n",
                   widget);
    }
    offScreen = nullptr;
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    host->destroy();
    return 0;
}
