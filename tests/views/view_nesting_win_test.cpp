// Nested hide and show, disable and enable across the choice-like view
// kinds: the widget hides with the first hide and shows again only with the
// matching show; a hidden or disabled view is not active (the link view
// never is). A read-only (disabled) view of every editable kind takes no
// clicks or keys and its save writes nothing.
#include <windows.h>

#include "choice_view_fixtures_win.h"
#include "values/accessor.h"
#include "values/address_convertors.h"
#include "views/address_views.h"
#include "views/choice_views.h"
#include "values/convertor.h"
#include "views/not_toggle_view.h"
#include "values/number_convertors.h"
#include "views/optional_views.h"
#include "views/set_list_view.h"
#include "views/set_view.h"
#include "values/text_convertors.h"
#include "views/pair_view.h"
#include "views/password_view.h"
#include "views/text_view.h"
#include "uik/enumeration.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The last entry, with a null name, marks the end of the table.
MapEntry const NAMES[] = {{1, "one"}, {2, "two"}, {0, nullptr}};

// Builds one string view over each list element and gives the list view a vector of strings as its
// value buffer.
class Items : public IItemViewFactory {
public:
    IView* createItemView(void* element) override {
        return stringView("", element, Reference<IConvertor>(textConvertor(0, 9, false)), 6);
    }
    void* valueBuffer() override { return &buffer; }
    vector<string> buffer;
};

// Starting values that each view kind can show and that pass validation; changeBehind replaces
// every one of them.
struct Record {
    unsigned int number = 1, address = 0x0100007F;
    unsigned char flag = 1, state = 1;
    int port = 80;
    NumberPair set = {1, 0};
    vector<string> list;
    string text = "x";
};

// name labels the failures through SCOPED_TRACE, and make builds the view over the test's Record.
// Every entry in both tables sets followsCounts to true.
struct Kind {
    char const* name;
    std::function<IView*(Record&)> make;
    // Whether hiding or disabling the view makes it inactive.
    bool followsCounts;
};

TEST(ViewNestingOnScreen, HideShowDisableEnableNest) {
    Kind const kinds[] = {
        {"enum",
         [](Record& r) { return enumView("E", &r.number, createEnum(NAMES), false, false); }, true},
        {"combo",
         [](Record& r) {
             return comboView("C", &r.number, integerConvertor(0, 9, -1, 0), createEnum(NAMES),
                              false, 0, true);
         },
         true},
        {"radio", [](Record& r) { return radioView("R", &r.number, createEnum(NAMES), false); },
         true},
        {"check", [](Record& r) { return checkBoxView("B", &r.flag); }, true},
        {"set",
         [](Record& r) { return smallSetView("S", &r.set, createEnum(NAMES), true, 0, false); },
         true},
        {"list",
         [](Record& r) {
             return setListView("L", &r.list, stringAccessor(), new Items, 0, 0x80000000u, false,
                                nullptr, nullptr);
         },
         true},
        {"not",
         [](Record& r) {
             return notToggleView(&r.flag,
                                  textView("N", &r.port, integerConvertor(0, 99, -1, 0), 4, 1));
         },
         true},
        {"optional",
         [](Record& r) {
             return optionalValueView(&r.state, "O",
                                      textView("O", &r.port, integerConvertor(0, 99, -1, 0), 4, 1),
                                      "", nullptr);
         },
         true},
        {"address",
         [](Record& r) { return ipAddressView("A", &r.address, ipAddressConvertor(true)); }, true},
    };
    for (Kind const& k : kinds) {
        SCOPED_TRACE(k.name);
        Record record;
        vform::Form form;
        vform::Row& row = form.add(k.make(record));
        form.open();
        // When createWidget gives null, the caption fills the whole row and stands for the view.
        IWindow* shown = row.widget ? row.widget : row.label;
        ASSERT_NE(nullptr, shown);
        EXPECT_TRUE(row.view->isActive());

        // Two hides and one show leave one hide still unmatched, so the view stays hidden and
        // inactive.
        row.view->hide();
        row.view->hide();
        row.view->show();
        EXPECT_FALSE(shown->isVisible() && k.followsCounts);
        EXPECT_EQ(!k.followsCounts, row.view->isActive());
        row.view->show();
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(row.view->isActive());

        // Disabling nests in the same way: after two disables and one enable the view is still
        // inactive.
        row.view->disable();
        row.view->disable();
        row.view->enable();
        EXPECT_EQ(!k.followsCounts, row.view->isActive());
        row.view->enable();
        EXPECT_TRUE(row.view->isActive());
        // After the matching enable, the view is active again and the Record's starting values
        // still pass validation.
        EXPECT_TRUE(row.view->isValid());
    }
}

// The windows under the window that take input themselves: the leaves.
void collectLeaves(IWindow* window, std::vector<IWindow*>& out) {
    // The whole-row marker is not a real window, so it is skipped like null. A window with no
    // children is a leaf, and its children are visited in getChild order.
    if (!window || window == wholeRowMarker())
        return;
    IWindow* child = window->getChild(nullptr);
    if (!child)
        out.push_back(window);
    for (; child; child = window->getChild(child))
        collectLeaves(child, out);
}

// What a save writes, read back as text.
std::string contents(Record const& r) {
    // Every field goes into one string, so a single comparison covers the whole record. List
    // elements are added one by one.
    std::string out = std::to_string(r.number) + " " + std::to_string(r.address) + " " +
                      std::to_string(r.flag) + " " + std::to_string(r.state) + " " +
                      std::to_string(r.port) + " " + std::to_string(r.set.first) + "/" +
                      std::to_string(r.set.second) + " " + vform::str(r.text);
    for (unsigned int i = 0; i < r.list.size(); ++i)
        out += " " + vform::str(r.list[i]);
    return out;
}

// Other values than Record's first ones, each still one a view can show.
void changeBehind(Record& r) {
    // Each value differs from Record's starting one, so a save that wrote the view's shown value
    // would change contents.
    r.number = 2;
    r.address = 0x0200000A;
    r.flag = 0;
    r.state = 0;
    r.port = 7;
    r.set = NumberPair{2, 0};
    r.list.push_back(string("z"));
    r.text = "y";
}

// A condition's "makero" disables the view: every part of it refuses the
// user's clicks and keys (nothing is changed once it is writable again),
// and saving it then writes nothing, whatever it shows.
TEST(ViewNestingOnScreen, AReadOnlyViewTakesNoInputAndWritesNothing) {
    Kind const kinds[] = {
        {"text",
         [](Record& r) { return textView("T", &r.port, integerConvertor(0, 99, -1, 0), 4, 1); },
         true},
        {"string",
         [](Record& r) { return stringView("S", &r.text, textConvertor(0, 9, false), 6); }, true},
        {"password",
         [](Record& r) { return passwordView("P", &r.text, textConvertor(0, 9, false)); }, true},
        {"enum",
         [](Record& r) { return enumView("E", &r.number, createEnum(NAMES), false, false); }, true},
        {"combo",
         [](Record& r) {
             return comboView("C", &r.number, integerConvertor(0, 9, -1, 0), createEnum(NAMES),
                              false, 0, true);
         },
         true},
        {"radio", [](Record& r) { return radioView("R", &r.number, createEnum(NAMES), false); },
         true},
        {"framed radio",
         [](Record& r) { return radioView("F", &r.number, createEnum(NAMES), true); }, true},
        {"check", [](Record& r) { return checkBoxView("B", &r.flag); }, true},
        {"set",
         [](Record& r) { return smallSetView("S", &r.set, createEnum(NAMES), true, 0, false); },
         true},
        {"list",
         [](Record& r) {
             return setListView("L", &r.list, stringAccessor(), new Items, 0, 0x80000000u, false,
                                nullptr, nullptr);
         },
         true},
        {"not",
         [](Record& r) {
             return notToggleView(&r.flag,
                                  textView("N", &r.port, integerConvertor(0, 99, -1, 0), 4, 1));
         },
         true},
        {"optional",
         [](Record& r) {
             return optionalValueView(&r.state, "O",
                                      textView("O", &r.port, integerConvertor(0, 99, -1, 0), 4, 1),
                                      "", nullptr);
         },
         true},
        {"address",
         [](Record& r) { return ipAddressView("A", &r.address, ipAddressConvertor(true)); }, true},
        {"pair",
         [](Record& r) {
             return pairView("W", textView("", &r.port, integerConvertor(0, 99, -1, 0), 4, 1),
                             enumView("", &r.number, createEnum(NAMES), false, false), "/");
         },
         true},
        {"label", [](Record& r) { return labelView("X", &r.text); }, true},
    };
    for (Kind const& k : kinds) {
        SCOPED_TRACE(k.name);
        Record record;
        vform::Form form;
        vform::Row& row = form.add(k.make(record));
        form.open();
        // A value outside a combo's suggestions shows as a change from the start.
        bool changed = row.view->isChanged();
        row.view->disable();
        EXPECT_FALSE(row.view->isActive());
        std::vector<IWindow*> leaves;
        collectLeaves(row.label, leaves);
        collectLeaves(row.widget, leaves);
        ASSERT_FALSE(leaves.empty());
        // A hidden leaf cannot be clicked, so it is skipped. Each visible leaf gets a click, then
        // a space and a digit posted to the host window, which covers toggles as well as edits.
        for (IWindow* leaf : leaves) {
            if (!leaf->isVisible())
                continue;
            cview::clickOn(form, leaf);
            wgui::postChar(form.hwnd(), ' ');
            wgui::postChar(form.hwnd(), '3');
            wgui::pump();
        }
        // The view is enabled again before isChanged is compared with its value from before
        // disable, so any input that got through shows as a change.
        row.view->enable();
        EXPECT_EQ(row.view->isChanged(), changed) << "input reached the read-only view";
        row.view->disable();
        // The record is changed behind the disabled view, as an update from the device would do,
        // and a snapshot is taken before saving.
        changeBehind(record);
        std::string device = contents(record);
        row.view->save();
        // The read-only view's save must leave the record exactly as the snapshot found it.
        EXPECT_EQ(contents(record), device);
    }
}

} // namespace
