// The optional value views on screen: the no-value page with the default's
// text, "Provide new value" and "Set to default", the keys of the grey box
// and of the editor, what saving writes for either kind, the presence
// query, and an inactive view that keeps what is stored.
#include <windows.h>

#include "choice_view_fixtures_win.h"
#include "values/number_convertors.h"
#include "views/optional_views.h"
#include "views/text_view.h"
#include "values/wrapper_convertors.h"
#include "widgets/compact_buttons.h"
#include "widgets/static_box.h"
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

#include <cstddef>

using cview::rowState;
using vform::str;

namespace {

// The optional record: the state byte, then the value.
struct OptionalTtl {
    // Presence byte handed to optionalValueView; the tests start it at 0, 1 or 2, and a save
    // writes 1 when a value was provided and 0 when the default was chosen.
    unsigned char state;
    // Stored value; ttlView points the optional convertor at it through its offset in the record.
    int value;
};

// The deck's pages and what stands on them.
struct Deck {
    IWindow* noValuePage = nullptr;
    IWindow* valuePage = nullptr;
    IWindow* box = nullptr;
    IWindow* provide = nullptr;
    IWindow* edit = nullptr;

    // getChild(nullptr) gives the first child and getChild(c) the one after c, so the no-value
    // page comes first and the value page second, and on the no-value page the grey box comes
    // before the provide button. The edit is the last value-page child that answers the ITextEdit
    // cast. It stays null when none does, so the tests assert it first.
    explicit Deck(IWindow* deck) {
        noValuePage = deck->getChild(nullptr);
        valuePage = deck->getChild(noValuePage);
        box = noValuePage->getChild(nullptr);
        provide = noValuePage->getChild(box);
        for (IWindow* c = valuePage->getChild(nullptr); c; c = valuePage->getChild(c))
            if (c->cast(ITextEdit::ID))
                edit = c;
    }
    // Both conditions must hold, so a deck showing both pages or neither counts as not showing a
    // value.
    bool showsValue() { return valuePage->isVisible() && !noValuePage->isVisible(); }
};

// One number convertor, held by a Reference, serves both the inner text view and the optional
// convertor, so the editor and the grey box format the value alike.
IView* ttlView(OptionalTtl& record) {
    // Locates the value by its offset inside OptionalTtl, so the convertor reads it relative to
    // the record.
    member at = {offsetof(OptionalTtl, value), nullptr};
    Reference<IConvertor> number(integerConvertor(1, 255, 0, 64));
    return optionalValueView(&record.state, "TTL", textView("TTL", &record.value, number, 5, 1),
                             "s", optionalConvertor(at, number, false));
}

TEST(OptionalValueViewOnScreen, DefaultPageProvideAndSetToDefault) {
    // State 2 starts on the no-value page, and the grey box shows the stored 30.
    OptionalTtl record = {2, 30};
    vform::Form form;
    vform::Row& row = form.add(ttlView(record));
    form.open();
    Deck deck(row.widget);
    ASSERT_NE(nullptr, deck.edit);
    EXPECT_FALSE(deck.showsValue());
    EXPECT_EQ("30", str(deck.box->getText())); // the default's text
    // The view's own value reads 0 while the stored byte is 2, yet the presence cast hands back
    // the address of the record's byte itself.
    EXPECT_EQ(0, *static_cast<unsigned char*>(row.view->value()));
    EXPECT_EQ(&record.state, row.view->cast(PRESENCE_INTERFACE_ID));

    // Providing a value counts as a change before anything is typed, and it moves focus into the
    // editor so that typing goes there.
    cview::clickOn(form, deck.provide);
    EXPECT_TRUE(deck.showsValue());
    EXPECT_TRUE(row.view->isChanged());
    EXPECT_TRUE(deck.edit->hasFocus());
    form.retype(deck.edit, "12");
    // The edit's description is the name, a colon and the editor's text.
    EXPECT_EQ("TTL: 12", str(row.view->describeEdit())) << "the value it sends";
    row.view->save();
    EXPECT_EQ(1, record.state);
    EXPECT_EQ(12, record.value);
    // After the save, the row's state read from the label's entry 0 is back to 0.
    EXPECT_EQ(0, rowState(row.label, 0));

    // Backspace edits a non-empty editor; in an empty one it sets the
    // field to its default.
    form.key(deck.edit, VK_END);
    // From the end of "12", two backspaces empty the editor but keep the value page. Only the
    // third, on an empty editor, switches to the no-value page.
    wgui::postChar(form.hwnd(), 8);
    wgui::postChar(form.hwnd(), 8);
    wgui::pump();
    EXPECT_TRUE(deck.showsValue());
    EXPECT_EQ("", str(deck.edit->getText()));
    wgui::postChar(form.hwnd(), 8);
    wgui::pump();
    EXPECT_FALSE(deck.showsValue());
    EXPECT_TRUE(row.view->isChanged());
    // Going back to the default is itself a change, described as "(default)", and saving it clears
    // the presence byte.
    EXPECT_EQ("TTL: (default)", str(row.view->describeEdit()));
    row.view->save();
    EXPECT_EQ(0, record.state);
}

TEST(OptionalValueViewOnScreen, TypingOnTheGreyBoxStartsAValue) {
    struct Case {
        char typed;
        char const* text;
    } const cases[] = {{'7', "7"}, {' ', "0"}}; // a space types nothing
    // Each case builds a fresh record and form. A digit becomes the editor's text, while a space
    // switches to the value page and leaves the editor showing 0.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        OptionalTtl record = {0, 0};
        vform::Form form;
        vform::Row& row = form.add(ttlView(record));
        form.open();
        Deck deck(row.widget);
        EXPECT_FALSE(deck.showsValue());
        // The grey box must own focus before the character is posted to the form window, and
        // pumping in between lets the focus change land first.
        deck.box->requestFocus();
        wgui::pump();
        wgui::postChar(form.hwnd(), c.typed);
        wgui::pump();
        EXPECT_TRUE(deck.showsValue());
        EXPECT_EQ(c.text, str(deck.edit->getText()));
        EXPECT_TRUE(row.view->isChanged());
    }
}

TEST(OptionalValueViewOnScreen, InactiveViewKeepsPresenceAndValue) {
    OptionalTtl record = {1, 99};
    vform::Form form;
    vform::Row& row = form.add(ttlView(record));
    form.open();
    Deck deck(row.widget);
    EXPECT_TRUE(deck.showsValue());
    form.retype(deck.edit, "5");
    // Although 5 was typed, a save from the disabled view leaves both the byte and 99 as stored.
    // The same holds once the view is hidden, and showing it makes its widget visible again.
    row.view->disable();
    row.view->save();
    EXPECT_EQ(1, record.state);
    EXPECT_EQ(99, record.value);
    row.view->enable();
    row.view->hide();
    row.view->save();
    EXPECT_EQ(1, record.state);
    EXPECT_FALSE(row.widget->isVisible());
    row.view->show();
    EXPECT_TRUE(row.widget->isVisible());
}

TEST(OptionalConvertorViewOnScreen, SetToDefaultSavesTheNoneValue) {
    int mtu = 1500;
    // With no presence byte the view answers no presence interface, and choosing the default saves
    // the convertor's third argument, -1, into the value itself.
    Reference<IConvertor> convertor(integerConvertor(68, 9000, -1, 1500));
    vform::Form form;
    vform::Row& row = form.add(optionalTextView("MTU", &mtu, convertor, 6));
    form.open();
    Deck deck(row.widget);
    EXPECT_TRUE(deck.showsValue());
    EXPECT_EQ(nullptr, row.view->cast(PRESENCE_INTERFACE_ID));
    // The set-to-default button is taken as the last value-page child that is not the editor.
    IWindow* toDefault = nullptr;
    for (IWindow* c = deck.valuePage->getChild(nullptr); c; c = deck.valuePage->getChild(c))
        if (!c->cast(ITextEdit::ID))
            toDefault = c;
    ASSERT_NE(nullptr, toDefault);
    cview::clickOn(form, toDefault);
    EXPECT_FALSE(deck.showsValue());
    row.view->save();
    EXPECT_EQ(-1, mtu);

    // Providing a value starts from the convertor's default.
    cview::clickOn(form, deck.provide);
    EXPECT_TRUE(deck.showsValue());
    // The editor shows 1500 even though mtu holds -1 after the save.
    EXPECT_EQ("1500", str(deck.edit->getText()));
}

} // namespace
