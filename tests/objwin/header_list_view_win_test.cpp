// The header-list view under Wine: a header above two text rows that stay
// read-only while the list is not editing; with the screenshot
// header-list.png.
#include <windows.h>

#include "objwin/header_list_view.h"

#include "objwin/view_placement.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "widgets/field_pane.h"
#include "widgets/widget_gui.h"

#include <gtest/gtest.h>

namespace {

TEST(HeaderListView, RowsStayReadOnlyUntilTheListIsEditing) {
    string name("router-1"), comment("first floor");
    Reference<wgui::Host> host(new wgui::Host(Rect(Point(60, 60), Point(360, 200))));
    host->fillWithChild = true;
    Reference<IFieldPane> form(createFieldPane(false));
    string site("lab");
    Reference<IView> siteView(stringView("Site", &site, textConvertor(0, 64, false), 20));
    placeView(form, siteView, "Site");
    Reference<HeaderListView> list(createHeaderListView(form, "Identity"));
    Reference<IView> nameView(stringView("Name", &name, textConvertor(0, 64, false), 20));
    Reference<IView> commentView(stringView("Comment", &comment, textConvertor(0, 64, false), 20));
    list->addRow(nameView, "Name");
    list->addRow(commentView, "Comment");
    list->reload();
    host->add(form);
    wgui::open(host);

    EXPECT_EQ(2u, list->rowCount());
    EXPECT_FALSE(list->isEditing());
    EXPECT_FALSE(nameView->isActive()) << "read-only before the header's button";
    EXPECT_FALSE(commentView->isActive());
    EXPECT_FALSE(list->isChanged());
    list->setListEnabled(false);
    list->setListEnabled(true);
    // Not editing: saving leaves the values alone.
    list->save();
    EXPECT_EQ(string("router-1"), name);
    EXPECT_TRUE(wgui::saveClientPNG(host->getHandle(), wgui::screenshotDir() + "/header-list.png"));
    host->destroy();
    wgui::pump();
}

} // namespace
