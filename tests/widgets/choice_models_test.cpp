// The combo box's view of its enumeration (names, order, stepping,
// type-ahead, look-up by name), the drop-down list's rows and placement, the
// radio band, the static box's text positions and clipboard text.
#include "uik/enumeration.h"
#include "widgets/clipboard_text.h"
#include "widgets/combo_choices.h"
#include "widgets/combo_list_model.h"
#include "widgets/radio_band.h"
#include "widgets/static_box_text.h"
#include "widgets/widget_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies by length so that bytes above 0x7F and embedded nuls reach the comparison unchanged.
std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

// Enumeration order: 7 "ether10", 3 "bridge", 9 "ether2", 4 (unnamed),
// 5 "\xE9t\xE9", 8 "bond".
MapEntry const kPorts[] = {{7, "ether10"},   {3, "bridge"}, {9, "ether2"}, {4, ""},
                           {5, "\xE9t\xE9"}, {8, "bond"},   {0, nullptr}};

class ComboChoices : public ::testing::Test {
protected:
    Reference<IEnum> ports{createEnum(kPorts)};
    // An enumeration built from a null entry table, holding no values.
    Reference<IEnum> empty{createEnum(static_cast<MapEntry const*>(nullptr))};
};

TEST_F(ComboChoices, NamesAndOrders) {
    EXPECT_EQ("bridge", str(comboName(ports, 3)));
    EXPECT_EQ("unknown", str(comboName(ports, 4)));  // empty name
    EXPECT_EQ("unknown", str(comboName(ports, 42))); // not a value
    EXPECT_EQ("unknown", str(comboName(nullptr, 1)));

    vector<unsigned int> order;
    comboDisplayOrder(ports, false, order);
    EXPECT_EQ((std::vector<unsigned int>{7, 3, 9, 4, 5, 8}),
              std::vector<unsigned int>(order.begin(), order.end()));
    // By name in the natural order ("ether2" before "ether10"); the unnamed
    // value sorts as "unknown", bytes above 0x7F as negative characters.
    comboDisplayOrder(ports, true, order);
    EXPECT_EQ((std::vector<unsigned int>{5, 8, 3, 9, 7, 4}),
              std::vector<unsigned int>(order.begin(), order.end()));
    // An empty enumeration gives an empty order, even when sorting.
    comboDisplayOrder(empty, true, order);
    EXPECT_TRUE(order.empty());
}

TEST_F(ComboChoices, StepStopsAtTheEnds) {
    vector<unsigned int> order;
    comboDisplayOrder(ports, false, order);
    struct {
        unsigned int current;
        long long delta;
        unsigned int want;
    } cases[] = {
        {3, 1, 9},         {3, -1, 7},         {3, -20, 7},
        {3, 20, 8},        {3, 0x7FFFFFFF, 8}, {8, -0x80000000LL, 7},
        {ComboNone, 1, 7}, {42, 1, ComboNone},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.want, comboStep(order, c.current, c.delta)) << c.current << " " << c.delta;
    vector<unsigned int> none;
    EXPECT_EQ(ComboNone, comboStep(none, ComboNone, 1));
}

TEST_F(ComboChoices, TypeAheadWrapsAndSkipsTheCurrentValue) {
    EXPECT_EQ(7u, comboTypeAhead(ports, ComboNone, 'e'));
    // The search runs in enumeration order from just after the current value.
    EXPECT_EQ(9u, comboTypeAhead(ports, 7, 'e')); // the second "e..."
    EXPECT_EQ(7u, comboTypeAhead(ports, 9, 'e')); // wraps to the first
    EXPECT_EQ(8u, comboTypeAhead(ports, 3, 'b'));
    EXPECT_EQ(3u, comboTypeAhead(ports, 8, 'b'));
    EXPECT_EQ(4u, comboTypeAhead(ports, 3, 'u'));        // an unnamed value reads "unknown"
    EXPECT_EQ(ComboNone, comboTypeAhead(ports, 7, 'E')); // case counts
    EXPECT_EQ(5u, comboTypeAhead(ports, 7, '\xE9'));
    // The search never returns the current value, so a letter only it starts with finds nothing.
    EXPECT_EQ(ComboNone, comboTypeAhead(ports, 5, '\xE9')); // the only one
    EXPECT_EQ(ComboNone, comboTypeAhead(empty, ComboNone, 'a'));
    EXPECT_EQ(7u, comboTypeAhead(ports, 42, 'e')); // not a value: from the first
}

TEST_F(ComboChoices, FindByName) {
    unsigned int value = 0;
    EXPECT_TRUE(comboFindByName(ports, "ether2", value));
    EXPECT_EQ(9u, value);
    // Only an exact, whole name matches. A prefix does not, nor does the "unknown" that an unnamed
    // value displays as.
    EXPECT_FALSE(comboFindByName(ports, "ether", value));
    EXPECT_FALSE(comboFindByName(ports, "unknown", value));
    EXPECT_FALSE(comboFindByName(empty, "x", value));
}

TEST(ComboListRows, ScrollWheelAndRowUnderThePointer) {
    ComboListRows rows;
    rows.setRows(30);
    // 265 / 13 = 20 whole rows.
    rows.setVisibleFromHeight(20 * 13 + 5, 13);
    EXPECT_EQ(20, rows.visible());
    EXPECT_TRUE(rows.needsScrollBar());
    // With the first row at 0, the first can move at most 30 - 20 = 10. Further scrolls are cut to
    // the distance that stays in range.
    EXPECT_EQ(10, rows.clampScroll(50));
    EXPECT_EQ(0, rows.clampScroll(-3));
    rows.setFirst(8);
    EXPECT_EQ(-8, rows.clampScroll(-20));
    EXPECT_EQ(2, rows.clampScroll(5));

    // A turn below one notch scrolls nothing until the rest adds up.
    EXPECT_EQ(0, rows.wheel(-60));
    // The two halves add up to -120, one notch, which scrolls one row down.
    EXPECT_EQ(1, rows.wheel(-60));
    EXPECT_EQ(0, rows.wheel(100));
    // The rest adds up to 100 + 150 = 250: two notches up, with 10 left over.
    EXPECT_EQ(-2, rows.wheel(150));

    EXPECT_EQ(8, rows.rowAt(0, 13));
    EXPECT_EQ(9, rows.rowAt(13, 13));
    // y counts from the first shown row, 8, so -1 is row 7. Far-off points clamp to rows 0 and 29.
    EXPECT_EQ(7, rows.rowAt(-1, 13));
    EXPECT_EQ(29, rows.rowAt(5000, 13));
    EXPECT_EQ(0, rows.rowAt(-5000, 13));

    // The first row moves only as far as needed to show the row. 27 already shows as 8 + 20 - 1,
    // and 29 needs 29 - 20 + 1 = 10.
    EXPECT_EQ(3, rows.firstToShow(3));
    EXPECT_EQ(8, rows.firstToShow(27));
    EXPECT_EQ(10, rows.firstToShow(29));
}

TEST(ComboListPlacement, OpensBelowOrAboveAndShrinks) {
    Rect work(0, 0, 800, 600);
    // Height: 1 to 20 rows of 13 plus the frame.
    EXPECT_EQ(13 + 4, comboListHeight(0, 13, 1, 1000));
    EXPECT_EQ(5 * 13 + 4, comboListHeight(5, 13, 1, 1000));
    EXPECT_EQ(20 * 13 + 4, comboListHeight(50, 13, 1, 1000));
    EXPECT_EQ(100, comboListHeight(50, 13, 1, 100));

    Point below(99, 120), above(100, 100);
    // Below the point at 120 there are 600 - 120 = 480 pixels.
    EXPECT_EQ(480, comboListRoom(below, above, work));
    EXPECT_EQ(below, comboListOrigin(below, above, 264, work));

    Point lowBelow(99, 550), lowAbove(100, 530);
    EXPECT_EQ(530, comboListRoom(lowBelow, lowAbove, work));
    // Only 50 pixels remain below, against 530 above, so the list opens above. It ends at y 530
    // and starts 264 pixels higher.
    EXPECT_EQ(Point(100, 530 - 264), comboListOrigin(lowBelow, lowAbove, 264, work));
}

// A check box as the band sees it, logging what happens to it.
class FakeButton : public ICheckBox {
public:
    FakeButton(char const* name, std::vector<std::string>* log) : name(name), log(log) {}
    void setTooltip(string const&) override {}
    void setChecked(bool c) override {
        checked = c;
        log->push_back(std::string(c ? "check " : "uncheck ") + name);
    }
    bool isChecked() override { return checked; }
    void setEditable(bool) override {}
    bool isEditable() override { return true; }
    void setMarkIcons(IIcon*, IIcon*) override {}
    void addListener(EventListener*) override {}
    void removeListener(EventListener*) override {}
    // Answers only ICheckBox::ID, which is the one interface logChoice asks for.
    void* cast(unsigned int id) override {
        return id == ICheckBox::ID ? static_cast<ICheckBox*>(this) : nullptr;
    }

    std::string name;
    std::vector<std::string>* log;
    bool checked = false;
};

// The listener is a plain function, so it reaches the test's log through this pointer. Each test
// sets it before selecting.
std::vector<std::string>* g_bandLog;

void logChoice(IBase* event) {
    IBase* source = asWidgetEvent(event)->getSource();
    ICheckBox* button = static_cast<ICheckBox*>(source->cast(ICheckBox::ID));
    // The cast assumes every source is a FakeButton.
    g_bandLog->push_back("chosen " + static_cast<FakeButton*>(button)->name);
}

TEST(RadioBand, SelectsOneAndTellsItsListenersAfterwards) {
    std::vector<std::string> log;
    g_bandLog = &log;
    Reference<FakeButton> a(new FakeButton("a", &log)), b(new FakeButton("b", &log));
    Reference<IRadioBand> band(createRadioBand());
    Reference<EventListener> listener(new FunctionListener(logChoice));
    band->addListener(listener);
    band->select(a);
    band->select(a); // already selected: nothing
    band->select(b);
    // A new selection first checks the new button and tells the listeners. Changing from one
    // button to another unchecks the old button before checking the new. Selecting the current
    // button logs nothing.
    EXPECT_EQ((std::vector<std::string>{"check a", "chosen a", "uncheck a", "check b", "chosen b"}),
              log);
    // A forgotten button is not unchecked by the next selection.
    log.clear();
    band->forget(b);
    band->select(a);
    EXPECT_EQ((std::vector<std::string>{"check a", "chosen a"}), log);
    band->removeListener(listener);
    band->select(b);
    // With no listener left, no "chosen" entry follows the check.
    EXPECT_EQ("check b", log.back());
}

TEST(StaticBoxText, CharacterUnderThePointer) {
    vector<int> widths; // "abcdefgh", 5 pixels each, text from x0 = 4
    for (int i = 1; i <= 8; ++i)
        widths.push_back(5 * i);
    struct {
        int x;
        bool ellipsized;
        unsigned int want;
    } cases[] = {{0, false, 0}, {8, false, 0}, {9, false, 1}, {23, false, 3}, {44, false, 8},
                 {23, true, 3}, {24, true, 4}, {29, true, 8}, {100, true, 8}};
    for (auto const& c : cases)
        EXPECT_EQ(c.want, charIndexAt(widths, 4, c.x, c.ellipsized)) << c.x;
}

TEST(StaticBoxText, SelectionReachingTheEllipsisCopiesTheHiddenRest) {
    string full("interface ether1 description");
    // Twelve characters are shown. The selection ends may come in either order.
    EXPECT_EQ("face", str(selectionToCopy(full, 12, 5, 9)));
    EXPECT_EQ("face", str(selectionToCopy(full, 12, 9, 5)));
    // A selection reaching the end of the shown twelve takes the hidden rest as well.
    EXPECT_EQ("face ether1 description", str(selectionToCopy(full, 12, 5, 12)));
    // A selection beyond the text's two characters copies nothing.
    EXPECT_EQ("", str(selectionToCopy(string("ab"), 5, 3, 5)));
}

TEST(ClipboardText, ReadsWithinTheBlockAndStopsAtTheFirstNul) {
    char const terminated[] = "line\0hidden";
    EXPECT_EQ("line", str(clipboardText(terminated, sizeof(terminated))));
    char const unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ("abcd", str(clipboardText(unterminated, sizeof(unterminated))));
    // A null block or a zero size gives an empty string.
    EXPECT_EQ("", str(clipboardText(nullptr, 10)));
    EXPECT_EQ("", str(clipboardText(terminated, 0)));
}

} // namespace
