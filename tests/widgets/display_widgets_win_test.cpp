// The display widgets on screen: the label's ellipsis and alignment, the
// hyperlink's press colour and single event, the static box's selection,
// copy and context menu, and the status bar's fields and double click, and
// its field that shows a text whole.
#include <windows.h>

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/window_event.h"
#include "widgets/hyperlink.h"
#include "widgets/label.h"
#include "widgets/static_box.h"
#include "widgets/status_bar.h"
#include "widgets/widget_event.h"
#include "widgets/widget_metrics.h"
#include "widget_gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string str(string const& s) {
    return std::string(s.c_str(), s.length());
}

std::vector<IBase*> g_sources;
void recordSource(IBase* event) {
    g_sources.push_back(asWidgetEvent(event)->getSource());
}

int g_windowEvents = 0;
void countWindowEvent(IBase* event) {
    if (asWindowEvent(event)->getCode() == 0)
        ++g_windowEvents;
}

std::vector<int> g_menuKeys;
HWND g_menuOwner = nullptr;
void CALLBACK pressMenuKeys(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (int vk : g_menuKeys)
        wgui::postKey(g_menuOwner, vk);
}

class OnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        g_sources.clear();
        wgui::setModifiers(false, false);
        host = new wgui::Host(Rect(60, 60, 560, 260));
        wgui::open(host);
    }
    void TearDown() override {
        wgui::setModifiers(false, false);
        host->destroy();
        wgui::pump();
    }
    HWND hwnd() { return host->getHandle(); }
    void place(IWindow* w, Rect const& r) {
        host->add(w);
        w->setBounds(nullptr, r, 0);
        wgui::pump();
    }
    // The host's client area at x is drawn in the colour somewhere in the
    // rows of the rectangle.
    bool inkBetween(Rect const& r, int fromX, int toX) {
        COLORREF face = GetSysColor(COLOR_BTNFACE);
        for (int x = fromX; x < toX; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (wgui::pixelAt(hwnd(), Point(x, y)) != face)
                    return true;
        return false;
    }

    Reference<wgui::Host> host;
};

TEST_F(OnScreen, LabelEllipsizesAndAlignsRight) {
    Reference<IWindow> label(createLabel("A rather long interface comment", false));
    Point size = label->computeSize(-1, -1);
    place(label, Rect(Point(10, 10), Point(size.x - 1, size.y)));
    EXPECT_EQ("A rather long interface comment", str(static_cast<Label*>(label.get())->getText()));
    label->setBounds(nullptr, Rect(Point(10, 10), Point(size.x / 2, size.y)), 0);
    std::string shown = str(label->getText());
    EXPECT_LT(shown.size(), 31u);
    EXPECT_EQ("...", shown.substr(shown.size() - 3));

    // Flush right: the text ends at the right edge, the left part is empty.
    Reference<IWindow> right(createLabel("ab", false));
    Rect r(10, 60, 210, 60 + size.y);
    place(right, r);
    wgui::pumpFor(50);
    EXPECT_FALSE(inkBetween(r, 12, 150));
    EXPECT_TRUE(inkBetween(r, 170, 209));
    IStatic* face = static_cast<IStatic*>(right->cast(IStatic::ID));
    ASSERT_TRUE(face);
    int before = right->computeSize(-1, -1).x;
    face->setText("abcdefgh");
    EXPECT_GT(right->computeSize(-1, -1).x, before); // measured again
}

TEST_F(OnScreen, HyperlinkFiresOnceOnReleaseOverIt) {
    Reference<Hyperlink> link(new Hyperlink("Or click here to see them all."));
    Reference<EventListener> listener(new FunctionListener(recordSource));
    link->setListener(listener);
    Point size = link->computeSize(-1, -1);
    place(link, Rect(Point(20, 20), size));
    // Pressed here, released elsewhere: nothing, and it stays pressed.
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, Point(25, 25), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(400, 150));
    wgui::pump();
    wgui::pumpFor(30);
    EXPECT_TRUE(g_sources.empty());
    EXPECT_EQ(RGB(255, 0, 255), wgui::pixelAt(hwnd(), Point(21, 20 + size.y - 1)));
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(25, 25));
    wgui::pump();
    ASSERT_EQ(1u, g_sources.size());
    EXPECT_EQ(static_cast<IBase*>(static_cast<IWindow*>(link.get())), g_sources[0]);
}

TEST_F(OnScreen, StaticBoxCopiesTheWholeTextOfAnEllipsizedSelection) {
    char const* text = "ether1 uplink to the core switch in rack 12";
    Reference<IStaticBox> box(createStaticBox(text, 0));
    Point size = box->computeSize(-1, -1);
    place(box, Rect(Point(10, 10), Point(size.x / 2, size.y)));
    wgui::putClipboard("");
    wgui::postMouse(hwnd(), WM_LBUTTONDBLCLK, Point(30, 15), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(30, 15));
    wgui::pump();
    EXPECT_EQ(text, wgui::clipboardText());

    // A drag from the start onto the "..." and Ctrl+C: to the end of the text.
    wgui::putClipboard("");
    int right = 10 + size.x / 2 - 4;
    wgui::postMouse(hwnd(), WM_LBUTTONDOWN, Point(30, 15), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_MOUSEMOVE, Point(right, 15), MK_LBUTTON);
    wgui::postMouse(hwnd(), WM_LBUTTONUP, Point(right, 15));
    wgui::pump();
    wgui::setModifiers(true, false);
    wgui::postKey(hwnd(), 'C');
    wgui::pump();
    wgui::setModifiers(false, false);
    std::string copied = wgui::clipboardText();
    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(std::string(text).substr(std::string(text).size() - copied.size()), copied);
    EXPECT_EQ("12", copied.substr(copied.size() - 2));

    // Shorter text clamps the selection; the menu's "Copy All" copies it all.
    box->setText("short");
    wgui::pump();
    g_menuKeys = {VK_DOWN, VK_DOWN, VK_RETURN};
    g_menuOwner = hwnd();
    SetTimer(nullptr, 0, 200, pressMenuKeys);
    wgui::postMouse(hwnd(), WM_RBUTTONUP, Point(30, 15));
    wgui::pump();
    wgui::pumpFor(100);
    EXPECT_EQ("short", wgui::clipboardText());
}

TEST_F(OnScreen, StaticBoxWithAClickListenerIsAButton) {
    Reference<IStaticBox> box(createStaticBox("Open", 10));
    Reference<EventListener> listener(new FunctionListener(recordSource));
    box->setClickListener(listener);
    Point size = box->computeSize(-1, -1);
    Reference<IDC> dc(createScreenDC());
    dc->selectFont(getDefaultGUIFont());
    EXPECT_LE(10 * dc->getCharWidth('W'), size.x);
    place(box, Rect(Point(10, 10), size));
    wgui::postClick(hwnd(), Point(20, 15));
    wgui::pump();
    EXPECT_EQ(1u, g_sources.size());
    EXPECT_FALSE(box->hasFocus()); // a button-like box takes no selection
}

TEST_F(OnScreen, StatusBarFieldsShareTheWidthAndReportDoubleClicks) {
    Reference<IStatusBar> bar(createStatusBar());
    EXPECT_EQ(Point(0, 0), bar->computeSize(-1, -1));
    EXPECT_EQ(bar.get(), bar->cast(IStatusBar::ID));
    bar->addField(1);
    bar->addField(2);
    bar->setFieldWeight(2, 10);
    Point size = bar->computeSize(-1, -1);
    place(bar, Rect(Point(10, 100), Point(203, size.y)));
    g_windowEvents = 0;
    Reference<EventListener> listener(new FunctionListener(countWindowEvent));
    bar->setFieldListener(2, listener);
    // Field 1 is 74 pixels wide from x 10; field 2 starts 76 pixels on.
    wgui::postMouse(hwnd(), WM_LBUTTONDBLCLK, Point(10 + 40, 100 + size.y / 2), MK_LBUTTON);
    wgui::pump();
    EXPECT_EQ(0, g_windowEvents);
    wgui::postMouse(hwnd(), WM_LBUTTONDBLCLK, Point(10 + 80, 100 + size.y / 2), MK_LBUTTON);
    wgui::pump();
    EXPECT_EQ(1, g_windowEvents);

    Reference<IStatusText> status(createStatusText(bar, 2));
    status->setText("connected");
    Reference<IStatusText> nowhere(createStatusText(bar, 9));
    nowhere->setText("lost"); // no such field: nothing
    bar->removeFieldListener(2, listener);
    wgui::postMouse(hwnd(), WM_LBUTTONDBLCLK, Point(10 + 80, 100 + size.y / 2), MK_LBUTTON);
    wgui::pump();
    EXPECT_EQ(1, g_windowEvents);
}

// A field whose text shows whole (a reason naming a folder) takes the room
// its text needs from the others' spare room, where its weight gave it too
// little to show it; a text the bar's width cannot hold wraps, and the bar
// grows a line each.
TEST_F(OnScreen, StatusBarWholeFieldTakesItsRoomAndWraps) {
    Reference<IStatusBar> bar(createStatusBar());
    bar->addField(0);
    bar->addField(1);
    bar->addField(2);
    bar->setFieldWeight(0, 10);
    bar->setFieldWeight(2, 12);
    bar->setFieldWhole(2);
    Point oneLine = bar->computeSize(-1, -1);
    place(bar, Rect(Point(10, 100), Point(260, oneLine.y)));
    bar->setFieldText(0, "12 items");
    string const reason = "C:\\v takes no new files";
    bar->setFieldText(2, reason);
    int padding = 2 * (emsToPixels(0.1f) + 2) + 1;
    int needed = textExtent(bar, getDefaultGUIFont(), reason).x + padding;
    EXPECT_GE(bar->getFieldBounds(2).width(), needed);
    EXPECT_GE(bar->getFieldBounds(0).width(),
              textExtent(bar, getDefaultGUIFont(), "12 items").x + padding)
        << "the other field keeps its own text";
    EXPECT_EQ(1u, bar->getLineCount());
    EXPECT_EQ(oneLine, bar->computeSize(-1, -1));

    string const longer = "C:\\Users\\someone\\Documents\\Addresses\\Office.cdb was "
                          "given a master password by another program";
    bar->setFieldText(2, longer);
    unsigned int lines = bar->getLineCount();
    EXPECT_GT(lines, 1u);
    int lineHeight = textExtent(bar, getDefaultGUIFont(), "X").y;
    EXPECT_EQ(oneLine.y + static_cast<int>(lines - 1) * lineHeight, bar->computeSize(-1, -1).y);
    bar->setFieldText(2, string());
    EXPECT_EQ(1u, bar->getLineCount());
    EXPECT_EQ(oneLine, bar->computeSize(-1, -1));
}

} // namespace
