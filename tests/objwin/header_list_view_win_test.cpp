// The header-list view under Wine: a header above two text rows that stay
// read-only until a click on the header's title band switches the list into
// editing and moves the focus on; with the screenshots
// header-list-read-only.png and header-list.png.
#include <windows.h>

#include "objwin/header_list_view.h"

#include "objwin/view_placement.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "widgets/field_pane.h"
#include "widgets/text_edit.h"
#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The left edge of every text field under the window, in tree order; the
// fields borrow one handle, so their bounds share its client coordinates.
void collectEditLefts(IWindow* window, std::vector<int>& lefts) {
    if (window->cast(ITextEdit::ID))
        lefts.push_back(window->getBounds().left);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectEditLefts(child, lefts);
}

// A click on the title band of the header (a lightweight window: its bounds
// are in the client coordinates of the handle it borrows).
void clickTitle(IWindow* header) {
    Rect bounds = header->getBounds();
    wgui::postClick(header->getHandle(), Point(bounds.left + 12, bounds.top + 4));
    wgui::pumpFor(30);
}

TEST(HeaderListView, RowsStayReadOnlyUntilTheHeadersButtonSwitchesToEditing) {
    string name("router-1"), comment("first floor");
    Reference<wgui::Host> host(new wgui::Host(Rect(Point(60, 60), Point(360, 200))));
    host->fillWithChild = true;
    Reference<IFieldPane> form(createFieldPane(false));
    string site("lab");
    Reference<IView> siteView(stringView("Site", &site, textConvertor(0, 64, false), 20));
    placeView(form, siteView, string());
    Reference<HeaderListView> list(createHeaderListView(form, "Identity"));
    Reference<IView> nameView(stringView("Name", &name, textConvertor(0, 64, false), 20));
    Reference<IView> commentView(stringView("Comment", &comment, textConvertor(0, 64, false), 20));
    list->addRow(nameView);
    list->addRow(commentView);
    list->reload();
    host->add(form);
    wgui::open(host);

    EXPECT_EQ(2u, list->rowCount());
    EXPECT_FALSE(list->isEditing());
    EXPECT_FALSE(nameView->isActive()) << "read-only before the header's button";
    EXPECT_FALSE(commentView->isActive());
    EXPECT_FALSE(list->isChanged());
    std::vector<int> lefts;
    collectEditLefts(form, lefts);
    ASSERT_EQ(3u, lefts.size());
    EXPECT_EQ(lefts[0], lefts[1]) << "the list's fields line up with the form's";
    EXPECT_EQ(lefts[0], lefts[2]);
    list->setListEnabled(false);
    list->setListEnabled(true);
    EXPECT_TRUE(wgui::saveClientPNG(host->getHandle(),
                                    wgui::screenshotDir() + "/header-list-read-only.png"));

    clickTitle(list->getHeader());
    ASSERT_TRUE(list->isEditing());
    EXPECT_TRUE(nameView->isActive());
    EXPECT_TRUE(commentView->isActive());
    EXPECT_NE(list->getHeader(), IWindow::getFocusWindow()) << "the focus moves on into the list";
    // The relayout sized the test's bare host to its (empty) preferred size.
    SetWindowPos(host->getHandle(), nullptr, 60, 60, 360, 200, SWP_NOZORDER);
    host->layout();
    wgui::pumpFor(30);
    EXPECT_TRUE(wgui::saveClientPNG(host->getHandle(), wgui::screenshotDir() + "/header-list.png"));
    // A second press changes nothing.
    clickTitle(list->getHeader());
    EXPECT_TRUE(list->isEditing());
    host->destroy();
    wgui::pump();
}

} // namespace
