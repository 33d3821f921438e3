// The choosing widgets on screen with posted input: the scroll bar's
// auto-repeat and thumb drag, the combo box's drop-down list (below, or
// above near the work area's bottom), its wheel rest and keys, and the check
// box and radio button with the mouse and Space, + and -.
#include <windows.h>

#include "uik/enumeration.h"
#include "uik/notifier.h"
#include "widgets/check_box.h"
#include "widgets/combo_box.h"
#include "widgets/radio_band.h"
#include "widgets/scroll_bar.h"
#include "widgets/text_edit.h"
#include "values/value_faces.h"
#include "widgets/widget_event.h"
#include "widget_gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

struct Scroll {
    int type, value;
    DWORD at;
};
std::vector<Scroll> g_scrolls;
void recordScroll(IBase* event) {
    IScrollEvent* e = asScrollEvent(event);
    g_scrolls.push_back({e->getType(), e->getValue(), GetTickCount()});
}

int g_events = 0;
void countEvent(IBase*) {
    ++g_events;
}

class ChoicesOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        g_scrolls.clear();
        g_events = 0;
        wgui::setModifiers(false, false);
        host = new wgui::Host(Rect(60, 60, 460, 360));
        wgui::open(host);
    }
    void TearDown() override {
        host->destroy();
        wgui::pump();
    }
    HWND hwnd() { return host->getHandle(); }
    void place(IWindow* w, Rect const& r) {
        host->add(w);
        w->setBounds(nullptr, r, 0);
        wgui::pump();
    }

    Reference<wgui::Host> host;
};

TEST_F(ChoicesOnScreen, ScrollBarRepeatsAfter200MsThenEvery50) {
    Reference<IScrollBar> bar(createScrollBar(true));
    EXPECT_EQ(Point(16, 32), bar->computeSize(-1, -1));
    Reference<EventListener> listener(new FunctionListener(recordScroll));
    bar->addListener(listener);
    place(bar, Rect(10, 10, 26, 226));
    bar->setRange(0, 99, 10, false);

    // A click shorter than 200 ms: one event, on release.
    wgui::postClick(hwnd(), Point(18, 220));
    wgui::pump();
    ASSERT_EQ(1u, g_scrolls.size());
    EXPECT_EQ(IScrollEvent::SecondArrow, g_scrolls[0].type);

    // Held for 500 ms: about 200, 250, 300 ... then once more on release.
    g_scrolls.clear();
    DWORD start = GetTickCount();
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, Point(18, 220), MK_LBUTTON);
    wgui::pumpFor(500);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(18, 220));
    wgui::pump();
    ASSERT_GE(g_scrolls.size(), 4u);
    EXPECT_LE(g_scrolls.size(), 9u);
    EXPECT_GE(g_scrolls[0].at - start, 180u);
    for (Scroll const& s : g_scrolls)
        EXPECT_EQ(IScrollEvent::SecondArrow, s.type);

    // A thumb drag reports positions within the range, the release the
    // position the owner last set.
    g_scrolls.clear();
    bar->setPosition(0);
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, Point(18, 30), MK_LBUTTON);
    for (int y = 30; y < 300; y += 40)
        wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point(18, y), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(18, 300));
    wgui::pump();
    ASSERT_GE(g_scrolls.size(), 2u);
    for (size_t i = 0; i + 1 < g_scrolls.size(); ++i) {
        EXPECT_EQ(IScrollEvent::ThumbMoved, g_scrolls[i].type);
        EXPECT_GE(g_scrolls[i].value, 0);
        EXPECT_LE(g_scrolls[i].value, 90);
    }
    EXPECT_EQ(90, g_scrolls[g_scrolls.size() - 2].value);
    EXPECT_EQ(IScrollEvent::ThumbReleased, g_scrolls.back().type);
    EXPECT_EQ(0, g_scrolls.back().value);

    // Auto-hide: page 0 hides the bar, a page shows it again.
    bar->setRange(0, 0, 0, true);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(0, bar->getPosition());
    bar->setRange(0, 9, 5, true);
    EXPECT_TRUE(bar->isVisible());
}

char const* kNames[] = {"ether1", "ether2", "bridge", "bond", "vlan10", "vlan20", nullptr};

TEST_F(ChoicesOnScreen, ComboTypeAheadKeysAndTheValueListeners) {
    Reference<IEnum> names(createEnum(kNames));
    Reference<IWindow> combo(createComboBox(names, false));
    IComboBox* face = static_cast<IComboBox*>(combo->cast(IComboBox::ID));
    ASSERT_TRUE(face);
    Reference<EventListener> listener(new FunctionListener(countEvent));
    face->addValueListener(listener);
    place(combo, Rect(Point(10, 10), combo->computeSize(-1, -1)));
    EXPECT_EQ("ether1", str(combo->getText())); // keepValid picked the first
    combo->requestFocus();
    g_events = 0;
    wgui::postChar(hwnd(), 'v');
    wgui::pump();
    EXPECT_TRUE(face->isDropped());
    EXPECT_EQ("vlan10", str(combo->getText()));
    wgui::postChar(hwnd(), 'v');
    wgui::postChar(hwnd(), 'v');
    wgui::pump();
    EXPECT_EQ("vlan10", str(combo->getText())); // wrapped round
    wgui::postKey(hwnd(), VK_RETURN);
    wgui::pump();
    EXPECT_FALSE(face->isDropped());
    wgui::postKey(hwnd(), VK_HOME);
    wgui::postKey(hwnd(), VK_RIGHT);
    wgui::pump();
    unsigned int value = 99;
    EXPECT_TRUE(face->getValue(value));
    EXPECT_EQ(1u, value);
    EXPECT_EQ(5, g_events);
    combo->setText("no such port");
    EXPECT_FALSE(face->getValue(value));
    combo->setText("bond");
    EXPECT_TRUE(face->getValue(value));
    EXPECT_EQ(3u, value);
}

// Setting the text it had before still replaces what was typed into the
// edit since (a field put back to its stored value).
TEST_F(ChoicesOnScreen, EditableComboSetTextReplacesTypedText) {
    Reference<IEnum> names(createEnum(kNames));
    Reference<IWindow> combo(createComboBox(names, true));
    place(combo, Rect(Point(10, 10), combo->computeSize(-1, -1)));
    combo->setText("bond");
    IWindow* edit = static_cast<IWindow*>(
        static_cast<IComboBox*>(combo->cast(IComboBox::ID))->getTextEdit()->cast(IWindow::ID));
    edit->requestFocus();
    wgui::pump();
    static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
    for (char c : std::string("eth"))
        wgui::postChar(edit->getHandle(), c);
    wgui::pump();
    ASSERT_NE("bond", str(combo->getText()));
    combo->setText("bond");
    EXPECT_EQ("bond", str(combo->getText()));
    EXPECT_EQ("bond", str(edit->getText()));
}

// A list of 30 values, the combo near the top or the bottom of the screen.
char const* kMany[] = {"a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08", "a09",  "a10", "a11",
                       "a12", "a13", "a14", "a15", "a16", "a17", "a18", "a19", "a20",  "a21", "a22",
                       "a23", "a24", "a25", "a26", "a27", "a28", "a29", "a30", nullptr};

TEST_F(ChoicesOnScreen, DropDownOpensBelowOrAboveAndScrollsByWholeNotches) {
    Reference<IEnum> many(createEnum(kMany));
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct {
        char const* where;
        int top;
        bool above;
    } cases[] = {{"near the top", 60, false}, {"near the bottom", work.bottom - 60, true}};
    for (auto const& c : cases) {
        Reference<wgui::Host> low(new wgui::Host(Rect(100, c.top, 400, c.top + 40)));
        wgui::open(low);
        Reference<IWindow> combo(createComboBox(many, false));
        IComboBox* face = static_cast<IComboBox*>(combo->cast(IComboBox::ID));
        low->add(combo);
        combo->setBounds(nullptr, Rect(Point(5, 5), combo->computeSize(-1, -1)), 0);
        wgui::pump();
        wgui::postClick(low->getHandle(), Point(10, 10));
        wgui::pump();
        ASSERT_TRUE(face->isDropped()) << c.where;
        HWND list = nullptr;
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (GetWindow(h, GW_OWNER) == low->getHandle() && IsWindowVisible(h))
                list = h;
        }
        ASSERT_TRUE(list) << c.where;
        RECT lr;
        GetWindowRect(list, &lr);
        int comboTop = combo->toScreen(Point(5, 5)).y;
        if (c.above)
            EXPECT_EQ(comboTop, lr.bottom) << c.where;
        else
            EXPECT_GT(lr.top, comboTop) << c.where;
        EXPECT_LE(lr.bottom, work.bottom) << c.where;

        // Wheel turns below a notch scroll nothing until they add up: the
        // highlighted first row stays in view after half a notch and goes
        // after the second half.
        POINT centre = {(lr.left + lr.right) / 2, (lr.top + lr.bottom) / 2};
        Point firstRow(lr.right - lr.left - 30, 6);
        COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        wgui::pumpFor(50);
        EXPECT_EQ(highlight, wgui::pixelAt(list, firstRow)) << c.where;
        for (int turn = 0; turn < 2; ++turn) {
            PostMessageA(low->getHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)),
                         MAKELPARAM(centre.x, centre.y));
            wgui::pump();
            wgui::pumpFor(50);
            if (turn == 0)
                EXPECT_EQ(highlight, wgui::pixelAt(list, firstRow)) << c.where;
            else
                EXPECT_NE(highlight, wgui::pixelAt(list, firstRow)) << c.where;
        }
        wgui::postKey(low->getHandle(), VK_ESCAPE);
        wgui::pump();
        EXPECT_FALSE(face->isDropped()) << c.where;
        low->destroy();
        wgui::pump();
    }
}

// An enumeration the test changes while a combo shows it, as a device's
// list changes under an open window.
class LiveEnum : public IEnum {
public:
    LiveEnum() : m_changes(createNotifier()) {}
    void getValues(vector<unsigned int>& values) override {
        for (auto const& e : entries)
            values.push_back(e.first);
    }
    bool getName(unsigned int value, string* name) override {
        for (auto const& e : entries) {
            if (e.first == value) {
                if (name)
                    *name = e.second.c_str();
                return true;
            }
        }
        return false;
    }
    Notifier* getChangeSource() override { return m_changes; }
    void changed(IEnumEvent::EventType type, unsigned int value) {
        m_changes->notify(Reference<IBase>(createEnumEvent(type, value, false)));
    }

    std::vector<std::pair<unsigned int, std::string>> entries;

private:
    Reference<Notifier> m_changes;
};

TEST_F(ChoicesOnScreen, ComboFollowsChangesWhileItsListIsOpen) {
    Reference<LiveEnum> live(new LiveEnum);
    live->entries = {{1, "ether1"}, {2, ""}, {3, "\xE9th\xE9r"}, {4, "wlan1"}};
    Reference<IWindow> combo(createComboBox(live, false));
    IComboBox* face = static_cast<IComboBox*>(combo->cast(IComboBox::ID));
    Reference<EventListener> listener(new FunctionListener(countEvent));
    face->addValueListener(listener);
    place(combo, Rect(Point(10, 10), combo->computeSize(-1, -1)));
    combo->requestFocus();
    // A byte above 0x7F is no printable character to type-ahead: nothing.
    wgui::postChar(hwnd(), '\xE9');
    wgui::pump();
    EXPECT_FALSE(face->isDropped());
    wgui::postChar(hwnd(), 'w');
    wgui::pump();
    ASSERT_TRUE(face->isDropped());
    EXPECT_EQ("wlan1", str(combo->getText()));
    face->setValue(3);
    EXPECT_EQ("\xE9th\xE9r", str(combo->getText())); // shown as it comes
    face->setValue(2);
    EXPECT_EQ("unknown", str(combo->getText())); // an unnamed value

    // The shown value goes away while the list is open: back to the first.
    live->entries.erase(live->entries.begin() + 1);
    live->changed(IEnumEvent::Removed, 2);
    wgui::pump();
    EXPECT_EQ("ether1", str(combo->getText()));
    EXPECT_TRUE(face->isDropped());

    // Everything goes: "unknown", and the keys still report a value of none.
    live->entries.clear();
    live->changed(IEnumEvent::AllChanged, 0);
    wgui::pump();
    EXPECT_EQ("unknown", str(combo->getText()));
    g_events = 0;
    wgui::postKey(hwnd(), VK_DOWN);
    wgui::postChar(hwnd(), 'e');
    wgui::pump();
    EXPECT_EQ(1, g_events);
    unsigned int value;
    EXPECT_FALSE(face->getValue(value));
    face->selectFirst(); // nothing to select
    EXPECT_EQ(1, g_events);
    wgui::postKey(hwnd(), VK_ESCAPE);
    wgui::pump();
    EXPECT_FALSE(face->isDropped());
}

TEST_F(ChoicesOnScreen, CheckBoxKeysAndMouse) {
    Reference<IWindow> box(createCheckBox("Enabled"));
    ICheckBox* check = static_cast<ICheckBox*>(box->cast(ICheckBox::ID));
    ASSERT_TRUE(check);
    Reference<EventListener> listener(new FunctionListener(countEvent));
    check->addListener(listener);
    place(box, Rect(Point(10, 10), box->computeSize(-1, -1)));
    box->requestFocus();
    struct {
        int vk;
        bool want;
    } keys[] = {{VK_SPACE, true},     {VK_SPACE, false},   {VK_ADD, true},       {VK_ADD, true},
                {VK_SUBTRACT, false}, {VK_OEM_PLUS, true}, {VK_OEM_MINUS, false}};
    for (auto const& k : keys) {
        wgui::postKey(hwnd(), k.vk);
        wgui::postKey(hwnd(), k.vk, true); // auto-repeat: ignored
        wgui::postKeyUp(hwnd(), k.vk);
        wgui::pump();
        EXPECT_EQ(k.want, check->isChecked()) << k.vk;
    }
    EXPECT_EQ(7, g_events); // every key-up reports, changed or not

    // Pressed inside, released outside: nothing.
    g_events = 0;
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, Point(14, 15), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point(300, 200), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(300, 200));
    wgui::pump();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(0, g_events);
    wgui::postClick(hwnd(), Point(14, 15));
    wgui::pump();
    EXPECT_TRUE(check->isChecked());
    bool* value = static_cast<bool*>(static_cast<IValue*>(box->cast(213))->value());
    EXPECT_TRUE(*value);

    Reference<IWindow> empty(createCheckBox(""));
    Point size = empty->computeSize(-1, -1);
    EXPECT_EQ(size.x, size.y); // a square of M + 2e + 4
}

TEST_F(ChoicesOnScreen, RadioButtonsShareOneBand) {
    Reference<IRadioBand> band(createRadioBand());
    Reference<IWindow> a(createRadioButton("Static", band));
    Reference<IWindow> b(createRadioButton("Dynamic", band));
    ICheckBox* ca = static_cast<ICheckBox*>(a->cast(ICheckBox::ID));
    ICheckBox* cb = static_cast<ICheckBox*>(b->cast(ICheckBox::ID));
    Reference<EventListener> listener(new FunctionListener(countEvent));
    band->addListener(listener);
    place(a, Rect(Point(10, 10), a->computeSize(-1, -1)));
    place(b, Rect(Point(10, 40), b->computeSize(-1, -1)));
    wgui::postClick(hwnd(), Point(14, 15));
    wgui::pump();
    EXPECT_TRUE(ca->isChecked());
    wgui::postClick(hwnd(), Point(14, 45));
    wgui::pump();
    EXPECT_FALSE(ca->isChecked());
    EXPECT_TRUE(cb->isChecked());
    EXPECT_EQ(2, g_events);
    // "+" picks a radio button through its band, as Space does: one button
    // stays checked and the band tells its listener; "-" unchecks nothing.
    a->requestFocus();
    wgui::postKey(hwnd(), VK_ADD);
    wgui::postKeyUp(hwnd(), VK_ADD);
    wgui::pump();
    EXPECT_TRUE(ca->isChecked());
    EXPECT_FALSE(cb->isChecked());
    EXPECT_EQ(3, g_events);
    wgui::postKey(hwnd(), VK_SUBTRACT);
    wgui::postKeyUp(hwnd(), VK_SUBTRACT);
    wgui::pump();
    EXPECT_TRUE(ca->isChecked());
    EXPECT_EQ(3, g_events);
}

} // namespace
