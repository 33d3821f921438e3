// The set view and the "Not" toggle on screen: check boxes in rows of a
// column count, a late enumeration building the boxes, flags without a box
// kept on save, disabled boxes before they exist; and the toggle sharing
// its caption with the editor it negates.
#include <windows.h>

#include "choice_view_fixtures_win.h"
#include "values/convertor.h"
#include "views/not_toggle_view.h"
#include "values/number_convertors.h"
#include "views/set_view.h"
#include "views/text_view.h"
#include "widgets/check_box.h"
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using cview::MutableEnum;
using cview::rowState;
using vform::str;

namespace {

std::vector<IWindow*> checkBoxesIn(IWindow* window) {
    std::vector<IWindow*> boxes;
    if (window->cast(ICheckBox::ID))
        boxes.push_back(window);
    for (IWindow* c = window->getChild(nullptr); c; c = window->getChild(c)) {
        std::vector<IWindow*> inner = checkBoxesIn(c);
        boxes.insert(boxes.end(), inner.begin(), inner.end());
    }
    return boxes;
}

bool isChecked(IWindow* box) {
    return static_cast<ICheckBox*>(box->cast(ICheckBox::ID))->isChecked();
}

TEST(SetViewOnScreen, BoxesInRowsOfTheColumnCount) {
    Reference<MutableEnum> flags(new MutableEnum(
        {{0, "a"}, {1, "b"}, {2, ""}, {3, "d"}, {4, "e"}, {5, "f"}, {6, "g"}, {40, "far"}}));
    NumberPair value = {(1u << 1) | (1u << 6), 0};
    NumberPair single = {0, 0};
    vform::Form form;
    vform::Row& row = form.add(smallSetView("Flags", &value, flags, true, 3, false));
    vform::Row& flat = form.add(smallSetView("Flat", &single, flags, true, 0, false));
    form.open();

    // Seven boxes (none for flag 40) in rows of 3, 3 and 1, the later rows
    // right below the first (before the next field's row).
    std::vector<IWindow*> boxes;
    std::vector<IWindow*> flatBoxes = checkBoxesIn(flat.widget);
    for (IWindow* box : checkBoxesIn(row.widget->getParent()))
        if (std::find(flatBoxes.begin(), flatBoxes.end(), box) == flatBoxes.end())
            boxes.push_back(box);
    ASSERT_EQ(7u, boxes.size());
    // Grouped by their rows, in the order of the rows on screen.
    std::map<int, std::vector<IWindow*>> rows;
    for (IWindow* box : boxes)
        rows[box->getParent()->getBounds().top].push_back(box);
    ASSERT_EQ(3u, rows.size());
    auto it = rows.begin();
    EXPECT_EQ(3u, (it++)->second.size());
    EXPECT_EQ(3u, (it++)->second.size());
    EXPECT_EQ(1u, it->second.size());
    EXPECT_LT(it->first, flat.widget->getBounds().top);
    boxes.clear();
    for (auto const& r : rows)
        boxes.insert(boxes.end(), r.second.begin(), r.second.end());
    EXPECT_EQ(7u, checkBoxesIn(flat.widget).size());
    EXPECT_TRUE(isChecked(boxes[1]) && isChecked(boxes[6]) && !isChecked(boxes[0]));
    EXPECT_EQ((1u << 1) | (1u << 6), *static_cast<unsigned int*>(row.view->value()));

    cview::clickOn(form, boxes[0]);
    EXPECT_TRUE(row.view->isChanged());
    EXPECT_EQ(1, rowState(row.label, 0));
    row.view->save();
    EXPECT_EQ((1u << 0) | (1u << 1) | (1u << 6), value.first);
    EXPECT_EQ((1u << 2) | (1u << 3) | (1u << 4) | (1u << 5), value.second);
    EXPECT_FALSE(row.view->isChanged());

    // A disabled view keeps what is stored.
    value = {1u << 2, 0};
    cview::clickOn(form, boxes[0]);
    row.view->disable();
    EXPECT_FALSE(boxes[0]->isEnabled());
    row.view->save();
    EXPECT_EQ(1u << 2, value.first);
    EXPECT_EQ(0u, value.second);
    row.view->enable();
}

TEST(SetViewOnScreen, LateEnumerationBuildsTheBoxesDisabledAndChecked) {
    Reference<MutableEnum> flags(new MutableEnum({}));
    NumberPair value = {1u << 2, 0};
    vform::Form form;
    vform::Row& row = form.add(smallSetView("Flags", &value, flags, true, 0, false));
    form.open();
    EXPECT_TRUE(checkBoxesIn(row.widget).empty());
    row.view->disable();

    flags->set({{1, "one"}, {2, "two"}});
    flags->set({{1, "one"}, {2, "two"}, {3, "three"}});
    wgui::pumpFor(50);
    std::vector<IWindow*> boxes = checkBoxesIn(row.widget);
    ASSERT_EQ(3u, boxes.size());
    EXPECT_TRUE(isChecked(boxes[1]));
    EXPECT_FALSE(boxes[0]->isEnabled());
    // Built once: a later change does not rebuild.
    flags->set({{5, "five"}});
    wgui::pumpFor(50);
    EXPECT_EQ(3u, checkBoxesIn(row.widget).size());
}

TEST(NotToggleViewOnScreen, SharesTheCaptionAndSavesBoth) {
    unsigned char negated = 0;
    int port = 80;
    vform::Form form;
    vform::Row& row = form.add(
        notToggleView(&negated, textView("Port", &port, integerConvertor(0, 65535, 0, 0), 6, 1)));
    unsigned char alone = 1;
    vform::Row& bare = form.add(notToggleViewNoInner("Inverted", &alone));
    EXPECT_EQ(nullptr, bare.label);
    form.open();

    std::vector<IWindow*> boxes = checkBoxesIn(row.widget);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_FALSE(isChecked(boxes[0]));
    EXPECT_TRUE(isChecked(checkBoxesIn(bare.widget)[0]));
    EXPECT_EQ(0u, *static_cast<unsigned char*>(row.view->value()));

    // The toggle alone changes the shared caption's state.
    cview::clickOn(form, boxes[0]);
    EXPECT_TRUE(row.view->isChanged());
    EXPECT_TRUE(form.shows(row.label, RGB(0, 0, 255)));
    EXPECT_EQ(1u, *static_cast<unsigned char*>(row.view->value()));
    IWindow* edit = nullptr;
    for (IWindow* c = row.widget->getChild(nullptr); c; c = row.widget->getChild(c))
        if (c->cast(ITextEdit::ID))
            edit = c;
    ASSERT_NE(nullptr, edit);
    form.retype(edit, "8080");
    row.view->save();
    EXPECT_EQ(1, negated);
    EXPECT_EQ(8080, port);
    EXPECT_FALSE(row.view->isChanged());

    // Inactive: the stored negation stays, as does the box.
    cview::clickOn(form, boxes[0]);
    row.view->disable();
    row.view->save();
    EXPECT_EQ(1, negated);
    EXPECT_TRUE(isChecked(boxes[0]));
    row.view->enable();
}

} // namespace
