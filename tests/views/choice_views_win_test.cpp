// The choice views on screen: the enumeration view over named and unnamed
// values (kept as their number, or invalid with strict), picks by key,
// enumeration changes folded into one reload; the combo view's
// suggestions and caret; radio buttons in a frame and over an unnamed
// value; the check box view's colours; and the label view across its row.
#include <windows.h>

#include "choice_view_fixtures_win.h"
#include "views/choice_views.h"
#include "values/number_convertors.h"
#include "views/view_group.h"
#include "widgets/check_box.h"
#include "widgets/combo_box.h"
#include "widgets/framed_pane.h"
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

using cview::MutableEnum;
using cview::rowState;
using vform::str;

namespace {

unsigned int const NoValue = 0xFFFFFFFFu;

Reference<MutableEnum> modes() {
    return new MutableEnum({{1, "one"}, {2, "two"}, {3, "three"}});
}

unsigned int published(IView* view) {
    return *static_cast<unsigned int*>(view->value());
}

TEST(EnumViewOnScreen, ReloadAndSaveOfNamedAndUnnamedValues) {
    struct Case {
        unsigned int stored;
        bool strict;
        char const* shown;
        int state;
        unsigned int value;
    } const cases[] = {
        {2, false, "two", 0, 2},
        // An unknown value from the device is kept and shown as its number.
        {7, false, "7", 0, 7},
        // strict: shown too, but invalid and published as no value.
        {7, true, "7", 2, NoValue},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.shown + std::string(c.strict ? " strict" : ""));
        unsigned int data = c.stored;
        vform::Form form;
        vform::Row& row = form.add(enumView("Mode", &data, modes(), false, c.strict));
        form.open();
        EXPECT_EQ(c.shown, str(row.widget->getText()));
        EXPECT_EQ(c.state, rowState(row.label, 0));
        EXPECT_EQ(c.value, published(row.view));
        row.view->update(); // a device refresh changes nothing
        EXPECT_EQ(c.shown, str(row.widget->getText()));
        data = 0;
        row.view->save();
        // The stored value survives a save, whatever the box shows.
        EXPECT_EQ(c.strict ? 0u : c.stored, data);
    }
}

TEST(EnumViewOnScreen, StrictUnnamedValueExplainsItselfAndAPickRepairsIt) {
    unsigned int data = 7;
    vform::Form form;
    vform::Row& row = form.add(enumView("Mode", &data, modes(), false, true));
    form.open();
    EXPECT_FALSE(row.view->isValid());
    string title, text;
    row.view->explainError(title, text);
    EXPECT_EQ("Wrong Mode", str(title));
    EXPECT_EQ("Error in Mode - selection expected!", str(text));

    static_cast<IComboBox*>(row.widget->cast(IComboBox::ID))->setValue(3);
    wgui::pump();
    EXPECT_TRUE(row.view->isValid());
    EXPECT_EQ(1, rowState(row.label, 0));
    row.view->save();
    EXPECT_EQ(3u, data);
}

TEST(EnumViewOnScreen, KeyPickMarksChangeAndPublishes) {
    unsigned int data = 2;
    vform::Form form;
    vform::Row& row = form.add(enumView("Mode", &data, modes(), false, false));
    Reference<cview::Counter> heard(new cview::Counter);
    row.view->addValueListener(heard);
    form.open();
    int before = heard->count;
    form.key(row.widget, VK_RIGHT);
    EXPECT_EQ("three", str(row.widget->getText()));
    EXPECT_EQ(1, rowState(row.label, 0));
    EXPECT_GT(heard->count, before);
    EXPECT_EQ(3u, published(row.view));
    row.view->save();
    EXPECT_EQ(3u, data);
    EXPECT_EQ(0, rowState(row.label, 0));
    row.view->removeValueListener(heard);
}

TEST(EnumViewOnScreen, EnumerationChangesKeepTheNumberAndFoldIntoOneReload) {
    unsigned int data = 7;
    Reference<MutableEnum> names(modes());
    vform::Form form;
    vform::Row& row = form.add(enumView("Mode", &data, names, false, false));
    Reference<cview::Counter> heard(new cview::Counter);
    row.view->addValueListener(heard);
    form.open();

    // Neither the change nor the combo's fallback swaps the unnamed value.
    names->set({{1, "one"}, {9, "nine"}});
    wgui::pumpFor(50);
    EXPECT_EQ("7", str(row.widget->getText()));
    EXPECT_EQ(7u, published(row.view));
    EXPECT_EQ(0, rowState(row.label, 0));

    // The value gets a name in a burst of three changes: one reload.
    int before = heard->count;
    names->set({{7, "seven"}});
    names->set({{1, "one"}, {7, "seven"}});
    names->set({{1, "one"}, {7, "seven"}, {9, "nine"}});
    wgui::pumpFor(50);
    EXPECT_EQ("seven", str(row.widget->getText()));
    EXPECT_EQ(before + 1, heard->count);
    row.view->removeValueListener(heard);
}

// A list that changes under the field never changes its value: the stored
// value or the user's pick stays, shown as its number while it has no name,
// and only the pick counts as a change and is saved.
TEST(EnumViewOnScreen, AChangingListKeepsTheValueTheFieldHolds) {
    struct Case {
        unsigned int pick; // 0: the user picks nothing
        bool strict;
        unsigned int kept;
        int state;
        unsigned int saved;
    } const cases[] = {
        {0, false, 2, 0, 2},
        {0, true, 2, 2, 2}, // strict: an unnamed value stays, and is invalid
        {3, false, 3, 1, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.pick) + (c.strict ? " strict" : ""));
        unsigned int data = 2;
        Reference<MutableEnum> names(modes());
        vform::Form form;
        vform::Row& row = form.add(enumView("Mode", &data, names, false, c.strict));
        form.open();
        if (c.pick) {
            static_cast<IComboBox*>(row.widget->cast(IComboBox::ID))->setValue(c.pick);
            wgui::pump();
        }
        names->set({{1, "one"}, {5, "five"}});
        wgui::pumpFor(50);
        EXPECT_EQ(std::to_string(c.kept), str(row.widget->getText()));
        EXPECT_EQ(c.state, rowState(row.label, 0));
        EXPECT_EQ(c.strict ? NoValue : c.kept, published(row.view));
        names->set({{1, "one"}, {2, "two"}, {3, "three"}});
        wgui::pumpFor(50);
        EXPECT_EQ(c.kept == 2 ? "two" : "three", str(row.widget->getText()));
        EXPECT_EQ(c.pick ? 1 : 0, rowState(row.label, 0));
        data = 0;
        row.view->save();
        EXPECT_EQ(c.saved, data);
    }
}

TEST(EnumViewOnScreen, DisabledViewReloadsInsteadOfSaving) {
    unsigned int data = 2;
    vform::Form form;
    vform::Row& row = form.add(enumView("Mode", &data, modes(), false, false));
    form.open();
    static_cast<IComboBox*>(row.widget->cast(IComboBox::ID))->setValue(3);
    row.view->disable();
    EXPECT_FALSE(row.widget->isEnabled());
    row.view->save();
    EXPECT_EQ(2u, data);
    EXPECT_EQ("two", str(row.widget->getText()));
    row.view->enable();
    EXPECT_TRUE(row.widget->isEnabled());
}

TEST(ComboViewOnScreen, SuggestionsTypingAndCaret) {
    unsigned int mtu = 1400;
    Reference<MutableEnum> names(new MutableEnum({{1500, "1500"}, {9000, "9000"}}));
    vform::Form form;
    vform::Row& row = form.add(publishingComboView("MTU", &mtu, integerConvertor(68, 9000, 0, 1500),
                                                   names, false, 8, true));
    form.open();
    // Outside the suggestions: shown like a change, still unchanged.
    EXPECT_EQ("1400", str(row.widget->getText()));
    EXPECT_EQ(4, rowState(row.label, 0));
    EXPECT_EQ(1400u, published(row.view));

    IWindow* edit = static_cast<IWindow*>(
        static_cast<IComboBox*>(row.widget->cast(IComboBox::ID))->getTextEdit()->cast(IWindow::ID));
    form.retype(edit, "1500");
    EXPECT_EQ(1, rowState(row.label, 0));
    EXPECT_EQ(1500u, published(row.view));
    form.retype(edit, "x");
    EXPECT_EQ(2, rowState(row.label, 0));
    string title, text;
    row.view->explainError(title, text);
    EXPECT_EQ("Wrong MTU", str(title));
    EXPECT_EQ(0u, str(text).find("Error in MTU - "));

    // A reload that replaces the text keeps the caret range.
    form.retype(edit, "1234");
    static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->setSelection(1, 2);
    mtu = 1300;
    row.view->reload();
    EXPECT_EQ("1300", str(row.widget->getText()));
    unsigned int start, end;
    static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->getSelection(start, end);
    EXPECT_EQ(1u, start);
    EXPECT_EQ(2u, end);

    // A change of the suggestions re-examines an unchanged row.
    names->set({{1300, "1300"}});
    EXPECT_EQ(0, rowState(row.label, 0));
    row.view->save();
    EXPECT_EQ(1300u, mtu);
}

TEST(RadioViewOnScreen, FramedButtonsAndAnUnnamedValue) {
    unsigned int data = 7;
    Reference<MutableEnum> names(new MutableEnum({{1, "one"}, {2, ""}, {3, "three"}}));
    vform::Form form;
    vform::Row& row = form.add(radioView("Mode", &data, names, true));
    EXPECT_EQ(nullptr, row.widget);
    EXPECT_TRUE(row.label->cast(IFramedPane::ID));
    form.open();

    IWindow* pane = row.label->getChild(nullptr);
    while (pane && !pane->getChild(nullptr))
        pane = row.label->getChild(pane);
    ASSERT_NE(nullptr, pane);
    std::vector<IWindow*> buttons;
    for (IWindow* c = pane->getChild(nullptr); c; c = pane->getChild(c))
        buttons.push_back(c);
    ASSERT_EQ(4u, buttons.size()); // three buttons and the number
    // The buttons sit inside the frame, 12 pixels in.
    EXPECT_EQ(row.label->getBounds().left + 12, buttons[0]->getBounds().left);

    // No button for 7: none checked, the number after the buttons.
    auto checked = [&](int i) {
        return static_cast<ICheckBox*>(buttons[i]->cast(ICheckBox::ID))->isChecked();
    };
    EXPECT_FALSE(checked(0) || checked(1) || checked(2));
    EXPECT_TRUE(buttons[3]->isVisible());
    EXPECT_EQ("7", str(buttons[3]->getText()));
    EXPECT_EQ(7u, published(row.view));

    data = 3;
    row.view->reload();
    EXPECT_TRUE(checked(2));
    data = 8; // checked before: unchecked now
    row.view->reload();
    EXPECT_FALSE(checked(2));
    data = 0;
    row.view->save();
    EXPECT_EQ(8u, data);

    cview::clickOn(form, buttons[0]);
    EXPECT_TRUE(checked(0));
    EXPECT_TRUE(row.view->isChanged());
    EXPECT_FALSE(buttons[3]->isVisible());
    row.view->save();
    EXPECT_EQ(1u, data);
}

TEST(CheckBoxViewOnScreen, TextColourAndSave) {
    unsigned char on = 0, off = 1;
    vform::Form form;
    vform::Row& bare = form.add(checkBoxView("Enabled", &on));
    EXPECT_EQ(nullptr, bare.label);
    Reference<IWindow> caption(createFieldLabel("Active:"));
    Reference<IView> captioned(checkBoxView("Active", &off));
    Reference<IWindow> box(captioned->createWidget(caption));
    form.open();
    // The box carries the name only without a caption.
    EXPECT_LT(box->computeSize(-1, -1).x, bare.widget->computeSize(-1, -1).x);

    cview::clickOn(form, bare.widget);
    cview::clickOn(form, bare.widget);
    EXPECT_TRUE(bare.view->isChanged()); // two clicks: still changed
    EXPECT_TRUE(form.shows(bare.widget, RGB(0, 0, 255)));
    cview::clickOn(form, bare.widget);
    bare.view->save();
    EXPECT_EQ(1, on);
    EXPECT_FALSE(bare.view->isChanged());
    bare.view->disable();
    wgui::pump();
    EXPECT_FALSE(form.shows(bare.widget, RGB(0, 0, 255)));
    bare.view->enable();
}

// One choice and one switch, each on two tabs of a form: a pick or a click
// in one view shows in the other as its own pending edit, which the save
// writes.
TEST(ChoiceViewsOnScreen, ViewsOfOneValueShowEachOthersEdits) {
    unsigned int mode = 2;
    unsigned char on = 0;
    vform::Form form;
    vform::Row& first = form.add(enumView("Mode", &mode, modes(), false, false));
    vform::Row& second = form.add(enumView("Mode", &mode, modes(), false, false));
    vform::Row& box = form.add(checkBoxView("Enabled", &on));
    vform::Row& copy = form.add(checkBoxView("Enabled", &on));
    Reference<ViewGroup> group(createViewGroup(nullptr, nullptr));
    for (vform::Row* row : {&first, &second, &box, &copy})
        group->add("shared", row->view);
    form.open();

    form.key(first.widget, VK_RIGHT);
    EXPECT_EQ("three", str(second.widget->getText()));
    EXPECT_EQ(3u, published(second.view));
    EXPECT_EQ(1, rowState(second.label, 0));
    cview::clickOn(form, copy.widget);
    EXPECT_TRUE(static_cast<ICheckBox*>(box.widget->cast(ICheckBox::ID))->isChecked());
    EXPECT_TRUE(box.view->isChanged());
    group->update();
    EXPECT_EQ("three", str(second.widget->getText())) << "the update spares the followed pick";

    group->save();
    EXPECT_EQ(3u, mode);
    EXPECT_EQ(1, on);
}

TEST(LabelViewOnScreen, CaptionAboveATenLineFieldAcrossTheRow) {
    string text("first\nsecond");
    vform::Form form;
    vform::Row& row = form.add(labelView("Comment", &text));
    EXPECT_EQ(wholeRowMarker(), row.widget);
    form.open();
    row.view->save();
    EXPECT_EQ(0u, str(text).find("first"));
    EXPECT_NE(std::string::npos, str(text).find("second"));
    EXPECT_FALSE(row.view->isChanged());
    EXPECT_TRUE(row.view->isValid());
}

} // namespace
