// The text views on screen: reload, typing (posted characters), save,
// update, nested enable and show, the error texts and focus, convertor
// notifications, the published text of the string view and the masking of
// the edit and password views, switched live.
#include <windows.h>

#include "views/field_state.h"
#include "values/hide_passwords.h"
#include "values/number_convertors.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "views/view_group.h"
#include "widgets/label.h"
#include "view_form_win.h"
#include "widgets/text_edit_window.h"

#include <gtest/gtest.h>

#include <memory>

using vform::str;

namespace {

// Caption colour of a row whose text the convertor refuses.
COLORREF const kRed = RGB(255, 0, 0);

class Counter : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

// A bool switch like a check box's value face.
class Switch : public IValue {
public:
    // Exposes the bool itself as the value, so a view reading it sees flip's new state.
    void* value() override { return &on; }
    void addValueListener(EventListener* l) override { listeners.push_back(l); }
    // Removes only the first matching entry and leaves any later duplicates.
    void removeValueListener(EventListener* l) override {
        for (unsigned int i = 0; i < listeners.size(); ++i)
            if (listeners[i].get() == l) {
                listeners.erase(listeners.begin() + i, listeners.begin() + i + 1);
                return;
            }
    }
    // Stores the new state before notifying, then hands the same single event to each listener in
    // the order they registered.
    void flip(bool value) {
        on = value;
        Reference<IBase> event(createEvent());
        for (unsigned int i = 0; i < listeners.size(); ++i)
            listeners[i]->onEvent(event);
    }
    bool on = true;
    // Listeners are held by Reference, and the masking test counts them to see the view register
    // and unregister.
    vector<Reference<EventListener>> listeners;
};

char maskOf(IWindow* edit) {
    ITextEdit* face = static_cast<ITextEdit*>(edit->cast(ITextEdit::ID));
    return static_cast<TextEdit*>(face)->model().passwordChar();
}

// Decodes the caption table's entry 0 by trying each state from 0 to 4 against the three queries.
// 0 is unchanged and valid, 1 changed and valid, 2 changed and invalid, 3 unchanged and invalid,
// and 4 both changed and unchanged. Any other combination gives -1.
int stateOf(vform::Row& row) {
    Reference<IFieldStateTable> table(fieldTableFor(row.label));
    for (int state = 0; state <= 4; ++state) {
        // The queries pin the state down: changed, invalid, unchanged.
        bool changed = state == 1 || state == 2 || state == 4;
        bool invalid = state == 2 || state == 3;
        bool unchanged = state == 0 || state == 3 || state == 4;
        if (table->isChanged(0) == changed && table->isInvalid(0) == invalid &&
            table->isUnchanged(0) == unchanged)
            return state;
    }
    return -1;
}

TEST(TextViewOnScreen, ReloadTypeSaveAndUpdate) {
    int mtu = 1500;
    vform::Form form;
    vform::Row& row = form.add(textView("MTU", &mtu, integerConvertor(68, 9000, 0, 1500), 6, 1));
    form.open();
    EXPECT_EQ("1500", str(row.widget->getText()));
    EXPECT_EQ(0, stateOf(row));

    // 12 is below the minimum of 68, so the row goes to state 2, the text stays and the caption
    // turns red. Appending 80 makes 1280, which is valid and still changed.
    form.retype(row.widget, "12");
    EXPECT_EQ(2, stateOf(row)) << "refused while typing, kept in the edit";
    EXPECT_EQ("12", str(row.widget->getText()));
    EXPECT_TRUE(form.shows(row.label, kRed));
    form.append(row.widget, "80");
    EXPECT_EQ(1, stateOf(row)) << "valid again is changed, not unchanged";
    EXPECT_FALSE(form.shows(row.label, kRed));

    mtu = 1400;
    // The update leaves the edited 1280 in place even though storage now holds 1400. The save
    // writes 1280 and brings state 0, after which an update reloads from storage.
    row.view->update();
    EXPECT_EQ("1280", str(row.widget->getText())) << "update spares the user's edit";
    row.view->save();
    EXPECT_EQ(1280, mtu);
    EXPECT_EQ(0, stateOf(row));
    mtu = 9000;
    row.view->update();
    EXPECT_EQ("9000", str(row.widget->getText())) << "after a save the update reloads";

    // A stored value the convertor refuses shows as state 3.
    mtu = 20;
    // 20 is below 68, so loading it gives state 3: unchanged but invalid.
    row.view->reload();
    EXPECT_EQ(3, stateOf(row));
    EXPECT_FALSE(row.view->isValid());
    string title, text;
    row.view->explainError(title, text);
    EXPECT_EQ("Wrong MTU", str(title));
    // The error text is "Error in MTU - ", then the convertor's description, then " expected!".
    EXPECT_EQ("Error in MTU - " + str(integerConvertor(68, 9000, 0, 1500)->describe()) +
                  " expected!",
              str(text));
    wgui::pump();
    // After pumping, the refused field holds focus.
    EXPECT_TRUE(row.widget->hasFocus());
}

TEST(TextViewOnScreen, ReloadLeavesAnEqualTextAloneAndADisabledEditDisabled) {
    int value = 42;
    vform::Form form;
    vform::Row& row = form.add(textView("Value", &value, integerConvertor(0, 100, -1, 0), 0, 1));
    Reference<Counter> changes(new Counter);
    static_cast<ITextEdit*>(row.widget->cast(ITextEdit::ID))->addChangeListener(changes);
    form.open();
    ITextEdit* face = static_cast<ITextEdit*>(row.widget->cast(ITextEdit::ID));
    // Selecting 1 to 2 and reloading the same 42 keeps the selection, which shows the text was not
    // set again.
    face->setSelection(1, 2);
    row.view->reload();
    unsigned int start, end;
    face->getSelection(start, end);
    EXPECT_EQ(1u, start) << "an equal text is not set again";
    EXPECT_EQ(2u, end);

    // Disables nest, so each disable needs its own enable. A reload while disabled fills the edit,
    // leaves it disabled and fires no change event.
    row.view->disable();
    row.view->disable();
    value = 7;
    row.view->reload();
    EXPECT_EQ("7", str(row.widget->getText()));
    EXPECT_FALSE(row.widget->isEnabled());
    EXPECT_EQ(0, changes->count) << "filling the edit is no user change";
    row.view->enable();
    EXPECT_FALSE(row.widget->isEnabled()) << "two disables need two enables";
    EXPECT_FALSE(row.view->isActive());
    row.view->enable();
    EXPECT_TRUE(row.widget->isEnabled());
    EXPECT_TRUE(row.view->isActive());

    // A hidden field reloads instead of storing.
    form.retype(row.widget, "99");
    row.view->hide();
    EXPECT_FALSE(row.widget->isVisible());
    EXPECT_FALSE(row.label->isVisible());
    // A save while hidden discards the typed 99 and reloads the stored 7 into the edit.
    row.view->save();
    EXPECT_EQ(7, value);
    EXPECT_EQ("7", str(row.widget->getText()));
    row.view->show();
    EXPECT_TRUE(row.widget->isVisible());
}

TEST(TextViewOnScreen, ConvertorNotificationRevalidatesTheText) {
    // The password convertor's notifier is the Hide Passwords event.
    string secret;
    vform::Form form;
    // The convertor wants 4 to 8 characters, so the empty stored secret is refused on load.
    vform::Row& row = form.add(textView("Secret", &secret, passwordConvertor(4, 8), 0, 1));
    form.open();
    EXPECT_EQ(3, stateOf(row)) << "the empty stored text is too short";
    Reference<IFieldStateTable> table(fieldTableFor(row.label));
    // Forcing entry 0's state before each hide-setting notification shows how revalidation sets
    // the new state. An empty edit is skipped, while "abc", three characters, is refused and lands
    // on 3 or 2 depending on whether the table says changed.
    table->setState(0, FIELD_UNCHANGED);
    setHidePasswords(false);
    EXPECT_EQ(0, stateOf(row)) << "an empty edit is not validated again";
    form.type(row.widget, "abc");
    EXPECT_EQ(2, stateOf(row));
    table->setState(0, FIELD_UNCHANGED);
    setHidePasswords(true);
    EXPECT_EQ(3, stateOf(row)) << "refused, not changed: 3";
    table->setState(0, FIELD_CHANGED);
    setHidePasswords(false);
    EXPECT_EQ(2, stateOf(row)) << "refused, changed: 2";
    // Puts the global hide setting back for later tests.
    setHidePasswords(true);
}

TEST(TextViewOnScreen, StringViewPublishesWhatIsTyped) {
    string name = "ether1";
    vform::Form form;
    vform::Row& row = form.add(stringView("Name", &name, textConvertor(0, 20, false), 0));
    Reference<Counter> counter(new Counter);
    row.view->addValueListener(counter);
    form.open();
    // value() points at the view's own published copy, not at name.
    string* shown = static_cast<string*>(row.view->value());
    EXPECT_EQ("ether1", str(*shown));
    EXPECT_EQ(1, counter->count);
    // Each typed character updates the copy and sends one value event, while the stored name stays
    // unchanged until a save.
    form.append(row.widget, "x");
    EXPECT_EQ("ether1x", str(*shown));
    EXPECT_EQ(2, counter->count);
    EXPECT_EQ("ether1", str(name)) << "publishing does not store";
    // After removal, typing sends nothing to the counter.
    row.view->removeValueListener(counter);
    form.append(row.widget, "y");
    EXPECT_EQ(2, counter->count);
}

TEST(TextViewOnScreen, ACommittedEditIsPublishedOncePerEdit) {
    int mtu = 1500, other = 1;
    string name = "ether1";
    vform::Form form;
    vform::Row& row = form.add(textView("MTU", &mtu, integerConvertor(68, 9000, 0, 1500), 6, 1));
    vform::Row& text = form.add(stringView("Name", &name, textConvertor(0, 20, false), 0));
    vform::Row& next = form.add(textView("Other", &other, integerConvertor(0, 9, 0, 0), 2, 1));
    Reference<Counter> commits(new Counter), typed(new Counter);
    row.view->addValueListener(commits);
    text.view->addValueListener(typed);
    form.open();
    // A text view publishes on a commit: an Enter, or focus leaving a field with an unsaved edit.
    // Typing alone sends nothing, and leaving after a save sends nothing either.
    form.retype(row.widget, "1280");
    EXPECT_EQ(0, commits->count) << "no event per key";
    form.key(row.widget, VK_RETURN);
    EXPECT_EQ(1, commits->count);
    row.view->save();
    form.key(next.widget, VK_TAB);
    EXPECT_EQ(1, commits->count) << "leaving a saved field commits nothing";
    form.retype(row.widget, "1400");
    next.widget->requestFocus();
    wgui::pump();
    EXPECT_EQ(2, commits->count) << "leaving a changed field commits it";
    int perKey = typed->count;
    form.append(text.widget, "x");
    // Appending x publishes once, and the Enter adds nothing more.
    form.key(text.widget, VK_RETURN);
    EXPECT_EQ(perKey + 1, typed->count) << "the string view publishes per key, not again";
    row.view->removeValueListener(commits);
    text.view->removeValueListener(typed);
}

// One value on two tabs of a form: what is typed in one field shows in the
// other as its pending edit, a number view's typed value follows too, and
// the device's update spares both; the save writes the edit.
TEST(TextViewOnScreen, ViewsOfOneValueShowEachOthersEdits) {
    unsigned int port = 80;
    Reference<IConvertor> ports(integerConvertor(1, 65535, 0, 80));
    vform::Form form;
    vform::Row& first = form.add(numberTextView("Port", &port, ports, 6));
    vform::Row& second = form.add(textView("Port", &port, ports, 6, 1));
    vform::Row& third = form.add(numberTextView("Port", &port, ports, 6));
    // Another reader of the same bytes (a grid cell reads one position of a
    // list) is no view of the same value.
    vform::Row& other = form.add(textView("Cell", &port, integerConvertor(1, 65535, 0, 80), 6, 1));
    // Views added under the same key "port" follow each other's edits. The "cell" view reads the
    // same port under another key, so it keeps showing 80.
    Reference<ViewGroup> group(createViewGroup(nullptr, nullptr));
    group->add("port", first.view);
    group->add("port", second.view);
    group->add("port", third.view);
    group->add("cell", other.view);
    form.open();

    form.retype(first.widget, "8081");
    EXPECT_EQ("8081", str(second.widget->getText()));
    EXPECT_EQ("8081", str(third.widget->getText()));
    // The third view's value reads the typed 8081, while port itself holds 80 until the save.
    EXPECT_EQ(8081u, *static_cast<unsigned int*>(third.view->value()));
    EXPECT_EQ("80", str(other.widget->getText()));
    EXPECT_EQ(1, stateOf(second)) << "a pending edit, not the stored value";
    group->update();
    EXPECT_EQ("8081", str(second.widget->getText())) << "the update spares the followed edit";

    // 99999 exceeds 65535, so the refused edit shows as state 2 in the first view too.
    form.retype(second.widget, "99999");
    EXPECT_EQ("99999", str(first.widget->getText()));
    EXPECT_EQ(2, stateOf(first)) << "an invalid edit is invalid in every view";
    form.retype(second.widget, "8082");
    // The group save writes 8082 and returns the views to state 0.
    group->save();
    EXPECT_EQ(8082u, port);
    EXPECT_EQ(0, stateOf(first));
}

TEST(TextViewOnScreen, MaskingOfEditAndPasswordViews) {
    string key = "k", password = "p";
    Reference<Switch> flag(new Switch);
    // The form is owned through a unique_ptr so it can be destroyed while the Switch lives on,
    // which lets the test check that the view unregisters.
    std::unique_ptr<vform::Form> owner(new vform::Form);
    vform::Form& form = *owner;
    vform::Row& edit = form.add(textEditView("Key", &key));
    vform::Row& follows = form.add(passwordEditView("Password", &password, passwordConvertor(0, 64),
                                                    false, getHidePasswordsFlag()));
    vform::Row& own =
        form.add(passwordEditView("Own", &password, passwordConvertor(0, 64), true, flag));
    vform::Row& lines = form.add(textView("Notes", &key, textConvertor(0, 99, false), 0, 3));
    form.open();

    // textEditView masks whatever the setting. passwordEditView with the global flag masks only
    // while passwords are hidden, and its edit holds the stored text unconverted.
    EXPECT_EQ('*', maskOf(edit.widget));
    EXPECT_EQ('*', maskOf(follows.widget));
    EXPECT_EQ("p", str(follows.widget->getText())) << "stored unconverted";
    setHidePasswords(false);
    EXPECT_EQ('*', maskOf(edit.widget)) << "the edit view masks whatever the setting";
    EXPECT_EQ(0, maskOf(follows.widget));
    setHidePasswords(true);
    EXPECT_EQ('*', maskOf(follows.widget));

    EXPECT_EQ('*', maskOf(own.widget));
    // The view bound to the Switch starts masked and not editable, and flipping the switch to
    // false removes the mask.
    EXPECT_FALSE(static_cast<ITextEdit*>(own.widget->cast(ITextEdit::ID))->isEditable());
    flag->flip(false);
    EXPECT_EQ(0, maskOf(own.widget));
    // Saving the follows view writes the new text to password, which the own view also reads.
    form.retype(follows.widget, "new");
    follows.view->save();
    EXPECT_EQ("new", str(password));

    // Lines above 1 give the platform's multi-line control.
    EXPECT_EQ(nullptr, lines.widget->cast(IStatic::ID));
    EXPECT_NE(nullptr, edit.widget->cast(IStatic::ID));
    EXPECT_EQ(1u, flag->listeners.size());
    owner.reset();
    EXPECT_EQ(0u, flag->listeners.size()) << "the view stops listening when its edit goes";
}

// A caption that is only a static text (a plain label here, a framed
// pane's title in forms) gets a table of its own from each look-up, which
// passes other queries to the caption and recolours it.
TEST(TextViewOnScreen, StaticCaptionGetsAnAdapterTable) {
    int value = 5;
    vform::Form form;
    IView* view = textView("Count", &value, integerConvertor(0, 9, -1, 0), 3, 1);
    // The caption is a plain label. Each fieldTableFor call wraps it in a new adapter that
    // forwards other casts to the label and answers IFieldStateTable with itself.
    IWindow* caption = createLabel("Count:", false);
    Reference<IFieldStateTable> first(fieldTableFor(caption));
    Reference<IFieldStateTable> second(fieldTableFor(caption));
    ASSERT_NE(nullptr, first.get());
    EXPECT_NE(first.get(), second.get()) << "a new table at every call";
    EXPECT_EQ(caption->cast(IStatic::ID), first->cast(IStatic::ID)) << "other queries go on";
    EXPECT_EQ(first.get(), first->cast(IFieldStateTable::ID));
    Reference<IWindow> plain(createTextEdit(true, false));
    EXPECT_EQ(nullptr, fieldTableFor(plain)) << "neither 208 nor 6: no table";

    vform::Row& row = form.addWith(view, caption);
    form.open();
    EXPECT_FALSE(form.shows(row.label, kRed));
    // The refused 12 turns the caption red, and disabling the row turns it grey instead.
    form.retype(row.widget, "12");
    EXPECT_TRUE(form.shows(row.label, kRed));
    row.view->disable();
    wgui::pump();
    EXPECT_FALSE(form.shows(row.label, kRed));
    EXPECT_TRUE(form.shows(row.label, GetSysColor(COLOR_GRAYTEXT)));
    EXPECT_FALSE(row.view->isChanged()) << "a disabled row reports no change";
    // Since a disabled row reports no change, update reloads it and the edit shows 5 again.
    row.view->update();
    EXPECT_EQ("5", str(row.widget->getText())) << "so update reloads it";
}

} // namespace
