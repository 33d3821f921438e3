// The self-update step's command line: only the exact mode words with a path
// make a step; every other line beginning with a backslash is left to the
// ordinary arguments, so a file name never copies or deletes the program.
#include "app/update_step.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateStep, OnlyTheExactModeWordsWithAPathAreSteps) {
    struct Case {
        char const* line;
        UpdateStep step;
        char const* path;
    };
    Case const cases[] = {
        {"\\c C:\\Program Files\\tolvex.exe", UPDATE_STEP_COPY, "C:\\Program Files\\tolvex.exe"},
        {"\\d C:\\Temp\\new.exe", UPDATE_STEP_CLEAN_UP, "C:\\Temp\\new.exe"},
        {"\\config.cdb", UPDATE_STEP_NONE, ""},
        {"\\data\\book.cdb", UPDATE_STEP_NONE, ""},
        {"\\cx path", UPDATE_STEP_NONE, ""},
        {"\\c\tpath", UPDATE_STEP_NONE, ""},
        {"\\c  two-blanks", UPDATE_STEP_NONE, ""},
        {"\\C path", UPDATE_STEP_NONE, ""},
        {"\\x path", UPDATE_STEP_NONE, ""},
        {"\\c", UPDATE_STEP_REFUSED, ""},
        {"\\d   ", UPDATE_STEP_REFUSED, ""},
        {"\\", UPDATE_STEP_NONE, ""},
        {"", UPDATE_STEP_NONE, ""},
        {"10.0.0.1 admin", UPDATE_STEP_NONE, ""},
    };
    for (Case const& c : cases) {
        string path;
        EXPECT_EQ(c.step, readUpdateStep(c.line, path)) << c.line;
        EXPECT_EQ(std::string(c.path), path.c_str()) << c.line;
    }
}

} // namespace
