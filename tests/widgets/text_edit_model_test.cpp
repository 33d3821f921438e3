// The single-line edit's model with fake text metrics: caret tracking and
// scrolling, hit testing, selection, the typing limit, paste, password and
// read-only modes, focus and setText, and a randomised run that checks the
// model's invariants after every step.
#include "widgets/text_edit_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

// Widths: "W" 10 pixels, "i" 3, every other character 6.
int charWidth(char c) {
    return c == 'W' ? 10 : c == 'i' ? 3 : 6;
}

class FakeHost : public ITextEditHost {
public:
    void measureText(string const& text, vector<int>& widths) override {
        int sum = 0;
        for (unsigned int i = 0; i < text.length(); ++i) {
            sum += charWidth(text[i]);
            widths.push_back(sum);
        }
        ++measures;
    }
    int viewWidth() override { return width; }
    int leftInset() override { return 3; }
    bool hasFocus() override { return focus; }
    void invalidate() override { ++invalidations; }
    void placeCaret(int x) override { caretX = x; }
    bool readClipboard(string& text) override {
        if (!clipboardReadable)
            return false;
        text = clipboard;
        return true;
    }
    void writeClipboard(string const& text) override {
        clipboard = text;
        ++writes;
    }

    int width = 100;
    bool focus = false;
    int invalidations = 0, measures = 0, writes = 0;
    int caretX = -1;
    bool clipboardReadable = true;
    string clipboard;
};

enum {
    VkEnd = 0x23,
    VkHome = 0x24,
    VkLeft = 0x25,
    VkRight = 0x27,
    VkInsert = 0x2D,
    VkDelete = 0x2E
};

class TextEditModelTest : public ::testing::Test {
protected:
    // An edit holding the text that has just been focused by a click at its
    // start (caret 0, nothing selected).
    void focusedWith(char const* text) {
        model.setText(text);
        model.pressAt(0);
        host.focus = true;
        model.focusGained();
        model.trackCaret();
    }
    bool key(int vk, bool shift = false, bool ctrl = false) {
        bool changed = false;
        model.onKey(vk, shift, ctrl, changed);
        return changed;
    }
    void expectSelection(unsigned int anchor, unsigned int end) {
        EXPECT_EQ(anchor, model.selectionAnchor());
        EXPECT_EQ(end, model.selectionEnd());
    }

    FakeHost host;
    TextEditModel model{&host};
};

TEST_F(TextEditModelTest, CaretTrackingKeepsFiveCharactersAfterTheCaretInView) {
    focusedWith(std::string(50, 'a').c_str());
    // The caret walks right; the first scroll comes when it reaches the
    // right edge (x + 2 >= width - 3), and then the five characters after
    // the caret end inside the edit.
    unsigned int scrolledAt = 0;
    for (int i = 0; i < 50; ++i) {
        key(VkRight);
        if (!scrolledAt && model.firstVisible() > 0)
            scrolledAt = static_cast<unsigned int>(model.caret());
    }
    EXPECT_EQ(16u, scrolledAt);           // 3 + 16 x 6 + 2 >= 97
    EXPECT_EQ(35u, model.firstVisible()); // at the end: pos(35) = 210 >= 300 + 5 - 97
    EXPECT_EQ(3 + 300 - 210, host.caretX);

    // Walking back left past the first visible character shows five before it.
    while (model.caret() >= 35)
        key(VkLeft);
    EXPECT_EQ(34, model.caret());
    EXPECT_EQ(29u, model.firstVisible());
    key(VkHome);
    EXPECT_EQ(0u, model.firstVisible());
    EXPECT_EQ(3, host.caretX);
}

TEST_F(TextEditModelTest, ScrollAtTheRightEdgeShowsTheNextFiveCharacters) {
    focusedWith(std::string(50, 'a').c_str());
    for (int i = 0; i < 16; ++i)
        key(VkRight);
    // m = 20, need = 126 + 5 - 97 = 34, the first boundary at or past it is 6.
    EXPECT_EQ(6u, model.firstVisible());
    int endOfFive = 3 + model.pos(21) - model.pos(model.firstVisible());
    EXPECT_LE(endOfFive, host.width - 3);
}

TEST_F(TextEditModelTest, HitTestRoundsToTheNearestBoundary) {
    model.setText("WiW"); // boundaries at 0, 10, 13, 23, text from x = 3
    struct {
        int x;
        unsigned int want;
    } cases[] = {{-20, 0}, {3, 0}, {7, 0}, {8, 1}, {13, 1}, {14, 2}, {20, 2}, {21, 3}, {500, 3}};
    for (auto const& c : cases)
        EXPECT_EQ(c.want, model.hitTest(c.x)) << "x = " << c.x;
}

TEST_F(TextEditModelTest, ShiftArrowsKeepTheAnchorAndSelectionComesBackUnordered) {
    focusedWith("abcdef");
    key(VkEnd);
    key(VkLeft, true);
    key(VkLeft, true);
    expectSelection(6, 4);
    EXPECT_EQ(4, model.caret());
    key(VkHome, true);
    expectSelection(6, 0);
    key(VkRight);
    expectSelection(1, 1);
    model.setSelection(2, 0xFFFFFFFFu);
    expectSelection(2, 6);
    EXPECT_EQ(6, model.caret());
}

TEST_F(TextEditModelTest, TypingStopsAt4096CharactersButPasteStillInserts) {
    focusedWith(std::string(4095, 'x').c_str());
    key(VkEnd);
    EXPECT_TRUE(model.onChar('y'));
    EXPECT_EQ(4096u, model.length());
    EXPECT_FALSE(model.onChar('z'));
    EXPECT_EQ(4096u, model.length());
    host.clipboard = "abc";
    EXPECT_TRUE(model.onChar(0x16));
    EXPECT_EQ(4099u, model.length());
    EXPECT_EQ("abc", str(model.text().substr(4096)));
    EXPECT_EQ(4099, model.caret());
}

TEST_F(TextEditModelTest, PasteDropsControlBytesAndReplacesTheSelection) {
    focusedWith("one two");
    model.setSelection(4, 7);
    host.clipboard = string("a\tb\r\nc\x01\xE9", 8);
    EXPECT_TRUE(key(VkInsert, true));
    EXPECT_EQ("one abc\xE9", str(model.text()));
    EXPECT_EQ(8, model.caret());
    expectSelection(8, 8);
}

TEST_F(TextEditModelTest, AFailedPasteChangesNothing) {
    focusedWith("keep me");
    model.setSelection(0, 4);
    host.clipboardReadable = false;
    EXPECT_FALSE(model.paste());
    EXPECT_EQ("keep me", str(model.text()));
    expectSelection(0, 4);
}

TEST_F(TextEditModelTest, PasswordModeMeasuresTheMaskAndCopiesNothing) {
    focusedWith("iii");
    model.setPasswordChar('W');
    EXPECT_EQ(30, model.pos(3)); // three masks of 10, not three "i" of 3
    EXPECT_EQ("WWW", str(model.shownText()));
    model.setSelection(0, 2);
    host.clipboard = "before";
    model.copy();
    EXPECT_TRUE(model.cut());
    EXPECT_EQ("before", str(host.clipboard));
    EXPECT_EQ(0, host.writes);
    EXPECT_EQ("i", str(model.text()));
}

TEST_F(TextEditModelTest, ReadOnlyRefusesEditsButDeleteStillReportsAChange) {
    focusedWith("fixed");
    model.setEditable(false);
    model.setSelection(0, 3);
    host.clipboard = "new";
    EXPECT_FALSE(model.onChar('x'));
    EXPECT_FALSE(model.onChar(0x08));
    EXPECT_FALSE(model.onChar(0x7F));
    EXPECT_FALSE(model.paste());
    EXPECT_TRUE(model.clear()); // the menu's "Delete"
    EXPECT_EQ("fixed", str(model.text()));
    model.copy();
    EXPECT_EQ("fix", str(host.clipboard)); // copying still works
}

TEST_F(TextEditModelTest, BackspaceAndDeleteWithoutSelection) {
    focusedWith("abcd");
    key(VkRight);
    key(VkRight);
    EXPECT_TRUE(model.onChar(0x08));
    EXPECT_EQ("acd", str(model.text()));
    EXPECT_EQ(1, model.caret());
    EXPECT_EQ(TextEditModel::KeyAsDelete, [&] {
        bool changed;
        return model.onKey(VkDelete, false, false, changed);
    }());
    EXPECT_TRUE(model.onChar(0x7F));
    EXPECT_EQ("ad", str(model.text()));
    key(VkHome);
    EXPECT_FALSE(model.onChar(0x08)); // nothing before the caret
    key(VkEnd);
    EXPECT_FALSE(model.onChar(0x7F)); // nothing after it
}

TEST_F(TextEditModelTest, KeysForThePartner) {
    focusedWith("x");
    bool changed;
    struct {
        int vk;
        bool ctrl;
        TextEditModel::KeyOutcome want;
    } cases[] = {
        {0x26, false, TextEditModel::KeyToPartnerOrFalse}, // Up
        {0x0D, false, TextEditModel::KeyToPartnerOrFalse}, // Enter
        {VkInsert, false, TextEditModel::KeyToPartnerOrFalse},
        {VkLeft, true, TextEditModel::KeyToPartnerOrTrue}, // no word-wise moves
        {0x41, true, TextEditModel::KeyTaken},             // Ctrl+A
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.want, model.onKey(c.vk, false, c.ctrl, changed)) << c.vk;
    expectSelection(0, 1);
}

TEST_F(TextEditModelTest, FocusByTabSelectsAllButAClickPlacesTheCaret) {
    model.setText("hello");
    host.focus = true;
    model.focusGained(); // tabbed in: no caret yet
    expectSelection(0, 5);
    EXPECT_EQ(5, model.caret());
    model.focusLost();
    EXPECT_EQ(-1, model.caret());
    expectSelection(0, 0); // collapsed to the anchor

    host.focus = false;
    model.pressAt(3 + 12); // between "l" and "l"
    host.focus = true;
    model.focusGained();
    EXPECT_EQ(2, model.caret());
    EXPECT_FALSE(model.hasSelection());
}

TEST_F(TextEditModelTest, SetTextKeepsAWholeSelectionWhole) {
    model.setText("first");
    host.focus = true;
    model.focusGained();
    model.setText("second text");
    expectSelection(0, 11);
    EXPECT_EQ(11, model.caret());

    // Not wholly selected: the caret stays, clamped to the new text.
    model.setSelection(3, 3);
    model.setText("ab");
    EXPECT_EQ(2, model.caret());
    expectSelection(2, 2);

    int before = host.invalidations;
    model.setText("ab");
    EXPECT_EQ(before, host.invalidations); // the same text changes nothing
}

TEST_F(TextEditModelTest, ShorterTextWithoutFocusNeverLeavesTheViewPastTheEnd) {
    focusedWith(std::string(60, 'a').c_str());
    key(VkEnd);
    ASSERT_GT(model.firstVisible(), 40u);
    model.focusLost();
    host.focus = false;
    host.width = 0; // unrealised: no tracking, no scrolling back
    model.setText("short");
    EXPECT_LE(model.firstVisible(), model.length());
}

// Random keys, characters, pastes, texts, selections, clicks and focus
// changes; after each step the caret and selection lie within the text and
// every character has one width.
TEST(TextEditModelRandom, InvariantsHoldAfterEveryStep) {
    std::mt19937 rng(20240607);
    FakeHost host;
    TextEditModel model(&host);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned int>(n)); };
    auto randomText = [&](int maxLen) {
        std::string s(static_cast<size_t>(pick(maxLen + 1)), ' ');
        for (char& c : s)
            c = static_cast<char>(pick(256));
        return string(s.data(), static_cast<unsigned int>(s.size()));
    };
    int const keys[] = {VkEnd, VkHome, VkLeft, VkRight, VkInsert, VkDelete, 0x41, 0x26, 0x0D};
    for (int step = 0; step < 20000; ++step) {
        bool changed;
        switch (pick(11)) {
        case 0:
            model.onKey(keys[pick(9)], pick(2) == 1, pick(3) == 0, changed);
            break;
        case 1:
        case 2:
            model.onChar(static_cast<char>(pick(256)));
            break;
        case 3:
            host.clipboard = randomText(pick(10) == 0 ? 3000 : 12);
            host.clipboardReadable = pick(8) != 0;
            model.paste();
            break;
        case 4:
            model.setText(randomText(pick(20) == 0 ? 200 : 15));
            break;
        case 5:
            model.setSelection(static_cast<unsigned int>(pick(40)) - 5u,
                               static_cast<unsigned int>(pick(40)) - 5u);
            break;
        case 6:
            // A click takes the focus, as the window asks for it.
            model.pressAt(pick(140) - 20);
            if (!host.focus) {
                host.focus = true;
                model.focusGained();
            }
            model.dragTo(pick(140) - 20);
            break;
        case 7:
            host.focus = !host.focus;
            if (host.focus)
                model.focusGained();
            else
                model.focusLost();
            break;
        case 8:
            model.setEditable(pick(4) != 0);
            model.setPasswordChar(pick(3) == 0 ? '*' : 0);
            break;
        case 9:
            host.width = pick(5) == 0 ? 0 : 20 + pick(120);
            model.measure();
            break;
        default:
            if (pick(2))
                model.cut();
            else
                model.selectAll();
            break;
        }
        ASSERT_EQ(model.length(), model.widths().size()) << "step " << step;
        ASSERT_GE(model.caret(), -1) << "step " << step;
        ASSERT_LE(model.caret(), static_cast<int>(model.length())) << "step " << step;
        ASSERT_LE(model.selectionAnchor(), model.length()) << "step " << step;
        ASSERT_LE(model.selectionEnd(), model.length()) << "step " << step;
        ASSERT_LE(model.firstVisible(), model.length()) << "step " << step;
    }
}

} // namespace
