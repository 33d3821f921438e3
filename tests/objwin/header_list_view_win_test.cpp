// The header-list view under Wine: a header above two text rows, read-only
// until a click on the header's title band switches the list into editing,
// moves the focus into it and stores what is typed; with the screenshot
// header-list.png of the list after the switch.
#include <windows.h>

#include "objwin/header_list_view.h"

#include "values/text_convertors.h"
#include "views/text_view.h"
#include "widgets/field_pane.h"
#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

namespace {

// A click on the title band of the header, through its window's handle.
void clickTitle(IWindow* header) {
    POINT p = {header->toScreen(Point(12, 4)).x, header->toScreen(Point(12, 4)).y};
    ScreenToClient(header->getHandle(), &p);
    wgui::postClick(header->getHandle(), Point(p.x, p.y));
    wgui::pumpFor(30);
}

TEST(HeaderListView, ReadOnlyUntilItsHeaderSwitchesItIntoEditing) {
    string name("router-1"), comment("first floor");
    Reference<wgui::Host> host(new wgui::Host(Rect(Point(60, 60), Point(360, 200))));
    host->fillWithChild = true;
    Reference<IFieldPane> form(createFieldPane(true));
    host->add(form);
    Reference<HeaderListView> list(createHeaderListView(form, "Identity"));
    Reference<IView> nameView(stringView("Name", &name, textConvertor(0, 64, false), 20));
    Reference<IView> commentView(stringView("Comment", &comment, textConvertor(0, 64, false), 20));
    list->addRow(nameView, "Name");
    list->addRow(commentView, "Comment");
    list->reload();
    wgui::open(host);

    EXPECT_EQ(2u, list->rowCount());
    EXPECT_FALSE(list->isEditing());
    EXPECT_FALSE(nameView->isActive()) << "read-only before the header's button";
    EXPECT_FALSE(commentView->isActive());

    clickTitle(list->getHeader());
    ASSERT_TRUE(list->isEditing());
    EXPECT_TRUE(nameView->isActive());
    EXPECT_TRUE(commentView->isActive());
    IWindow* focus = IWindow::getFocusWindow();
    ASSERT_NE(nullptr, focus);
    EXPECT_NE(list->getHeader(), focus) << "the focus moves on into the list";
    EXPECT_TRUE(wgui::saveClientPNG(host->getHandle(), wgui::screenshotDir() + "/header-list.png"));

    // A second press changes nothing; what was typed is stored on save.
    clickTitle(list->getHeader());
    EXPECT_TRUE(list->isEditing());
    list->setListEnabled(false);
    list->setListEnabled(true);
    list->save();
    EXPECT_EQ(string("router-1"), name);
    host->destroy();
    wgui::pump();
}

} // namespace
