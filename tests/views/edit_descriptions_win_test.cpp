// What a form tells of the user's edits for the notice of a lost link, on
// screen: each changed field once, under its caption, with the value it
// sends (a switch's state, the picked button's name, the typed text), and
// a field that carries a secret without its text, whether the field's kind
// marked its view or the view is one made for secrets.
#include <windows.h>

#include "choice_view_fixtures_win.h"
#include "values/text_convertors.h"
#include "views/choice_views.h"
#include "views/pair_view.h"
#include "views/password_view.h"
#include "views/text_view.h"
#include "views/view_group.h"
#include "widgets/check_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using vform::str;

namespace {

// Two choices, 10 named "10M" and 100 named "100M". Values::speed starts at 10, so picking the
// button at index 1 moves it to 100, and the group tells "Speed: 100M".
Reference<cview::MutableEnum> speeds() {
    return new cview::MutableEnum({{10, "10M"}, {100, "100M"}});
}

// The radio buttons of a radio row, framed or not, in order.
std::vector<IWindow*> radioButtons(vform::Row& row) {
    // The search starts at the row's widget or, when the row has none, at the label's first child.
    // It steps through the label's children until it reaches one that has children of its own;
    // with none found, the result is empty.
    IWindow* pane = row.widget ? row.widget : row.label->getChild(nullptr);
    while (pane && !pane->getChild(nullptr))
        pane = row.label->getChild(pane);
    // getChild(nullptr) gives the first child and getChild(c) the one after c. Only the children
    // that answer the check-box interface are kept, so a frame's caption or other parts are
    // skipped and index 1 is the second button.
    std::vector<IWindow*> buttons;
    for (IWindow* c = pane ? pane->getChild(nullptr) : nullptr; c; c = pane->getChild(c))
        if (c->cast(ICheckBox::ID))
            buttons.push_back(c);
    return buttons;
}

// The group's descriptions are turned into std::string so that EXPECT_EQ can compare them with
// literals and print them on failure.
std::vector<std::string> describe(ViewGroup* group) {
    vector<string> edits;
    group->describeEdits(edits);
    std::vector<std::string> out;
    for (string const& edit : edits)
        out.push_back(str(edit));
    return out;
}

// A fresh set of stored values for each case. off starts at 0 and on at 1, so one click flips
// each. secret also feeds the pair's second half, which is why that case expects "5-old-secret".
struct Values {
    unsigned char off = 0;
    unsigned char on = 1;
    unsigned int speed = 10;
    string name = "old";
    string secret = "old-secret";
};

TEST(EditDescriptionsOnScreen, EachEditIsToldOnceWithWhatItSends) {
    struct Case {
        char const* what;
        // Lays the views out in the form and registers them in the group.
        std::function<void(vform::Form&, ViewGroup*, Values&)> build;
        // The user's edit, once the form is open.
        std::function<void(vform::Form&)> edit;
        std::vector<std::string> told;
    };
    // The rows in the order build added them. The edit lambdas look rows up by index only when
    // they run, after build has filled the vector.
    std::vector<vform::Row*> rows;
    // The view is returned so that a case can chain a call such as markSecret onto it.
    auto add = [&](vform::Form& form, ViewGroup* group, IView* view) {
        rows.push_back(&form.add(view));
        group->add(nullptr, view);
        return view;
    };
    // The row is captured by value and the vector by reference. The cases array is made before any
    // form exists, so the widget is found only when the edit runs.
    auto click = [&](int row) {
        return [&, row](vform::Form& form) { cview::clickOn(form, rows[row]->widget); };
    };
    auto pick = [&](int row, int button) {
        return [&, row, button](vform::Form& form) {
            cview::clickOn(form, radioButtons(*rows[row])[button]);
        };
    };
    auto typeInto = [&](int row, char const* text) {
        return [&, row, text](vform::Form& form) { form.retype(rows[row]->widget, text); };
    };
    Case const cases[] = {
        {"a check box switched on",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             add(f, g, checkBoxView("Passive", &v.off));
         },
         click(0),
         {"Passive: on"}},
        {"a check box switched off",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             add(f, g, checkBoxView("Passive", &v.on));
         },
         click(0),
         {"Passive: off"}},
        {"a framed radio pick",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             add(f, g, radioView("Speed", &v.speed, speeds(), true));
         },
         pick(0, 1),
         {"Speed: 100M"}},
        {"a radio pick in a row",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             add(f, g, radioView("Speed", &v.speed, speeds(), false));
         },
         pick(0, 1),
         {"Speed: 100M"}},
        {"a radio pick without a caption row (a window's selector)",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             // The row is added with a null second argument and the view is registered by hand, so
             // radioButtons has to find the buttons through the label's children.
             IView* view = radioView("Speed", &v.speed, speeds(), false);
             rows.push_back(&f.addWith(view, nullptr));
             g->add(nullptr, view);
         },
         pick(0, 1),
         {"Speed: 100M"}},
        {"typed text",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             add(f, g, stringView("Host Name", &v.name, textConvertor(0, 64, false), 16));
         },
         typeInto(0, "uplink"),
         {"Host Name: uplink"}},
        {"one half of a pair",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             // Both halves share one convertor. Only the pair widget's first child, the From
             // field, is retyped to "5", so the To half keeps "old-secret" and the two are joined
             // by "-".
             Reference<IConvertor> text(textConvertor(0, 64, false));
             add(f, g,
                 pairView("Window", stringView("From", &v.name, text, 8),
                          stringView("To", &v.secret, text, 8), "-"));
         },
         [&](vform::Form& form) { form.retype(rows[0]->widget->getChild(nullptr), "5"); },
         {"Window: 5-old-secret"}},
        {"a field and its alias show one value: told once, as typed",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             // Both fields are bound to the same v.name. Typing "uplink" into the copy, row 1,
             // must give exactly one line, under the copy's caption.
             Reference<IConvertor> text(textConvertor(0, 64, false));
             add(f, g, stringView("Host Name", &v.name, text, 16));
             add(f, g, stringView("Host Name (copy)", &v.name, text, 16));
         },
         typeInto(1, "uplink"),
         {"Host Name (copy): uplink"}},
        {"a text field whose kind carries a secret",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             // The view's kind is marked as secret after it is added, so the typed text must be
             // replaced by the placeholder.
             add(f, g, stringView("Shared Secret", &v.secret, textConvertor(0, 64, false), 16))
                 ->markSecret();
         },
         typeInto(0, "newsecret9"),
         {"Shared Secret: (a new password)"}},
        {"a password edit following Hide Passwords",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             add(f, g,
                 passwordEditView("Shared Secret", &v.secret, textConvertor(0, 64, false), false,
                                  nullptr));
         },
         typeInto(0, "newsecret9"),
         {"Shared Secret: (a new password)"}},
        {"a password that is only entered",
         [&](vform::Form& f, ViewGroup* g, Values& v) {
             // A view made for secrets: the placeholder is expected without any marking.
             add(f, g, textEditView("New Password", &v.secret));
         },
         typeInto(0, "hunter22"),
         {"New Password: (a new password)"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are cleared so that each case's indexes start at 0 again. The values, form and
        // group are new for each case, so no edit leaks into the next.
        rows.clear();
        Values values;
        vform::Form form;
        Reference<ViewGroup> group(createViewGroup(nullptr, nullptr));
        c.build(form, group, values);
        form.open();
        // Opening the form alone must describe nothing, so any line seen later comes from the
        // edit.
        EXPECT_TRUE(describe(group).empty()) << "nothing told before an edit";
        c.edit(form);
        // The whole vector is compared, so a field told twice, or an extra line, fails even when
        // the text is right.
        EXPECT_EQ(c.told, describe(group));
    }
}

} // namespace
