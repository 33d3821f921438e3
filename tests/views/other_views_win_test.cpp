// The pair, text box, password and read-only check box views on screen,
// and a screenshot of a form holding every text-like view kind.
#include <windows.h>

#include "views/check_box_view.h"
#include "values/hide_passwords.h"
#include "values/number_convertors.h"
#include "views/pair_view.h"
#include "views/password_view.h"
#include "views/text_box_view.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "view_form_win.h"
#include "widgets/check_box.h"
#include "widgets/text_edit_window.h"

#include <gtest/gtest.h>

using vform::str;

namespace {

// Counts every event it receives. The tests compare the count with the value events a view sent,
// including the one sent when the form opens.
class Counter : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

// Returns the window's check box face; the casts yield null for a window without one.
ICheckBox* boxOf(IWindow* window) {
    return static_cast<ICheckBox*>(window->cast(ICheckBox::ID));
}

// Reads the masking character from the concrete TextEdit's model behind the ITextEdit face; 0
// means the text shows unmasked.
char maskOf(IWindow* edit) {
    return static_cast<TextEdit*>(static_cast<ITextEdit*>(edit->cast(ITextEdit::ID)))
        ->model()
        .passwordChar();
}

TEST(PairViewOnScreen, TwoHalvesShareOneCaption) {
    int low = 10, high = 20;
    IView* first = textView("Low", &low, integerConvertor(0, 100, -1, 0), 4, 1);
    IView* second = textView("High", &high, integerConvertor(0, 100, -1, 0), 4, 1);
    vform::Form form;
    // An empty name makes the pair use the first half's caption. Its table holds entry 0 for the
    // first half and entry 1 for the second.
    vform::Row& row = form.add(pairView(string(), first, second, "/"));
    form.open();
    EXPECT_NE(nullptr, fieldTableFor(row.label)) << "the first half's caption";
    Reference<IFieldStateTable> table(fieldTableFor(row.label));
    EXPECT_TRUE(table->isUnchanged(0));
    EXPECT_TRUE(table->isUnchanged(1)) << "both halves registered in one table";
    EXPECT_EQ(3u, row.widget->getChildrenCount());

    // The second half's edit is the third child, reached from the first by two getChild steps.
    IWindow* secondEdit = row.widget->getChild(row.widget->getChild(row.widget->getChild(nullptr)));
    form.retype(secondEdit, "x");
    EXPECT_TRUE(row.view->isChanged()) << "only the second half edited";
    // Only the second half refuses "x", yet the whole pair reports changed and invalid, and the
    // error title names that half.
    EXPECT_FALSE(row.view->isValid());
    string title, text;
    row.view->explainError(title, text);
    EXPECT_EQ("Wrong High", str(title));
    form.retype(secondEdit, "30");
    // Storage changes under the edit. update keeps the edited "30", then reload loads low as 200,
    // outside 0 to 100, so the error now names the first half.
    high = 99;
    low = 200;
    row.view->update();
    EXPECT_EQ("30", str(secondEdit->getText())) << "an edited pair is left alone";
    row.view->reload();
    row.view->explainError(title, text);
    EXPECT_EQ("Wrong Low", str(title)) << "the first half is invalid";

    // Hiding the pair hides its widget and the shared caption and deactivates both halves; showing
    // reactivates the pair.
    row.view->hide();
    EXPECT_FALSE(row.widget->isVisible());
    EXPECT_FALSE(row.label->isVisible());
    EXPECT_FALSE(first->isActive());
    row.view->show();
    EXPECT_TRUE(row.widget->isVisible());
    EXPECT_TRUE(row.view->isActive());
}

TEST(PairViewOnScreen, NamedFlowPairMakesItsOwnCaption) {
    int a = 1, b = 2;
    vform::Form form;
    vform::Row& row =
        form.add(pairView("Range", textView("A", &a, integerConvertor(0, 9, -1, 0), 2, 1),
                          textView("B", &b, integerConvertor(0, 9, -1, 0), 2, 1), "-", true));
    form.open();
    EXPECT_NE(nullptr, row.widget->cast(100)) << "the flow pane";
    // Disabling the named pair disables both halves, which the caption's table reports as not
    // enabled.
    row.view->disable();
    Reference<IFieldStateTable> table(fieldTableFor(row.label));
    EXPECT_FALSE(table->isEnabled()) << "both halves disabled";
}

TEST(TextBoxViewOnScreen, ShowsWithoutWriting) {
    // The text box views only display. The notes mix line ends, and the other rows cover a
    // nameless view, a password convertor, an optional value with its state byte, and an unsigned
    // value of 0.
    string notes = "one\ntwo\r\nthree";
    string secret = "pw";
    int count = 5;
    unsigned char state = 1;
    int optional = 7;
    unsigned int missing = 0;
    vform::Form form;
    vform::Row& multi = form.add(textBoxView("Notes", &notes, textConvertor(0, 99, false), 20, 3));
    vform::Row& bare = form.add(textBoxView(string(), &count, integerConvertor(0, 9, -1, 0), 0, 1));
    vform::Row& follows = form.add(textBoxView("Secret", &secret, passwordConvertor(0, 9), 0, 1));
    vform::Row& opt =
        form.add(optionalTextBoxView("Opt", &state, &optional, integerConvertor(0, 99, -1, 0)));
    vform::Row& slot = form.add(textSlotBoxView("Slot", &missing, numberConvertor(0, 100), 0));
    Reference<Counter> counter(new Counter);
    multi.view->addValueListener(counter);
    form.open();

    // The display turns each bare \n into \r\n, while the stored string keeps its mixed line ends
    // through the saves below.
    EXPECT_EQ("one\r\ntwo\r\nthree", str(multi.widget->getText()));
    // Opening the form sends one value event.
    EXPECT_EQ(1, counter->count);
    EXPECT_EQ(&notes, multi.view->value());
    EXPECT_EQ(multi.widget, multi.view->cast(DISPLAY_WINDOW_ID));
    // With no name the view makes no display window, and its text goes on the caption instead.
    EXPECT_EQ(nullptr, bare.widget) << "no name: the display is the caption";
    EXPECT_EQ("5", str(bare.label->getText()));

    // The password text follows the global hide setting live. The setting is put back to true so
    // later tests see it hidden.
    std::string hidden = str(follows.widget->getText());
    EXPECT_NE("pw", hidden);
    setHidePasswords(false);
    EXPECT_EQ("pw", str(follows.widget->getText())) << "follows the convertor's notifier";
    setHidePasswords(true);
    EXPECT_EQ(hidden, str(follows.widget->getText()));

    EXPECT_EQ("7", str(opt.widget->getText()));
    // With the state byte at 0, the reload shows an empty box.
    state = 0;
    opt.view->reload();
    EXPECT_EQ("", str(opt.widget->getText()));
    EXPECT_EQ("", str(slot.widget->getText())) << "no value: empty";
    missing = 50;
    slot.view->reload();
    // Once missing holds 50, the box shows exactly what the convertor makes of it.
    EXPECT_EQ(str(numberConvertor(0, 100)->toString(&missing)), str(slot.widget->getText()));

    // Never changed, never invalid, never written.
    for (vform::Row* row : {&multi, &bare, &follows, &opt, &slot}) {
        EXPECT_FALSE(row->view->isChanged());
        EXPECT_TRUE(row->view->isValid());
        EXPECT_TRUE(row->view->isActive());
        row->view->save();
    }
    EXPECT_EQ("one\ntwo\r\nthree", str(notes));
    // A second createWidget call returns null, so a view keeps a single display.
    EXPECT_EQ(nullptr, multi.view->createWidget(nullptr)) << "one display per view";
}

TEST(TextBoxViewOnScreen, OptionalValueColourAndNumberBar) {
    unsigned char state = 1;
    int value = 7;
    unsigned int load = 40;
    vform::Form form;
    vform::Row& opt =
        form.add(optionalTextBoxView("Opt", &state, &value, integerConvertor(0, 99, -1, 0)));
    vform::Row& bar =
        form.add(numBarView("Load", &load, numberConvertor(1, 100), true, 10, 0, 100,
                            vector<unsigned int>(), vector<string>(), vector<Color>()));
    form.open();
    // State 1 draws the value in black; state 2 marks a default and is drawn grey.
    EXPECT_TRUE(form.shows(opt.widget, RGB(0, 0, 0)));
    // The bar shows the load as its text. Once load falls to 0, below the convertor's minimum of
    // 1, the text is whatever that convertor makes of 0.
    EXPECT_EQ("40", str(bar.widget->getText()));
    state = 2;
    opt.view->reload();
    wgui::pump();
    EXPECT_FALSE(form.shows(opt.widget, RGB(0, 0, 0))) << "a default shows grey";
    EXPECT_EQ(nullptr, bar.view->createWidget(nullptr));
    load = 0;
    bar.view->reload();
    EXPECT_EQ(str(numberConvertor(1, 100)->toString(&load)), str(bar.widget->getText()));
}

TEST(PasswordViewOnScreen, OwnHideBoxMasksAndIsStored) {
    string password = "secret";
    IView* view = passwordView("Password", &password, passwordConvertor(0, 32));
    vform::Form form;
    // Without createLabel, createWidget first builds the box and the inner
    // view itself.
    vform::Row& row = form.addWith(view, createFieldLabel("Password:"));
    form.open();
    IWindow* edit = row.widget->getChild(nullptr);
    IWindow* box = row.widget->getChild(edit);
    ASSERT_NE(nullptr, box);
    // A new password view starts with its box ticked and the edit masked with '*', while the edit
    // still holds the plain stored password.
    EXPECT_TRUE(boxOf(box)->isChecked()) << "a password view starts hidden";
    EXPECT_EQ('*', maskOf(edit));
    EXPECT_EQ("secret", str(edit->getText()));

    // Looks up the view's persistence face by its numeric interface id; the rest of the test needs
    // it present.
    IPersistent* persistent = static_cast<IPersistent*>(view->cast(108));
    ASSERT_NE(nullptr, persistent);
    Reference<IMessage> record(createMessage());
    struct {
        string stored;
        bool checked;
    } const cases[] = {
        {packData(0u), false},
        {string("\x01\x00", 2), false},
        {packData(1u), true},
        {packData(0u) + "x", true},
    };
    // Each case restores the box from the bytes stored under the field's name. A packed 0 or the
    // two-byte string leaves it unticked, while a packed 1, or a packed 0 with a trailing byte,
    // ticks it. The mask follows the box each time.
    for (auto const& c : cases) {
        record->set("Password", c.stored);
        persistent->restore(record);
        EXPECT_EQ(c.checked, boxOf(box)->isChecked()) << c.stored.size();
        EXPECT_EQ(c.checked ? '*' : 0, maskOf(edit));
    }
    boxOf(box)->setChecked(false);
    Reference<IMessage> out(createMessage());
    // Storing after unticking writes a packed 0. stored starts at 7, so the 0 read back must come
    // from the message.
    persistent->store(out, 0);
    unsigned int stored = 7;
    ASSERT_TRUE(unpackData(out->get("Password"), stored));
    EXPECT_EQ(0u, stored);

    view->hide();
    EXPECT_FALSE(row.widget->isVisible());
    Reference<IMessage> none(createMessage());
    // A hidden view writes no entry at all.
    persistent->store(none, 0);
    EXPECT_EQ(nullptr, none->get("Password")) << "a hidden field stores nothing";
    view->show();

    // The edit is 15 characters wide.
    Reference<IWindow> reference(createTextEdit(false, false));
    static_cast<ITextEdit*>(reference->cast(ITextEdit::ID))->setColumns(15);
    form.host()->add(reference);
    // The width is checked against a reference edit set to 15 columns in the same host.
    EXPECT_EQ(reference->computeSize(-1, -1).x, edit->computeSize(-1, -1).x);
}

TEST(ReadOnlyCheckBoxViewOnScreen, FollowsTheByteAndIgnoresClicks) {
    unsigned char flag = 2;
    vform::Form form;
    vform::Row& row = form.add(readOnlyCheckBoxView("Running", &flag));
    Reference<Counter> counter(new Counter);
    row.view->addValueListener(counter);
    form.open();
    // The read-only check box brings no separate caption, shows any nonzero byte as ticked, and is
    // skipped by tab.
    EXPECT_EQ(nullptr, row.label);
    EXPECT_TRUE(boxOf(row.widget)->isChecked()) << "any byte but 0 ticks";
    EXPECT_EQ(1, counter->count);
    EXPECT_FALSE(row.widget->hasTabStop());
    Rect r = row.widget->getBounds();
    // The click lands 8 pixels in from the left edge at mid height and changes nothing.
    wgui::postClick(form.hwnd(), Point(r.left + 8, r.top + r.height() / 2));
    wgui::pump();
    EXPECT_TRUE(boxOf(row.widget)->isChecked()) << "a click changes nothing";
    flag = 0;
    row.view->update();
    EXPECT_FALSE(boxOf(row.widget)->isChecked()) << "never changed: updates show at once";
    EXPECT_EQ(&flag, row.view->value());
}

// Every text-like view kind in one form: a stored value the convertor
// refuses (red caption), a user edit (blue caption), a disabled field (grey).
TEST(TextViewsScreenshot, FormOfEveryKind) {
    string name = "ether1", key = "abc", secret = "hunter2", own = "s3cret";
    string notes = "first line\nsecond line";
    // bad holds 70000, above the 9000 maximum, so its caption shows red as a stored value the
    // convertor refuses.
    int mtu = 1500, low = 10, high = 20, bad = 70000, disabled = 3;
    unsigned char state = 2, running = 1;
    int optional = 42;
    unsigned int load = 60, missing = 0;
    vform::Form form(Rect(40, 40, 480, 470));
    form.add(stringView("Name", &name, textConvertor(0, 20, false), 0));
    vform::Row& edited = form.add(textView("MTU", &mtu, integerConvertor(68, 9000, 0, 1500), 6, 1));
    form.add(textView("L2 MTU", &bad, integerConvertor(68, 9000, 0, 1500), 6, 1));
    vform::Row& off =
        form.add(textView("Priority", &disabled, integerConvertor(0, 7, -1, 0), 3, 1));
    form.add(textEditView("Key", &key));
    form.add(passwordEditView("Secret", &secret, passwordConvertor(0, 64), false,
                              getHidePasswordsFlag()));
    form.add(passwordView("Password", &own, passwordConvertor(0, 64)));
    form.add(pairView("Range", textView("Low", &low, integerConvertor(0, 99, -1, 0), 4, 1),
                      textView("High", &high, integerConvertor(0, 99, -1, 0), 4, 1), "/"));
    form.add(textBoxView("Comment", &notes, textConvertor(0, 99, false), 24, 3));
    form.add(optionalTextBoxView("Default", &state, &optional, integerConvertor(0, 99, -1, 0)));
    form.add(textSlotBoxView("Unset", &missing, numberConvertor(0, 100), 8));
    // The thresholds 50, 80 and 101 pair by position with the three names and colours.
    vform::Row& bar =
        form.add(numBarView("Load", &load, numberConvertor(0, 100), false, 12, 0, 100,
                            vector<unsigned int>{50, 80, 101}, vector<string>{"low", "mid", "high"},
                            vector<Color>{Color(0, 160, 0), Color(220, 160, 0), Color(220, 0, 0)}));
    form.add(readOnlyCheckBoxView("Running", &running));
    form.open();
    // A history for the bar.
    for (unsigned int i = 0; i < 40; ++i) {
        // i*37 modulo 70 walks the loads through 30 to 99; for example, i = 2 gives 74 % 70 = 4,
        // so 34. Each reload adds a point.
        load = 30 + (i * 37) % 70;
        bar.view->reload();
    }
    // Typing 1400 into MTU gives the blue edited caption, and disabling Priority greys its row.
    form.retype(edited.widget, "1400");
    off.view->disable();
    wgui::pump();
    // pumpFor gives the form time to repaint before its client area is saved as a PNG in the
    // screenshot directory.
    wgui::pumpFor(100);
    std::string path = wgui::screenshotDir() + "/field-views-text.png";
    EXPECT_TRUE(wgui::saveClientPNG(form.hwnd(), path));
}

} // namespace
