// The terminal emulator as an object: which operations keep or drop a
// pending wrap, its two listeners, the bell hook, and reads outside the
// stored lines.
#include "app/data_event.h"
#include "app/terminal_bell.h"
#include "terminal_support.h"

#include <gtest/gtest.h>

using namespace terminal_test;

namespace {

Reference<TerminalEmulator> makeEmulator(int columns, int rows) {
    Reference<TerminalEmulator> t(createTerminalEmulator());
    t->setColumns(columns);
    t->setRows(rows);
    return t;
}

void feed(TerminalEmulator& t, std::string const& bytes) {
    t.write(string(bytes.data(), static_cast<unsigned int>(bytes.size())));
}

// Where the first X on the visible screen is, as row * 100 + column.
int findX(TerminalEmulator& t) {
    for (int r = 0; r < t.getRows(); ++r) {
        std::string text = rowText(t, r);
        size_t c = text.find('X');
        if (c != std::string::npos)
            return r * 100 + static_cast<int>(c);
    }
    return -1;
}

// Growing the screen takes lines back from the history and otherwise grows
// at the bottom: a fresh terminal sized by its first layout prints on its
// first row, and a used one keeps its cursor on the text it follows.
TEST(TerminalEmulator, ATallerScreenMovesTheTextDownOnlyByTheHistoryItTakesBack) {
    struct Case {
        char const* name;
        int linesBefore; // lines written (each "L\r\n") on the 24-row screen
        int where;       // row * 100 + column of the X printed after growing
    } const cases[] = {
        {"a fresh screen", 0, 0},
        {"a few lines, no history", 3, 300},
        {"six lines in the history come back", 30, 3000},
        {"more history than new rows", 100, 3900},
    };
    for (Case const& c : cases) {
        Reference<TerminalEmulator> t(createTerminalEmulator());
        t->setColumns(80);
        for (int i = 0; i < c.linesBefore; ++i)
            feed(*t, "L\r\n");
        t->setRows(40);
        feed(*t, "X");
        EXPECT_EQ(c.where, findX(*t)) << c.name;
    }
}

TEST(TerminalEmulator, OperationsKeepOrDropThePendingWrap) {
    struct Case {
        char const* sequence;
        int where; // row * 100 + column of the X printed after it
    };
    // The wrap is pending at row 1, column 3 of a 4x4 screen when the
    // sequence arrives. A dropped wrap prints X on the cursor's row; a kept
    // one wraps X to column 0 of the next row.
    Case const cases[] = {
        {"\r", 100},
        {"\b", 102},
        {"\t", 103},
        {"\x0c", 200},
        {"\x1b[C", 103},
        {"\x1b[D", 102},
        {"\x1b[2;4H", 103},
        {"\x1b"
         "8",
         0},
        {"\x1b[K", 103},
        {"\x1b[J", 103},
        {"\x1b[1K", 103},
        {"\x1b[P", 103},
        {"\n", 300},
        {"\x1b[A", 100},
        {"\x1b[B", 300},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(escape(c.sequence));
        Reference<TerminalEmulator> t = makeEmulator(4, 4);
        feed(*t, "\x1b[2;1Habcd");
        feed(*t, std::string(c.sequence) + "X");
        EXPECT_EQ(c.where, findX(*t));
    }
}

TEST(TerminalEmulator, EachAnswerIsOneDataEventInOrder) {
    Reference<TerminalEmulator> t = makeEmulator(80, 24);
    feed(*t, "\x1b[6n"); // no listener: the answer is dropped
    std::vector<std::string> got;
    t->setOutputListener(makeListener([&got](IBase* event) {
        string data = asDataEvent(event)->getData();
        got.push_back(std::string(data.data(), data.size()));
    }));
    feed(*t, "\x1b[2;3H\x1b[6n\x1b[c");
    t->sendToHost("key");
    EXPECT_EQ((std::vector<std::string>{"\x1b[2;3R", "\x1b[?1;2c", "key"}), got);
}

TEST(TerminalEmulator, ChangeListenerHearsScrollsResetsAndSwitchesOnly) {
    Reference<TerminalEmulator> t = makeEmulator(10, 3);
    int changes = 0;
    t->setChangeListener(makeListener([&changes](IBase*) { ++changes; }));
    struct Case {
        char const* bytes;
        int heard;
    };
    Case const cases[] = {
        {"text\x1b[K\x1b[2J\x1b[P", 0}, // printing and erasing
        {"\x1b[H\x1bM", 0},             // reverse index on the top margin
        {"\x1b[3;1H\n\n\n\n", 1},       // several scrolls, one event
        {"\x1b[?1047h", 1},
        {"\x1b"
         "c",
         1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(escape(c.bytes));
        changes = 0;
        feed(*t, c.bytes);
        EXPECT_EQ(c.heard, changes);
    }
}

TEST(TerminalEmulator, SurvivesAListenerThatReleasesIt) {
    // The widget may drop the emulator from inside a callback, here while an
    // answer leaves in the middle of a write.
    TerminalEmulator* t = createTerminalEmulator();
    t->addRef();
    int answers = 0;
    t->setOutputListener(makeListener([&](IBase*) {
        if (++answers == 1)
            t->release();
    }));
    feed(*t, "\x1b[6n more text\x1b[24;1H\n\x1b[c");
    EXPECT_EQ(2, answers);
}

// The clock is the test's own: a stream of BEL bytes rings once and drops
// the rest until 100 ms have passed, also across the clock's wrap.
TEST(TerminalEmulator, BellRingsAt600HzFor50msAtMostOncePer100ms) {
    static std::vector<std::pair<unsigned int, unsigned int>> rung;
    static unsigned int now;
    rung.clear();
    now = 0;
    TerminalBellHook previous = getTerminalBellHook();
    setTerminalBellHook([](unsigned int frequency, unsigned int ms) {
        rung.push_back({frequency, ms});
    });
    setTerminalBellClock([] { return now; });
    Reference<TerminalEmulator> t = makeEmulator(80, 24);
    struct Step {
        unsigned int at;
        char const* bytes;
        unsigned int rings;
    } const steps[] = {
        {0, "\a", 1},    {0, "\a\a\a\a", 0},
        {99, "\a", 0},   {100, "a\a\x1b[\a5Cb\a", 1}, // a BEL inside a sequence acts at once
        {150, "\a", 0},  {0xFFFFFFC0u, "\a", 1},
        {0x10, "\a", 0}, // 80 ms later, past the wrap
        {0x24, "\a", 1},
    };
    for (Step const& s : steps) {
        SCOPED_TRACE(s.at);
        rung.clear();
        now = s.at;
        feed(*t, s.bytes);
        EXPECT_EQ(s.rings, rung.size());
    }
    EXPECT_EQ("a     b", lineText(*t, 0));
    ASSERT_FALSE(rung.empty());
    EXPECT_EQ(600u, rung[0].first);
    EXPECT_EQ(50u, rung[0].second);

    setTerminalBellHook(nullptr);
    rung.clear();
    now = 0x1000;
    feed(*t, "\a"); // nothing connected: silent
    EXPECT_TRUE(rung.empty());
    setTerminalBellClock(nullptr);
    setTerminalBellHook(previous);
}

TEST(TerminalEmulator, ReadsOutsideTheStoredLinesAreEmpty) {
    Reference<TerminalEmulator> t = makeEmulator(80, 24);
    feed(*t, "\x1b[3;1Hab");
    EXPECT_EQ(3, t->getLineCount());
    EXPECT_EQ(0u, t->getLine(-1).size());
    EXPECT_EQ(0u, t->getLine(3).size());
    EXPECT_EQ(0u, t->getLine(1).size());
    EXPECT_EQ(nullptr, t->getCell(2, 2));
    EXPECT_EQ(nullptr, t->getCell(-1, 2));
    EXPECT_EQ(nullptr, t->getCell(0, 5));
    ASSERT_NE(nullptr, t->getCell(1, 2));
    EXPECT_EQ('b', t->getCell(1, 2)->character);
}

} // namespace
