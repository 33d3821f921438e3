// The form panes on screen: a scrollable field pane that shows its scroll
// bar, scrolls by rows and brings a focused field into view; framed groups
// whose label columns line up; and the header's title band.
#include <windows.h>

#include "uik/window_event.h"
#include "widgets/field_pane.h"
#include "widgets/framed_pane.h"
#include "widgets/header.h"
#include "widgets/label.h"
#include "widgets/scroll_bar.h"
#include "widgets/text_edit.h"
#include "widgets/widget_event.h"
#include "widget_gui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the header's listener calls. SetUp and each header case reset it, so a count never
// carries over between tests or cases.
int g_clicks = 0;
void countClick(IBase*) {
    ++g_clicks;
}

// Hosts one widget filling a host window. TearDown destroys the host and pumps messages so the
// window is gone before the next test starts.
class FormsOnScreen : public ::testing::Test {
protected:
    void SetUp() override { g_clicks = 0; }
    void TearDown() override {
        if (host) {
            host->destroy();
            wgui::pump();
        }
    }
    // Replaces host, so call it once per test. Pumping after opening lets layout and painting run
    // before any bounds are read.
    void open(IWindow* child, Rect const& at) {
        host = new wgui::Host(at);
        host->fillWithChild = true;
        host->add(child);
        wgui::open(host);
        wgui::pump();
    }
    Reference<wgui::Host> host;
};

TEST_F(FormsOnScreen, ScrollableFieldPaneScrollsByRowsAndShowsTheFocusedField) {
    // Twelve label and text-edit rows are more than the host can show at once, so the pane needs
    // its scroll bar.
    IFieldPane* pane = createFieldPane(true);
    std::vector<IWindow*> fields;
    for (int i = 0; i < 12; ++i) {
        fields.push_back(createTextEdit(false, false));
        pane->insertAfter(createLabel("Field:", false), fields.back(), nullptr, nullptr);
    }
    EXPECT_EQ(fields[4], pane->getPreviousField(fields[5]));
    EXPECT_EQ(nullptr, pane->getPreviousField(fields[0]));
    open(pane, Rect(60, 60, 360, 200));
    // The pane's first child is taken as its scroll bar. It must be visible and start at position
    // 0 with maximum 11.
    IScrollBar* bar = static_cast<IScrollBar*>(pane->getChild(nullptr));
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(0, bar->getPosition());
    EXPECT_EQ(11, bar->getMaximum());
    // A row scrolled out of view has empty bounds, so an empty rectangle is how these checks tell
    // a hidden field.
    ASSERT_TRUE(fields[10]->getBounds().isEmpty());

    // Focusing a field below the visible rows scrolls just far enough.
    fields[10]->requestFocus();
    wgui::pump();
    Rect shown = fields[10]->getBounds();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_LE(shown.bottom, pane->getBounds().bottom);
    EXPECT_TRUE(fields[0]->getBounds().isEmpty());
    // The bar position counts rows, so it is also an index into fields.
    int position = bar->getPosition();
    EXPECT_GT(position, 0);

    // The first arrow scrolls one row back.
    Rect b = bar->getBounds();
    // Clicks in the middle of the bar's width, three pixels below its top, where the first arrow
    // sits.
    wgui::postClick(host->getHandle(), Point(b.left + b.width() / 2, b.top + 3));
    wgui::pump();
    EXPECT_EQ(position - 1, bar->getPosition());
    // One row back, the field at the new position must have bounds again.
    EXPECT_FALSE(fields[position - 1]->getBounds().isEmpty());
}

TEST_F(FormsOnScreen, FramedGroupsLineTheirLabelsUp) {
    IFieldPane* outer = createFieldPane(false);
    IFieldPane* first = createFieldPane(false);
    IFieldPane* second = createFieldPane(false);
    IWindow* shortLabel = createLabel("IP:", false);
    IWindow* longLabel = createLabel("A much longer caption:", false);
    first->insertAfter(shortLabel, createTextEdit(false, false), nullptr, nullptr);
    second->insertAfter(longLabel, createTextEdit(false, false), nullptr, nullptr);
    IFramedPane* group1 = createFramedPane("First");
    IFramedPane* group2 = createFramedPane("Second");
    group2->setMargins(Insets(12, 4, 11, 5));
    // cast(109) stays null without a centre, is non-null once a field pane is the centre, and is
    // null again for a label centre.
    EXPECT_EQ(nullptr, group1->cast(109)); // no centre yet
    group1->setCenter(first);
    group2->setCenter(second);
    EXPECT_NE(nullptr, group1->cast(109));
    EXPECT_EQ(group1, group1->cast(IFramedPane::ID));
    outer->insertWideAfter(group1, nullptr);
    outer->insertWideAfter(group2, nullptr);
    open(outer, Rect(60, 60, 460, 260));
    // Both groups sit in one outer pane. Despite different margins and caption lengths, their
    // label columns must share a right edge.
    EXPECT_EQ(shortLabel->getBounds().right, longLabel->getBounds().right);

    IFramedPane* plain = createFramedPane("Plain");
    plain->setCenter(createLabel("not a form", false));
    EXPECT_EQ(nullptr, plain->cast(109));
    // The unhosted pane goes into a Reference so it is released when the test ends.
    Reference<IWindow> held(plain);
}

TEST_F(FormsOnScreen, HeaderFiresOnlyForAPressAndReleaseInItsTitleBand) {
    IHeader* header = createHeader("Advanced");
    header->add(createLabel("content", true));
    Reference<EventListener> listener(new FunctionListener(countClick));
    header->setListener(listener);
    open(header, Rect(60, 60, 360, 160));
    HWND hwnd = host->getHandle();
    // y 5 lies in the title band and y 60 below it. The header counts a click only when both the
    // press and the release land in the band.
    struct {
        Point down, up;
        int clicks;
    } cases[] = {
        {{20, 5}, {30, 6}, 1},  // in the band
        {{20, 5}, {30, 60}, 0}, // released below it
        {{20, 60}, {20, 5}, 0}, // pressed below it: never armed
    };
    for (auto const& c : cases) {
        g_clicks = 0;
        wgui::postMouse(hwnd, WM_LBUTTONDOWN, c.down, MK_LBUTTON);
        wgui::postMouse(hwnd, WM_LBUTTONUP, c.up);
        wgui::pump();
        EXPECT_EQ(c.clicks, g_clicks) << c.down.y << " to " << c.up.y;
    }
    // With the listener removed, a press and release inside the band must leave the count at zero.
    header->removeListener(listener);
    wgui::postMouse(hwnd, WM_LBUTTONDOWN, Point(20, 5), MK_LBUTTON);
    wgui::postMouse(hwnd, WM_LBUTTONUP, Point(20, 5));
    wgui::pump();
    EXPECT_EQ(0, g_clicks);
}

} // namespace
