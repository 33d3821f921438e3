// Runs the terminal fixtures: byte streams fed to an emulator, each followed
// by the screen, cursor, history, attributes, dirty rectangle, answers and
// log lines it must produce. The notation is described in
// tests/fixtures/terminal/README.
#include "app/data_event.h"
#include "terminal_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace terminal_test;

namespace {

// Fixtures are read from the source tree, whatever directory the test runs in.
std::string fixturePath(std::string const& name) {
    return std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/terminal/" + name;
}

// Parses "A,B" or "A,B,C,D" into numbers.
std::vector<int> numbers(std::string const& text) {
    // Splits on commas, so "3,7" gives {3, 7}; std::stoi throws on an empty or non-numeric piece.
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::stoi(item));
    return out;
}

// Each "case" line gets a fresh emulator and log capture; the members below gather what that
// emulator does, so later directive lines can check it.
class FixtureRun {
public:
    explicit FixtureRun(std::string const& file) : m_file(file) {}

    // Reads all lines first because "screen" consumes the bar lines after it by advancing m_index;
    // dropping the trailing CR lets CRLF fixtures compare the same.
    void run() {
        std::ifstream in(fixturePath(m_file));
        ASSERT_TRUE(in) << "cannot open " << fixturePath(m_file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        for (m_index = 0; m_index < lines.size(); ++m_index)
            step(lines);
        // Only a following "case" line finishes a case, so the last one is finished here.
        finishCase();
        // Without this check, a file with no "case" line, or an empty file, would pass.
        EXPECT_GT(m_cases, 0) << m_file << " holds no case";
    }

private:
    // m_index 4 in case "wrap" of printing.txt reads "printing.txt:5 (wrap)".
    std::string where() const {
        return m_file + ":" + std::to_string(m_index + 1) + " (" + m_name + ")";
    }

    // Finishes the previous case before m_name changes, so its leftover answers and log lines are
    // reported under its own name.
    void startCase(std::string const& name) {
        finishCase();
        m_name = name;
        ++m_cases;
        m_answers.clear();
        m_changes = 0;
        m_log.reset(new LogCapture);
        m_logSeen = 0;
        m_emulator = createTerminalEmulator();
        // Each output event becomes one queued answer, in arrival order.
        m_emulator->setOutputListener(makeListener([this](IBase* event) {
            string data = asDataEvent(event)->getData();
            m_answers.push_back(std::string(data.data(), data.size()));
        }));
        m_emulator->setChangeListener(makeListener([this](IBase*) { ++m_changes; }));
    }

    // Any answer not taken by an "answer" line, and any log line past m_logSeen, fails, so a
    // fixture must name all of them.
    void finishCase() {
        if (!m_emulator)
            return;
        for (std::string const& a : m_answers)
            ADD_FAILURE() << m_file << " (" << m_name << "): unexpected answer " << escape(a);
        std::vector<std::string> log = m_log->lines();
        for (size_t i = m_logSeen; i < log.size(); ++i)
            ADD_FAILURE() << m_file << " (" << m_name << "): unexpected log line: " << log[i];
        m_emulator = nullptr;
        m_log.reset();
    }

    // Keeps the rectangle of the latest write only; after "repeat" it is the rectangle of the last
    // of its writes.
    void write(std::string const& bytes) {
        m_dirty = m_emulator->write(string(bytes.data(), static_cast<unsigned int>(bytes.size())));
    }

    void step(std::vector<std::string> const& lines) {
        std::string const& line = lines[m_index];
        if (line.empty() || line[0] == '#')
            return;
        size_t space = line.find(' ');
        std::string word = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == "case") {
            startCase(rest);
            return;
        }
        // ASSERT_TRUE only leaves this step, so each directive line before the first case fails on
        // its own.
        ASSERT_TRUE(m_emulator) << where() << ": directive before the first case";
        SCOPED_TRACE(where());
        if (word == "write") {
            write(unescape(rest));
        } else if (word == "repeat") {
            // repeat N TEXT: N writes, "#" in TEXT standing for the count.
            size_t gap = rest.find(' ');
            // For "repeat 3 x#" the writes are "x0", "x1" and "x2". The count goes in before
            // unescaping, so a literal # can be written as \x23.
            int n = std::stoi(rest.substr(0, gap));
            std::string text = rest.substr(gap + 1);
            for (int k = 0; k < n; ++k) {
                std::string piece = text;
                for (size_t p; (p = piece.find('#')) != std::string::npos;)
                    piece.replace(p, 1, std::to_string(k));
                write(unescape(piece));
            }
        } else if (word == "size") {
            std::vector<int> cr = numbers(rest);
            m_emulator->setColumns(cr[0]);
            m_emulator->setRows(cr[1]);
        } else if (word == "rows") {
            m_emulator->setRows(std::stoi(rest));
        } else if (word == "columns") {
            m_emulator->setColumns(std::stoi(rest));
        } else if (word == "screen") {
            checkScreen(lines);
        } else if (word == "line") {
            // The index is absolute, counted from the first history line rather than the top of
            // the screen.
            size_t gap = rest.find(' ');
            int index = std::stoi(rest.substr(0, gap));
            std::string want = rest.substr(gap + 1);
            EXPECT_EQ(want, "|" + lineText(*m_emulator, index) + "|") << "line " << index;
        } else if (word == "cursor") {
            std::vector<int> rc = numbers(rest);
            EXPECT_EQ(rc[0], m_emulator->getCursorRow()) << "cursor row";
            EXPECT_EQ(rc[1], m_emulator->getCursorColumn()) << "cursor column";
        } else if (word == "history") {
            // getFirst is the absolute index of the top visible line, which is the number of lines
            // above the screen.
            EXPECT_EQ(std::stoi(rest), m_emulator->getFirst()) << "history lines";
        } else if (word == "dirty") {
            // "none" is the all-zero rectangle; otherwise the numbers are left, top, right,
            // bottom.
            std::vector<int> r = rest == "none" ? std::vector<int>{0, 0, 0, 0} : numbers(rest);
            EXPECT_EQ(Rect(r[0], r[1], r[2], r[3]), m_dirty)
                << "dirty " << m_dirty.left << "," << m_dirty.top << "," << m_dirty.right << ","
                << m_dirty.bottom;
        } else if (word == "changes") {
            // A running total since the case began, not a count since the last check.
            EXPECT_EQ(std::stoi(rest), m_changes) << "change events";
        } else if (word == "keys") {
            EXPECT_EQ(rest == "application", m_emulator->isCursorKeyApplication()) << "cursor keys";
        } else if (word == "attr") {
            size_t gap = rest.find(' ');
            std::vector<int> rc = numbers(rest.substr(0, gap));
            // The row is a visible one, so getFirst is added to reach the absolute line; getCell
            // takes the column first.
            TerminalCell* cell = m_emulator->getCell(rc[1], m_emulator->getFirst() + rc[0]);
            // ASSERT_TRUE leaves the step when there is no cell at that position, so the null
            // pointer is never read.
            ASSERT_TRUE(cell) << "no cell at " << rc[0] << "," << rc[1];
            EXPECT_EQ(rest.substr(gap + 1), describe(cell->attributes))
                << "attributes at " << rc[0] << "," << rc[1];
        } else if (word == "code") {
            size_t gap = rest.find(' ');
            std::vector<int> rc = numbers(rest.substr(0, gap));
            TerminalCell* cell = m_emulator->getCell(rc[1], m_emulator->getFirst() + rc[0]);
            ASSERT_TRUE(cell) << "no cell at " << rc[0] << "," << rc[1];
            // The code is hexadecimal: "code 0,0 41" expects character 65.
            EXPECT_EQ(std::stoi(rest.substr(gap + 1), nullptr, 16), cell->character)
                << "code at " << rc[0] << "," << rc[1];
        } else if (word == "answer") {
            // Answers are taken in arrival order and compared in escape's notation, whose
            // lowercase \xHH the fixtures must match.
            if (m_answers.empty()) {
                ADD_FAILURE() << "missing answer " << rest;
            } else {
                EXPECT_EQ(rest, escape(m_answers.front()));
                m_answers.erase(m_answers.begin());
            }
        } else if (word == "log") {
            // m_logSeen advances even on a mismatch, so one wrong line does not shift the
            // comparisons that follow it.
            std::vector<std::string> log = m_log->lines();
            if (m_logSeen >= log.size())
                ADD_FAILURE() << "missing log line " << rest;
            else
                EXPECT_EQ(rest, log[m_logSeen++]);
        } else {
            ADD_FAILURE() << "unknown directive " << word;
        }
    }

    // The visible lines, each between bars at its stored length, up to the
    // first line that does not start with a bar.
    void checkScreen(std::vector<std::string> const& lines) {
        // Leaves m_index on the last bar line, so run's increment moves past it.
        std::vector<std::string> want;
        while (m_index + 1 < lines.size() && !lines[m_index + 1].empty() &&
               lines[m_index + 1][0] == '|')
            want.push_back(lines[++m_index]);
        std::vector<std::string> got;
        // Covers only the lines the emulator holds from getFirst on, so the fixture must list
        // exactly that many.
        for (int i = m_emulator->getFirst(); i < m_emulator->getLineCount(); ++i)
            got.push_back("|" + lineText(*m_emulator, i) + "|");
        EXPECT_EQ(want, got) << "screen";
    }

    std::string m_file;
    std::string m_name;
    // Shared by run, step and checkScreen; checkScreen advances it.
    size_t m_index = 0;
    int m_cases = 0;
    Reference<TerminalEmulator> m_emulator;
    std::unique_ptr<LogCapture> m_log;
    size_t m_logSeen = 0;
    std::vector<std::string> m_answers;
    int m_changes = 0;
    // Not reset by startCase, so a "dirty" before any write in a case sees the previous case's
    // rectangle.
    Rect m_dirty;
};

class TerminalFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalFixture, MatchesExpectedScreens) {
    FixtureRun(GetParam()).run();
}

// "printing.txt" runs as Files/TerminalFixture.MatchesExpectedScreens/printing.
INSTANTIATE_TEST_SUITE_P(Files, TerminalFixture,
                         ::testing::Values("printing.txt", "scrolling.txt", "erasing.txt",
                                           "cursor.txt", "sequences.txt", "answers.txt",
                                           "resize.txt"),
                         [](testing::TestParamInfo<const char*> const& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
