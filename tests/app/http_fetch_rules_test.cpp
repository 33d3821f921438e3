// The HTTP downloader's rules apart from WinINet: which statuses are taken,
// when an ended body is whole, and how message texts are cut.
#include "app/http_fetch_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpFetchRules, OnlyStatus200IsTaken) {
    struct {
        unsigned int status;
        char const* failure;
    } const cases[] = {
        {200, ""},
        {404, "HTTP 404"},
        {204, "HTTP 204"},
        {206, "HTTP 206"},
        {302, "HTTP 302"},
        {500, "HTTP 500"},
        {0, "HTTP 0"}, // no status could be read
        {4294967295u, "HTTP 4294967295"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(string(c.failure), httpStatusFailure(c.status)) << c.status;
}

TEST(HttpFetchRules, BodyWholeOnlyAtItsAnnouncedLength) {
    struct {
        unsigned int received, length;
        bool whole;
    } const cases[] = {
        {0, 0, true},    // empty body, no length
        {9000, 0, true}, // no length: the close ends it
        {1000000, 1000000, true},
        {20000, 50000, false}, // cut short
        {0, 10, false},        // closed before any byte
        {11, 10, false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.whole, httpBodyWhole(c.received, c.length)) << c.received << "/" << c.length;
}

TEST(HttpFetchRules, MessageTextEndsAtCarriageReturnOrNul) {
    struct {
        char const* text;
        unsigned int length;
        char const* cut;
    } const cases[] = {
        {"The operation timed out\r\n", 25, "The operation timed out"},
        {"no line end", 11, "no line end"},
        {"two\rlines\r\n", 11, "two"},
        {"", 0, ""},
        {"held\0junk", 9, "held"},
        {"longer than said", 6, "longer"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(string(c.cut), textBeforeCarriageReturn(c.text, c.length)) << c.text;
}

TEST(HttpFetchRules, CompletionPackedIntoOneParameter) {
    struct {
        bool succeeded;
        unsigned int error;
    } const cases[] = {
        {true, 0}, {false, 0}, {false, 12007}, {false, 12029}, {true, 997}, {false, 0x7fffffffu},
    };
    for (auto const& c : cases) {
        unsigned int packed = packCompletion(c.succeeded, c.error);
        EXPECT_EQ(c.succeeded, completionSucceeded(packed)) << c.error;
        EXPECT_EQ(c.error, completionError(packed)) << c.error;
    }
}

} // namespace
