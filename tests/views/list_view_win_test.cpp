// The value list view on screen: editors added to reach the minimum, the
// add and remove buttons at the bounds, the keys of the empty box and of
// the editors, the optional list's default, the read-only list that hides
// while empty, and an inactive list that keeps what is stored.
#include <windows.h>

#include "choice_view_fixtures_win.h"
#include "values/accessor.h"
#include "views/set_list_view.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "values/wrapper_convertors.h"
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

using cview::rowState;
using vform::str;

namespace {

typedef vector<string> Names;

// An optional list: the state byte, then the list.
struct OptionalNames {
    unsigned char state;
    Names list;
};

class NameItems : public IItemViewFactory {
public:
    IView* createItemView(void* element) override {
        // The string view publishes what is typed, as list items should.
        return stringView("", element, Reference<IConvertor>(textConvertor(1, 20, false)), 10);
    }
    void* valueBuffer() override { return &buffer; }
    Names buffer;
};

Names names(std::vector<char const*> texts) {
    Names out;
    for (char const* t : texts)
        out.push_back(string(t));
    return out;
}

std::vector<std::string> texts(Names const& list) {
    std::vector<std::string> out;
    for (unsigned int i = 0; i < list.size(); ++i)
        out.push_back(str(list[i]));
    return out;
}

// The list's item editors in order, and the buttons beside each.
struct Items {
    std::vector<IWindow*> edits;
    std::vector<IWindow*> buttons;
    explicit Items(IWindow* header) {
        IWindow* pane = header->getParent();
        std::vector<std::pair<int, IWindow*>> found;
        for (IWindow* row = pane->getChild(nullptr); row; row = pane->getChild(row)) {
            if (row == header || !row->isVisible())
                continue;
            IWindow* edit = row->getChild(nullptr);
            if (!edit || !edit->cast(ITextEdit::ID))
                continue;
            found.push_back({row->getBounds().top, row});
        }
        std::sort(found.begin(), found.end());
        for (auto const& f : found) {
            edits.push_back(f.second->getChild(nullptr));
            buttons.push_back(f.second->getChild(edits.back()));
        }
    }
    size_t size() const { return edits.size(); }
};

// The compact buttons: remove in the top band, add in the bottom one.
void clickButton(vform::Form& form, IWindow* buttons, bool add) {
    Point c = cview::clientCentre(form, buttons);
    int quarter = buttons->getBounds().height() / 4;
    wgui::postClick(form.hwnd(), Point(c.x, add ? c.y + quarter : c.y - quarter));
    wgui::pump();
}

IView* listOf(Names* data, unsigned int min, unsigned int max, bool hideWhenEmpty = false,
              unsigned char* state = nullptr, IConvertor* def = nullptr) {
    return setListView("Names", data, Reference<IAccessor>(stringAccessor()),
                       Reference<IItemViewFactory>(new NameItems), min, max, hideWhenEmpty, state,
                       def);
}

TEST(ListViewOnScreen, MinimumAddsEmptyEditorsThatUpdateKeeps) {
    Names data;
    vform::Form form;
    vform::Row& row = form.add(listOf(&data, 1, 0x80000000u));
    form.open();
    EXPECT_EQ(1u, Items(row.widget).size());
    EXPECT_EQ(1, rowState(row.label, 0));
    row.view->update();
    EXPECT_EQ(1u, Items(row.widget).size());
    // The empty editor is invalid until the user types.
    EXPECT_FALSE(row.view->isValid());
    form.type(Items(row.widget).edits[0], "eth1");
    EXPECT_TRUE(row.view->isValid());
    row.view->save();
    EXPECT_EQ(std::vector<std::string>{"eth1"}, texts(data));
}

TEST(ListViewOnScreen, ButtonsFollowTheBounds) {
    Names data = names({"a", "b", "c"});
    vform::Form form;
    vform::Row& row = form.add(listOf(&data, 0, 3));
    form.open();
    Items items(row.widget);
    ASSERT_EQ(3u, items.size());
    clickButton(form, items.buttons[0], true); // at the maximum: nothing
    EXPECT_EQ(3u, Items(row.widget).size());
    clickButton(form, items.buttons[1], false);
    EXPECT_EQ(2u, Items(row.widget).size());
    EXPECT_EQ(1, rowState(row.label, 0));
    clickButton(form, Items(row.widget).buttons[0], true); // enabled again
    Items after(row.widget);
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ("", str(after.edits[1]->getText()));
    EXPECT_TRUE(after.edits[1]->hasFocus());
    form.type(after.edits[1], "x");
    row.view->save();
    EXPECT_EQ((std::vector<std::string>{"a", "x", "c"}), texts(data));
}

TEST(ListViewOnScreen, KeysOfTheEmptyBoxAndTheEditors) {
    struct Case {
        char typed;
        char const* text;
    } const cases[] = {{'a', "a"}, {' ', ""}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        Names data;
        vform::Form form;
        vform::Row& row = form.add(listOf(&data, 0, 0x80000000u));
        form.open();
        EXPECT_EQ(0u, Items(row.widget).size());
        IWindow* box = row.widget->getChild(nullptr);
        box->requestFocus();
        wgui::pump();
        wgui::postChar(form.hwnd(), c.typed);
        wgui::pump();
        Items items(row.widget);
        ASSERT_EQ(1u, items.size());
        EXPECT_EQ(c.text, str(items.edits[0]->getText()));
        EXPECT_FALSE(row.widget->isVisible()); // the header hides
    }

    Names data = names({"a", "b"});
    vform::Form form;
    vform::Row& row = form.add(listOf(&data, 0, 0x80000000u));
    form.open();
    Items items(row.widget);
    // Backspace edits a non-empty editor...
    form.key(items.edits[1], VK_END);
    wgui::postChar(form.hwnd(), 8);
    wgui::pump();
    EXPECT_EQ(2u, Items(row.widget).size());
    // ...and removes an empty one, focusing the one now last.
    wgui::postChar(form.hwnd(), 8);
    wgui::pump();
    Items left(row.widget);
    ASSERT_EQ(1u, left.size());
    EXPECT_TRUE(left.edits[0]->hasFocus());
    // Insert adds an editor before; Delete in it removes it again.
    form.key(left.edits[0], VK_INSERT);
    ASSERT_EQ(2u, Items(row.widget).size());
    EXPECT_EQ("a", str(Items(row.widget).edits[1]->getText()));
    form.key(Items(row.widget).edits[0], VK_DELETE);
    EXPECT_EQ(1u, Items(row.widget).size());
    // Deleting the last item shows the empty box again.
    form.key(Items(row.widget).edits[0], VK_END);
    wgui::postChar(form.hwnd(), 8);
    wgui::postChar(form.hwnd(), 8);
    wgui::pump();
    EXPECT_EQ(0u, Items(row.widget).size());
    EXPECT_TRUE(row.widget->isVisible());
    string title, text;
    row.view->explainError(title, text);
    EXPECT_EQ("Wrong Names", str(title));
    EXPECT_EQ("Error in Names - at least one entry expected!", str(text));
}

TEST(ListViewOnScreen, PublishesTheListAsTheUserEditsIt) {
    Names data = names({"a"});
    vform::Form form;
    vform::Row& row = form.add(listOf(&data, 0, 0x80000000u));
    form.open();
    // Without listeners the value is read on request.
    EXPECT_EQ(std::vector<std::string>{"a"}, texts(*static_cast<Names*>(row.view->value())));
    Reference<cview::Counter> heard(new cview::Counter);
    row.view->addValueListener(heard);
    form.type(Items(row.widget).edits[0], "b"); // over the selected text
    EXPECT_GT(heard->count, 0);
    EXPECT_EQ(std::vector<std::string>{"b"}, texts(*static_cast<Names*>(row.view->value())));
    EXPECT_EQ(1, rowState(row.label, 0));
    int before = heard->count;
    clickButton(form, Items(row.widget).buttons[0], true);
    EXPECT_GT(heard->count, before);
    EXPECT_EQ(2u, static_cast<Names*>(row.view->value())->size());
    row.view->removeValueListener(heard);
    // The stored list is untouched until the form saves.
    EXPECT_EQ(std::vector<std::string>{"a"}, texts(data));
}

TEST(ListViewOnScreen, BoundsFromTheDeviceAndTheDescriptor) {
    // More elements than the maximum: shown whole, invalid, nothing dropped.
    Names data = names({"a", "b", "c"});
    vform::Form form;
    vform::Row& over = form.add(listOf(&data, 0, 2));
    form.open();
    Names none;
    vform::Form other(Rect(520, 40, 960, 400));
    vform::Row& huge = other.add(listOf(&none, 1000, 0x80000000u));
    other.open();
    EXPECT_EQ(3u, Items(over.widget).size());
    EXPECT_EQ(3, rowState(over.label, 0));
    over.view->save();
    EXPECT_EQ(3u, data.size());
    // A minimum beyond reach adds at most 100 editors and stays invalid.
    EXPECT_EQ(MAX_PADDING_EDITORS, Items(huge.widget).size());
    EXPECT_EQ(2, rowState(huge.label, 0));
}

TEST(ListViewOnScreen, OptionalDefaultReadOnlyHidingAndInactiveSave) {
    OptionalNames record;
    record.state = 2;
    record.list = names({"x", "y"});
    member at = {offsetof(OptionalNames, list), nullptr};
    Reference<IConvertor> def(optionalConvertor(
        at,
        Reference<IConvertor>(arrayConvertor(Reference<IAccessor>(stringAccessor()),
                                             Reference<IConvertor>(textConvertor(0, 20, false)),
                                             false)),
        false));
    vform::Form form;
    vform::Row& optional =
        form.add(listOf(&record.list, 0, 0x80000000u, false, &record.state, def));
    form.open();
    Names shown;
    vform::Form second(Rect(520, 40, 960, 400));
    vform::Row& readOnly = second.add(listOf(&shown, NO_MINIMUM, 0, true));
    second.open();
    Names kept = names({"p", "q"});
    vform::Form third(Rect(40, 440, 480, 800));
    vform::Row& inactive = third.add(listOf(&kept, 0, 0x80000000u));
    third.open();

    // State 2: no items of the object's own; the box shows the default.
    EXPECT_EQ(0u, Items(optional.widget).size());
    EXPECT_EQ("x, y", str(optional.widget->getChild(nullptr)->getText()));
    EXPECT_TRUE(optional.view->cast(211));

    // Read-only and empty: hidden; shown again when elements arrive.
    EXPECT_FALSE(readOnly.label->isVisible());
    shown = names({"r"});
    readOnly.view->reload();
    EXPECT_TRUE(readOnly.label->isVisible());
    EXPECT_EQ(1u, Items(readOnly.widget).size());

    // Disabled: the stored list stays whole.
    third.retype(Items(inactive.widget).edits[0], "changed");
    inactive.view->disable();
    inactive.view->save();
    EXPECT_EQ((std::vector<std::string>{"p", "q"}), texts(kept));
    inactive.view->enable();
}

} // namespace
