// Nested hide and show, disable and enable across the choice-like view
// kinds: the widget hides with the first hide and shows again only with the
// matching show; a hidden or disabled view is not active (the radio view is
// always active, the link view never).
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
#include "views/text_view.h"
#include "uik/enumeration.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

MapEntry const NAMES[] = {{1, "one"}, {2, "two"}, {0, nullptr}};

class Items : public IItemViewFactory {
public:
    IView* createItemView(void* element) override {
        return stringView("", element, Reference<IConvertor>(textConvertor(0, 9, false)), 6);
    }
    void* valueBuffer() override { return &buffer; }
    vector<string> buffer;
};

struct Record {
    unsigned int number = 1, address = 0x0100007F;
    unsigned char flag = 1, state = 1;
    int port = 80;
    NumberPair set = {1, 0};
    vector<string> list;
    string text = "x";
};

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
         false},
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
        IWindow* shown = row.widget ? row.widget : row.label;
        ASSERT_NE(nullptr, shown);
        EXPECT_TRUE(row.view->isActive());

        row.view->hide();
        row.view->hide();
        row.view->show();
        EXPECT_FALSE(shown->isVisible() && k.followsCounts);
        EXPECT_EQ(!k.followsCounts, row.view->isActive());
        row.view->show();
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(row.view->isActive());

        row.view->disable();
        row.view->disable();
        row.view->enable();
        EXPECT_EQ(!k.followsCounts, row.view->isActive());
        row.view->enable();
        EXPECT_TRUE(row.view->isActive());
        EXPECT_TRUE(row.view->isValid());
    }
}

} // namespace
