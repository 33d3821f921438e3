// Error descriptions and the error box of a device reply.
#include "data/error_text.h"

#include "base/keys.h"
#include "base/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies with the explicit length, so embedded zero bytes are kept.
std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

struct Box {
    std::string caption, text;
};
// Collects the boxes shown during a test, filled by recordBox.
std::vector<Box> g_boxes;

void recordBox(string const& caption, string const& text) {
    g_boxes.push_back({str(caption), str(text)});
}

class ErrorBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        g_boxes.clear();
        // recordBox stands in for the presenter during each test, and TearDown removes it again.
        setErrorBoxPresenter(recordBox);
    }
    void TearDown() override { setErrorBoxPresenter(nullptr); }
};

TEST(ErrorText, DescriptionsByCode) {
    const struct {
        unsigned int code;
        char const* text;
    } cases[] = {
        {0xfe0002, "feature is not implemented"},
        {0xfe0003, "feature is not implemented"},
        {0xfe0004, "object doesn't exist"},
        {0xfe000b, "object doesn't exist"},
        {0xfe0007, "object already exists"},
        {0xfe0009, "not permitted"},
        {0xfe000c, "busy"},
        {0xfe000d, "timeout"},
        {0, "action failed"},
        {0xfe0001, "action failed"},
        {0xfe0005, "action failed"},
        {0xfe0006, "action failed"},
        {0xfe0008, "action failed"},
        {0xfe000a, "action failed"},
        {0xffffffff, "action failed"},
    };
    // Codes without a description of their own fall back to "action failed".
    for (auto const& c : cases)
        EXPECT_EQ(str(getErrorDescription(c.code, string())), c.text) << std::hex << c.code;
    // A non-empty device text replaces the code's description.
    EXPECT_EQ(str(getErrorDescription(0xfe0009, "device says no")), "device says no");
}

// Marks a status or code field to leave out of the reply.
const unsigned int ABSENT = 0xDEAD;

struct ReplyCase {
    unsigned int status, code; // ABSENT: the field is missing
    char const* text;          // null: no SYS_ERRSTR
    char const* title;
    char const* box; // null: no box
};

TEST_F(ErrorBoxes, ReplyToBoxText) {
    // A missing status or status 1 shows no box; 2 and 3 do. The box reads the title, then the
    // device text or description, then the code in brackets: 0xfe0009 as 9, 0x12345 as 837, and a
    // missing code as 0 with "action failed".
    const ReplyCase cases[] = {
        {ABSENT, 0xfe0009, nullptr, "T", nullptr},
        {1, 0xfe0009, "ignored", "T", nullptr},
        {2, 0xfe0009, nullptr, "Could not enable Safe Mode",
         "Could not enable Safe Mode - not permitted (9)"},
        {2, 0xfe0004, "no such item", "Couldn't change x", "Couldn't change x - no such item (4)"},
        {2, ABSENT, nullptr, "T", "T - action failed (0)"},
        {3, 0xfe000d, nullptr, "T", "T - timeout (13)"},
        {2, 0x12345, nullptr, "T", "T - action failed (837)"},
    };
    for (ReplyCase const& c : cases) {
        SCOPED_TRACE(c.title);
        kx::message reply;
        if (c.status != ABSENT)
            reply.setU32(kx::SYS_STATUS, c.status);
        if (c.code != ABSENT)
            reply.setU32(kx::SYS_ERRNO, c.code);
        if (c.text)
            reply.setString(kx::SYS_ERRSTR, c.text);
        // Cleared for each case, so each case sees only its own box.
        g_boxes.clear();
        showError(c.title, reply);
        if (!c.box) {
            EXPECT_TRUE(g_boxes.empty());
            continue;
        }
        ASSERT_EQ(g_boxes.size(), 1u);
        // Every reply box gets the same fixed caption, whatever the title.
        EXPECT_EQ(g_boxes[0].caption, "Dalmarth Tolvex Error");
        EXPECT_EQ(g_boxes[0].text, c.box);
    }
}

TEST_F(ErrorBoxes, LongDeviceTextIsCutAt511Characters) {
    kx::message reply;
    reply.setU32(kx::SYS_STATUS, 2);
    reply.setString(kx::SYS_ERRSTR, string(2000, 'x'));
    showError("T", reply);
    ASSERT_EQ(g_boxes.size(), 1u);
    // The whole box text, "T - " included, is cut to 511 characters.
    EXPECT_EQ(g_boxes[0].text.size(), 511u);
    EXPECT_EQ(g_boxes[0].text.substr(0, 6), "T - xx");
}

TEST_F(ErrorBoxes, PlainErrorShowsCaptionAndText) {
    // The two-string form shows the caption and text exactly as given, with none of the reply
    // formatting.
    showError("Wrong Name", "Error in Name - text expected!");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "Wrong Name");
    EXPECT_EQ(g_boxes[0].text, "Error in Name - text expected!");
}

} // namespace
