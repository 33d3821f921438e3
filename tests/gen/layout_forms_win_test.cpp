// Layout slots in real forms under Wine: the fixture set's tabbed form over
// its device state (tab pages hidden and shown by their counted views, the
// deck that follows the selector field, the group section, the grid), a
// deck over a number without names followed as it is typed, the grid-cell
// form, and a toolbar whose children add buttons by position, with
// the screenshots desc-layout.png and desc-toolbar.png; conditions on fields
// in a grid and a group (desc-grid-conditions.png), and edits a record holds
// back in a grid's cells staying shown; the fields before a
// form's first tab on that tab's page (desc-leading-fields.png); a table pane over
// the simulated device's table with a value filter and a deck column; and
// the tabbed form committed with OK to the device's state service.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/change_events.h"
#include "data/login_info.h"
#include "data/object.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "devsim/core/state_service.h"
#include "devsim/core/table_service.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/jsparser.h"
#include "gen/slot_labels.h"
#include "gen/slot_toolbar.h"
#include "gen/views.h"
#include "data/error_text.h"
#include "views/shared_edit.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_commands.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "objwin/table_pane_filter.h"
#include "uik/settings_message.h"
#include "uik/tabs.h"
#include "uik/toolbar.h"
#include "widgets/check_box.h"
#include "widgets/text_edit.h"
#include "widgets/table.h"
#include "device_state.h"
#include "parse_helpers.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

namespace {

std::string fixture(char const* name) {
    return readFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/" + name) +
           " ";
}

// A fixture container with the state objects at its path; its form opened
// in a host with the views the slots made.
struct FixtureForm {
    explicit FixtureForm(char const* container)
        : setText(fixture("services.jg")), stateText(fixture("state.jg")), type(ctype()) {
        setParser.feed(setText.data(), static_cast<unsigned>(setText.size()));
        stateParser.feed(stateText.data(), static_cast<unsigned>(stateText.size()));
        JSNode* node = findContainer(setParser.result(), container);
        if (!node)
            return;
        type->addSlotsFromNode(node, type->setupFromNode(node));
        realized = type->realize();
    }
    // The first container of a descriptor text of its own.
    struct OwnText {};
    FixtureForm(OwnText, char const* text) : setText(std::string(text) + " "), type(ctype()) {
        setParser.feed(setText.data(), static_cast<unsigned>(setText.size()));
        JSNode* node = setParser.result();
        if (!node)
            return;
        type->addSlotsFromNode(node, type->setupFromNode(node));
        realized = type->realize();
    }
    ~FixtureForm() {
        if (host) {
            host->destroy();
            wgui::pumpFor(10);
        }
        window = nullptr;
        host = nullptr;
        delete views;
        if (object)
            object->release();
        type->release();
        delete type;
    }
    // Opens the form over state object i, as the type opens its objects.
    bool open(unsigned int i) {
        std::vector<unsigned int> path;
        for (unsigned int const* word = type->path(); word && *word != 0xFFFFFFFFu; ++word)
            path.push_back(*word);
        std::vector<kx::message> objects = stateObjects(stateParser.result(), path);
        if (i >= objects.size())
            return false;
        object = type->create();
        object->addRef();
        object->setID(i + 1);
        object->getPacker()->load(objects[i], object);
        show();
        return true;
    }
    // Opens the form over a new object that the fill sets up.
    void openNew(void (*fill)(FixtureForm& form)) {
        object = type->create();
        object->addRef();
        object->setID(1);
        fill(*this);
        show();
    }
    void show() {
        window = fieldObjectWindow(object, static_cast<int>(type->formLayout()), false, true);
        views = new Views(type->slotCount());
        type->addViews(window.get(), object, false, *views);
        window->reload();
        host = openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                          Rect(Point(40, 40), Point(520, 520)));
        wgui::pumpFor(30);
    }
    IView* view(char const* name) {
        Slot* slot = type->slot(name);
        for (unsigned int i = 0; !slot && i < type->slotCount(); ++i)
            if (type->slotAt(i) && type->slotAt(i)->name() &&
                std::string(type->slotAt(i)->name()) == name)
                slot = type->slotAt(i);
        return slot ? views->at(slot->index()) : nullptr;
    }
    unsigned int& number(char const* name) {
        return *static_cast<unsigned int*>(type->slot(name)->valueIn(CType::recordOf(object)));
    }
    void screenshot(char const* file) {
        HWND top = host->getHandle();
        UpdateWindow(top);
        EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/" + file));
    }

    std::string setText, stateText;
    JSParser setParser, stateParser;
    CType* type;
    bool realized = false;
    IObject* object = nullptr;
    Reference<ObjectWindow> window;
    Views* views = nullptr;
    Reference<wgui::Host> host;
};

TEST(LayoutFormsWin, TabsDeckGroupAndGridOverTheDeviceState) {
    FixtureForm form("Interface");
    ASSERT_TRUE(form.realized);
    EXPECT_EQ(form.type->formLayout(), 1u);
    ASSERT_TRUE(form.open(0)); // mode 1 ("static"), shaping on
    ITabbedPane* tabs = static_cast<ITabbedPane*>(form.window->cast(ITabbedPane::ID));
    ASSERT_NE(tabs, nullptr);
    // General, the named deck's own page, then Options (a higher order).
    EXPECT_EQ(tabs->getTabCount(), 3);
    int const page = tabs->findTab("Options");
    EXPECT_EQ(page, 2);
    // The deck shows the pane of the selector's value, and follows it.
    IView* address = form.view("Address");
    IView* lease = form.view("Lease");
    ASSERT_TRUE(address && lease);
    EXPECT_TRUE(address->isActive());
    EXPECT_FALSE(lease->isActive());
    // The group is on: its section shows its fields.
    ASSERT_NE(form.view("Burst"), nullptr);
    EXPECT_TRUE(form.view("Burst")->isActive());
    EXPECT_FALSE(form.window->isChanged());
    form.screenshot("desc-layout.png");

    tabs->select(page);
    wgui::pumpFor(20);
    form.screenshot("desc-layout-options.png");
    tabs->select(0);
    wgui::pumpFor(10);

    form.number("Mode") = 2;
    form.window->reload();
    wgui::pumpFor(20);
    EXPECT_FALSE(address->isActive());
    EXPECT_TRUE(lease->isActive());

    // The Options page hidden by two conditions needs two shows; hiding the
    // selected page moves the selection on.
    IView* options = form.view("Options");
    ASSERT_NE(options, nullptr);
    tabs->select(page);
    options->hide();
    options->hide();
    EXPECT_NE(tabs->getSelected(), page);
    options->show();
    tabs->select(0);
    tabs->selectNext(false);
    EXPECT_NE(tabs->getSelected(), page) << "still hidden after one show";
    options->show();
    tabs->select(0);
    tabs->selectNext(false);
    EXPECT_EQ(tabs->getSelected(), page);
}

void collectShownEdits(IWindow* window, std::vector<IWindow*>& out) {
    if (window->cast(ITextEdit::ID) && window->isShown())
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectShownEdits(child, out);
}

// The edit takes the focus with its whole text selected, so that what is
// typed next replaces it.
void focusWithAllSelected(IWindow* edit) {
    edit->requestFocus();
    wgui::pump();
    static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
}

TEST(LayoutFormsWin, TypingInTheTabbedFormChangesItsRecord) {
    FixtureForm form("Interface");
    ASSERT_TRUE(form.open(0));
    std::vector<IWindow*> edits;
    collectShownEdits(static_cast<IWindow*>(form.window->cast(IWindow::ID)), edits);
    ASSERT_FALSE(edits.empty());
    IWindow* name = edits[0];
    EXPECT_EQ(std::string(name->getText().c_str()), "ether1");
    focusWithAllSelected(name);
    for (char c : std::string("wan9"))
        wgui::postChar(GetFocus(), c);
    wgui::pumpFor(30);
    EXPECT_TRUE(form.window->isChanged());
    EXPECT_TRUE(form.window->save(true));
    Slot* slot = form.type->slot("Name");
    EXPECT_EQ(*static_cast<string*>(slot->valueIn(CType::recordOf(form.object))), string("wan9"));
}

// A deck whose selector is a number without names shows the pane of the
// object's number when the form opens, and follows each valid number as it
// is typed, before the edit is committed.
TEST(LayoutFormsWin, DeckFollowsANumberWithoutNames) {
    FixtureForm form(FixtureForm::OwnText(),
                     "{title:'Extras', name:'Extras', path:[0x30,1], c:[{type:'number', "
                     "name:'Kind', id:'u2'}, {type:'deck', name:'Extra', selon:'Kind', "
                     "panes:[{vals:[1], c:[{type:'number', name:'Limit', id:'u5'}]}, {vals:[2], "
                     "c:[{type:'string', name:'Mark', id:'s6'}]}]}]}");
    ASSERT_TRUE(form.realized);
    form.openNew([](FixtureForm& f) { f.number("Kind") = 2; });
    IView* limit = form.view("Limit");
    IView* mark = form.view("Mark");
    ASSERT_TRUE(limit && mark);
    EXPECT_TRUE(mark->isActive()) << "the pane of the object's number";
    EXPECT_FALSE(limit->isActive());

    std::vector<IWindow*> edits;
    collectShownEdits(static_cast<IWindow*>(form.window->cast(IWindow::ID)), edits);
    ASSERT_FALSE(edits.empty());
    IWindow* kind = edits[0];
    ASSERT_EQ(std::string(kind->getText().c_str()), "2");
    focusWithAllSelected(kind);
    wgui::postChar(kind->getHandle(), '1');
    wgui::pumpFor(20);
    EXPECT_TRUE(limit->isActive()) << "follows the number typed";
    EXPECT_FALSE(mark->isActive());
    // A half-typed number keeps the pane; the next valid one moves it.
    wgui::postChar(kind->getHandle(), 'x');
    wgui::pumpFor(20);
    EXPECT_TRUE(limit->isActive());
    static_cast<ITextEdit*>(kind->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
    wgui::postChar(kind->getHandle(), '3');
    wgui::pumpFor(20);
    EXPECT_FALSE(limit->isActive()) << "no pane for 3";
    EXPECT_FALSE(mark->isActive());
}

TEST(LayoutFormsWin, GridCellsMakeAGridForm) {
    FixtureForm form("Panel");
    ASSERT_TRUE(form.realized);
    EXPECT_EQ(form.type->formLayout(), 2u);
    ASSERT_TRUE(form.open(0));
    ASSERT_TRUE(form.view("One") && form.view("Two"));
    EXPECT_TRUE(form.view("Two")->isValid());
    EXPECT_FALSE(form.window->isChanged());
}

// Conditions on fields inside a grid and a group hold as on the form's own
// fields: a "makero" condition that does not hold leaves its field read-only
// (shown, its edit disabled), and a "hide" condition that does not hold
// hides its field.
TEST(LayoutFormsWin, ConditionsHoldForFieldsInGridsAndGroups) {
    char const* const text =
        "{title:'Ranges', name:'Ranges', path:[0x30,2], c:["
        "{type:'cond', name:'open', makero:1, c:[{on:'Mode', pred:{type:'number', value:[1]}}]},"
        "{type:'cond', name:'shown', hide:1, c:[{on:'Mode', pred:{type:'number', value:[1]}}]},"
        "{type:'number', name:'Mode', id:'u1'},"
        "{type:'grid', name:'Bounds', cols:2, c:[{type:'number', name:'Low', id:'u2', on:'open'},"
        " {type:'number', name:'High', id:'u3'}, {type:'number', name:'Spare', id:'u6', "
        "on:'shown'}]},"
        "{type:'group', name:'Burst', c:[{type:'number', name:'Rate', id:'u4', on:'open'},"
        " {type:'number', name:'Size', id:'u5'}]}]}";
    struct Case {
        unsigned int mode;
        char const* edits;
        bool spareShown;
        char const* shot;
    } const cases[] = {{2, "2 222 444 ", false, "desc-grid-conditions.png"},
                       {1, "1 111 222 333 444 666 ", true, nullptr}};
    for (Case const& c : cases) {
        FixtureForm form(FixtureForm::OwnText(), text);
        ASSERT_TRUE(form.realized);
        static unsigned int mode;
        mode = c.mode;
        form.openNew([](FixtureForm& f) {
            f.number("Mode") = mode;
            unsigned int const values[] = {111, 222, 333, 444, 666};
            char const* const names[] = {"Low", "High", "Rate", "Size", "Spare"};
            for (unsigned int i = 0; i < 5; ++i)
                f.number(names[i]) = values[i];
            // The group is on: its section shows its fields.
            *static_cast<unsigned char*>(
                f.type->slot("Burst")->valueIn(CType::recordOf(f.object))) = 1;
        });
        std::vector<IWindow*> edits;
        collectShownEdits(static_cast<IWindow*>(form.window->cast(IWindow::ID)), edits);
        // In the order of the values, whatever the grid's cell order.
        std::vector<unsigned int> values;
        for (IWindow* edit : edits)
            if (edit->isEnabled())
                values.push_back(static_cast<unsigned int>(atoi(edit->getText().c_str())));
        std::sort(values.begin(), values.end());
        std::string shown;
        for (unsigned int value : values)
            shown += std::to_string(value) + " ";
        EXPECT_EQ(shown, c.edits) << "mode " << c.mode;
        EXPECT_NE(form.view("Low"), nullptr);
        // The read-only fields (Low and Rate) still show, disabled.
        EXPECT_EQ(edits.size(), values.size() + (c.mode == 1 ? 0u : 2u)) << "mode " << c.mode;
        ASSERT_NE(form.view("Spare"), nullptr);
        EXPECT_EQ(form.view("Spare")->isActive(), c.spareShown) << "mode " << c.mode;
        if (c.shot)
            form.screenshot(c.shot);
    }
}

// An owner that tells the form's listeners of a record that came.
class TellingOwner : public IObjectOwner {
public:
    void addListener(IObject*, EventListener* listener) override {
        listeners.push_back(Reference<EventListener>(listener));
    }
    void removeListener(IObject*, EventListener* listener) override {
        for (auto it = listeners.begin(); it != listeners.end(); ++it)
            if (it->get() == listener) {
                listeners.erase(it);
                return;
            }
    }
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "test"; }
    void changed(IObject*) override {}
    void tell(IObject* object) {
        std::vector<Reference<EventListener>> current(listeners);
        for (Reference<EventListener>& listener : current) {
            Reference<IBase> event(createContainerEvent(object, CONTAINER_CHANGED, 0, false));
            listener->onEvent(event);
        }
    }
    std::vector<Reference<EventListener>> listeners;
};

// A form opened before its object's first record came (a window restored at
// session start) judges "hide" and "makero" on the record when it comes,
// and again whenever the device changes it; hidden also inside a group
// that is hidden, and a group with a value of its own (a section) hides its
// header with its fields.
TEST(LayoutFormsWin, ConditionsFollowARecordThatComesAfterTheForm) {
    FixtureForm form(
        FixtureForm::OwnText(),
        "{title:'Ranges', name:'Ranges', path:[0x30,2], c:["
        "{type:'cond', name:'open', makero:1, c:[{on:'Mode', pred:{type:'number', value:[1]}}]},"
        "{type:'cond', name:'shown', hide:1, c:[{on:'Mode', pred:{type:'number', value:[1]}}]},"
        "{type:'number', name:'Mode', id:'u1'},"
        "{type:'number', name:'Low', id:'u2', on:'open'},"
        "{type:'number', name:'Spare', id:'u3', on:'shown'},"
        "{type:'group', name:'Burst', on:'shown', c:[{type:'number', name:'Rate', id:'u4',"
        " on:'open'}]},"
        "{type:'group', name:'Shaping', id:'b6', on:'shown', c:[{type:'number', name:'Depth',"
        " id:'u7'}]}]}");
    ASSERT_TRUE(form.realized);
    static Reference<TellingOwner> owner;
    owner = new TellingOwner;
    form.openNew([](FixtureForm& f) { f.object->setOwner(owner.get()); });
    struct Step {
        unsigned int mode; // 0: no record yet
        bool open;         // Low and Rate writable
        bool shown;        // Spare and the group shown
        char const* edits; // the values of the edits shown, a star on those enabled
    } const steps[] = {{0, false, false, "0 0* "},
                       {1, true, true, "1* 200* 300* 400* "},
                       {2, false, false, "2* 200 "}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.mode);
        if (step.mode) {
            kx::message record;
            record.setU32(kx::u32_id(1), step.mode);
            for (unsigned int key = 2; key <= 4; ++key)
                record.setU32(kx::u32_id(key), key * 100);
            form.object->getPacker()->load(record, form.object);
            owner->tell(form.object);
            wgui::pumpFor(20);
        }
        IView* low = form.view("Low");
        IView* spare = form.view("Spare");
        IView* rate = form.view("Rate");
        ASSERT_TRUE(low && spare && rate);
        EXPECT_EQ(low->isActive(), step.open);
        EXPECT_EQ(spare->isActive(), step.shown);
        EXPECT_EQ(rate->isActive(), step.open && step.shown);
        ASSERT_NE(form.view("Shaping"), nullptr);
        EXPECT_EQ(form.view("Shaping")->isActive(), step.shown);
        std::vector<IWindow*> edits;
        collectShownEdits(static_cast<IWindow*>(form.window->cast(IWindow::ID)), edits);
        std::vector<std::pair<unsigned int, bool>> values;
        for (IWindow* edit : edits)
            values.push_back(std::make_pair(
                static_cast<unsigned int>(atoi(edit->getText().c_str())), edit->isEnabled()));
        std::sort(values.begin(), values.end());
        std::string shown;
        for (auto const& value : values)
            shown += std::to_string(value.first) + (value.second ? "* " : " ");
        EXPECT_EQ(shown, step.edits);
    }
    form.object->setOwner(nullptr);
    owner = nullptr;
}

// "makero" holds for every kind of field that carries it, and for the
// fields of a group that carries it: each follows the record as it comes,
// changes and is shown again after an Apply, read-only while Logging is off.
TEST(LayoutFormsWin, ReadOnlyFollowsTheRecordOnEveryFieldKind) {
    FixtureForm form(
        FixtureForm::OwnText(),
        "{title:'Log', name:'Log', path:[0x30,5], c:["
        "{type:'cond', name:'logging', makero:1, c:[{on:'Logging', pred:{type:'bool', value:1}}]},"
        "{type:'bool', name:'Logging', id:'b1'},"
        "{type:'enm', name:'Level', id:'u2', radio:1, on:'logging',"
        " values:{type:'static', map:{0:'debug', 1:'info'}}},"
        "{type:'enm', name:'Facility', id:'u3', on:'logging',"
        " values:{type:'static', map:{0:'local0', 1:'local1'}}},"
        "{type:'string', name:'Prefix', id:'s4', on:'logging'},"
        "{type:'ipaddr', name:'Server', id:'u5', on:'logging'},"
        "{type:'opt', name:'Limit', on:'logging', c:[{type:'number', id:'u6'}]},"
        "{type:'group', name:'Remote', id:'b7', on:'logging',"
        " c:[{type:'number', name:'Port', id:'u8'}]}"
        "]}");
    ASSERT_TRUE(form.realized);
    static Reference<TellingOwner> owner;
    owner = new TellingOwner;
    form.openNew([](FixtureForm& f) { f.object->setOwner(owner.get()); });
    char const* const governed[] = {"Level", "Facility", "Prefix", "Server", "Limit", "Port"};
    struct Step {
        int logging; // -1: the form is reloaded as after an Apply
        bool writable;
    } const steps[] = {{0, false}, {1, true}, {0, false}, {-1, false}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.logging);
        if (step.logging >= 0) {
            kx::message record;
            record.setBool(kx::bool_id(1), step.logging == 1);
            record.setBool(kx::bool_id(7), true); // the group is on
            form.object->getPacker()->load(record, form.object);
            owner->tell(form.object);
        } else {
            form.window->reload();
        }
        wgui::pumpFor(20);
        ASSERT_NE(form.view("Logging"), nullptr);
        EXPECT_TRUE(form.view("Logging")->isActive());
        for (char const* name : governed) {
            IView* view = form.view(name);
            ASSERT_NE(view, nullptr) << name;
            EXPECT_EQ(view->isActive(), step.writable) << name;
        }
    }
    form.object->setOwner(nullptr);
    owner = nullptr;
}

void collectShown(IWindow* window, std::vector<IWindow*>& out) {
    if (window->isShown())
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectShown(child, out);
}

// A section (a group with a value of its own) under a "hide" condition: the
// record that hides it takes its header line away, and the one that shows
// it brings the line back.
TEST(LayoutFormsWin, AHiddenSectionTakesItsHeaderWithIt) {
    FixtureForm form(
        FixtureForm::OwnText(),
        "{title:'Ranges', name:'Ranges', path:[0x30,2], c:["
        "{type:'cond', name:'shown', hide:1, c:[{on:'Mode', pred:{type:'number', value:[1]}}]},"
        "{type:'number', name:'Mode', id:'u1'},"
        "{type:'group', name:'Shaping', id:'b6', on:'shown', c:[{type:'number', name:'Depth',"
        " id:'u7'}]}]}");
    ASSERT_TRUE(form.realized);
    static Reference<TellingOwner> owner;
    owner = new TellingOwner;
    form.openNew([](FixtureForm& f) {
        f.number("Mode") = 1;
        f.object->setOwner(owner.get());
    });
    IWindow* top = static_cast<IWindow*>(form.window->cast(IWindow::ID));
    // What the form shows once it has followed a record that shows the
    // section; the header's windows a record that hides it takes away, and
    // one that shows it again brings back.
    std::vector<IWindow*> shown, gone;
    for (unsigned int mode : {1u, 2u, 1u}) {
        SCOPED_TRACE(mode);
        kx::message record;
        record.setU32(kx::u32_id(1), mode);
        form.object->getPacker()->load(record, form.object);
        owner->tell(form.object);
        wgui::pumpFor(20);
        std::vector<IWindow*> now;
        collectShown(top, now);
        if (shown.empty()) {
            shown = now;
        } else if (mode == 2) {
            for (IWindow* window : shown)
                if (std::find(now.begin(), now.end(), window) == now.end())
                    gone.push_back(window);
            EXPECT_FALSE(gone.empty()) << "the header line stays";
        } else {
            for (IWindow* window : gone)
                EXPECT_NE(std::find(now.begin(), now.end(), window), now.end())
                    << "the header line is not back";
        }
    }
    form.object->setOwner(nullptr);
    owner = nullptr;
}

std::vector<std::string> errorBoxes;

// The check boxes and radio buttons under the window, in window order.
void collectCheckBoxes(IWindow* window, std::vector<IWindow*>& out) {
    if (window->cast(ICheckBox::ID))
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectCheckBoxes(child, out);
}

bool isChecked(IWindow* button) {
    return static_cast<ICheckBox*>(button->cast(ICheckBox::ID))->isChecked();
}

// A record that comes while the user edits turns fields with edits read-only
// and hidden. The form sends only what the device still allows: the
// read-only field keeps showing the edit, Apply leaves both edits out and
// says which and why, and sends the other field's. A field the device
// allows again before the commit sends its edit.
TEST(LayoutFormsWin, ARecordThatTurnsEditedFieldsOffWithholdsTheirEdits) {
    FixtureForm form(
        FixtureForm::OwnText(),
        "{title:'Ranges', name:'Ranges', path:[0x30,2], c:["
        "{type:'cond', name:'open', makero:1, c:[{on:'Mode', pred:{type:'number', value:[1]}}]},"
        "{type:'cond', name:'shown', hide:1, c:[{on:'Mode', pred:{type:'number', value:[1]}}]},"
        "{type:'number', name:'Mode', id:'u1'},"
        "{type:'number', name:'Low', id:'u2', on:'open'},"
        "{type:'number', name:'Spare', id:'u3', on:'shown'},"
        "{type:'number', name:'High', id:'u4'},"
        "{type:'enm', name:'Level', id:'u5', radio:1, on:'open',"
        " values:{type:'static', map:{0:'debug', 1:'info'}}}]}");
    ASSERT_TRUE(form.realized);
    static Reference<TellingOwner> owner;
    owner = new TellingOwner;
    form.openNew([](FixtureForm& f) { f.object->setOwner(owner.get()); });
    setErrorBoxPresenter([](string const& caption, string const& text) {
        errorBoxes.push_back(std::string(caption.c_str()) + ": " + text.c_str());
    });
    auto deliver = [&](unsigned int mode) {
        kx::message record;
        record.setU32(kx::u32_id(1), mode);
        for (unsigned int key = 2; key <= 4; ++key)
            record.setU32(kx::u32_id(key), key);
        record.setU32(kx::u32_id(5), 0);
        form.object->getPacker()->load(record, form.object);
        owner->tell(form.object);
        wgui::pumpFor(20);
    };
    auto edit = [&](char const* name, char const* text) {
        static_cast<ISharedEdit*>(form.view(name)->cast(SHARED_EDIT_ID))->followEdit(text);
    };
    auto shown = [&](char const* name) {
        return std::string(
            static_cast<ISharedEdit*>(form.view(name)->cast(SHARED_EDIT_ID))->editText().c_str());
    };

    deliver(1);
    edit("Low", "20");
    edit("Spare", "30");
    edit("High", "40");
    // Level's buttons, "debug" and "info", are the form's only ones.
    std::vector<IWindow*> levels;
    collectCheckBoxes(static_cast<IWindow*>(form.window->cast(IWindow::ID)), levels);
    ASSERT_EQ(levels.size(), 2u);
    IWindow* info = levels[1];
    // Picked from the keyboard, as a user may: "+" on the focused button.
    info->requestFocus();
    info->onKeyDown(VK_ADD, 0);
    info->onKeyUp(VK_ADD, 0);
    ASSERT_TRUE(isChecked(info));
    deliver(2);
    deliver(2);
    EXPECT_FALSE(form.view("Low")->isActive());
    EXPECT_EQ(shown("Low"), "20") << "what was typed stays in sight";
    EXPECT_FALSE(form.view("Level")->isActive());
    EXPECT_TRUE(isChecked(info)) << "the pick stays in sight";
    EXPECT_FALSE(isChecked(levels[0]));
    form.window->press(BUTTON_APPLY);
    wgui::pumpFor(20);
    EXPECT_EQ(form.number("Low"), 2u);
    EXPECT_EQ(form.number("Spare"), 3u);
    EXPECT_EQ(form.number("High"), 40u);
    EXPECT_EQ(form.number("Level"), 0u);
    EXPECT_EQ(errorBoxes,
              (std::vector<std::string>{
                  "Not sent: The device changed while you edited; these edits were "
                  "not sent:\nLow is read-only now\nSpare is hidden now\nLevel is read-only now"}));

    errorBoxes.clear();
    deliver(1);
    edit("Low", "21");
    deliver(2);
    deliver(1);
    EXPECT_TRUE(form.view("Low")->isChanged());
    form.window->press(BUTTON_APPLY);
    wgui::pumpFor(20);
    EXPECT_EQ(form.number("Low"), 21u);
    EXPECT_TRUE(errorBoxes.empty());

    setErrorBoxPresenter(nullptr);
    form.object->setOwner(nullptr);
    owner = nullptr;
}

// Fields in a grid's cells (a view group of their own over the object)
// hold back their edits as every field does: the greyed field shows the
// user's pick or text, record after record, whether the radio choice was
// made with a click or with "+", and the edit is there again once the
// device allows the field.
TEST(LayoutFormsWin, AGridsHeldBackEditsStayShown) {
    FixtureForm form(
        FixtureForm::OwnText(),
        "{title:'Ranges', name:'Ranges', path:[0x30,2], c:["
        "{type:'cond', name:'open', makero:1, c:[{on:'Mode', pred:{type:'number', value:[1]}}]},"
        "{type:'number', name:'Mode', id:'u1'},"
        "{type:'grid', name:'Logging', cols:2, c:["
        "{type:'enm', name:'Level', id:'u5', radio:1, on:'open',"
        " values:{type:'static', map:{0:'debug', 1:'info', 2:'warn'}}},"
        "{type:'number', name:'Low', id:'u2', on:'open'}]}]}");
    ASSERT_TRUE(form.realized);
    static Reference<TellingOwner> owner;
    owner = new TellingOwner;
    form.openNew([](FixtureForm& f) { f.object->setOwner(owner.get()); });
    auto deliver = [&](unsigned int mode) {
        kx::message record;
        record.setU32(kx::u32_id(1), mode);
        record.setU32(kx::u32_id(2), 2);
        record.setU32(kx::u32_id(5), 0);
        form.object->getPacker()->load(record, form.object);
        owner->tell(form.object);
        wgui::pumpFor(20);
    };
    std::vector<IWindow*> levels;
    collectCheckBoxes(static_cast<IWindow*>(form.window->cast(IWindow::ID)), levels);
    ASSERT_EQ(levels.size(), 3u);
    ISharedEdit* low = static_cast<ISharedEdit*>(form.view("Low")->cast(SHARED_EDIT_ID));
    struct Case {
        char const* how;
        unsigned int pick;
        bool click;
    } const cases[] = {{"a click", 1, true}, {"+", 2, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.how);
        deliver(1);
        IWindow* picked = levels[c.pick];
        if (c.click) {
            Rect area = picked->getClientAreaBounds();
            Point inside(area.left + 2, area.top + 2);
            picked->onLButtonDown(MK_LBUTTON, inside);
            picked->onLButtonUp(0, inside);
        } else {
            picked->requestFocus();
            picked->onKeyDown(VK_ADD, 0);
            picked->onKeyUp(VK_ADD, 0);
        }
        low->followEdit("20");
        ASSERT_TRUE(isChecked(picked));
        for (int record = 1; record <= 2; ++record) {
            SCOPED_TRACE(record);
            deliver(2);
            EXPECT_FALSE(picked->isEnabled());
            EXPECT_TRUE(isChecked(picked)) << "the pick stays in sight";
            EXPECT_FALSE(isChecked(levels[0])) << "not the device's value";
            EXPECT_EQ(std::string(low->editText().c_str()), "20");
        }
        deliver(1);
        EXPECT_TRUE(picked->isEnabled());
        EXPECT_TRUE(isChecked(picked)) << "the pick comes back as an edit";
        EXPECT_TRUE(form.view("Level")->isChanged());
        form.window->reload();
        wgui::pumpFor(20);
    }
    form.object->setOwner(nullptr);
    owner = nullptr;
}

// Fields before a form's first tab go on that tab's page, above its own
// fields: a descriptor whose first tab is "General" shows one such page.
TEST(LayoutFormsWin, FieldsBeforeTheFirstTabJoinItsPage) {
    FixtureForm form(FixtureForm::OwnText(),
                     "{title:'Stations', name:'Stations', path:[0x30,3], c:["
                     "{type:'string', name:'Label', id:'s1'}, {type:'tab', name:'General'},"
                     "{type:'number', name:'Port', id:'u2'}, {type:'tab', name:'Options'},"
                     "{type:'number', name:'Limit', id:'u3'}]}");
    ASSERT_TRUE(form.realized);
    form.openNew([](FixtureForm& f) {
        f.number("Port") = 8080;
        f.number("Limit") = 7;
    });
    ITabbedPane* tabs = static_cast<ITabbedPane*>(form.window->cast(ITabbedPane::ID));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabCount(), 2);
    EXPECT_EQ(tabs->findTab("General"), 0);
    EXPECT_EQ(tabs->findTab("Options"), 1);
    tabs->select(0);
    wgui::pumpFor(20);
    std::vector<IWindow*> edits;
    collectShownEdits(static_cast<IWindow*>(form.window->cast(IWindow::ID)), edits);
    ASSERT_EQ(edits.size(), 2u) << "the label and the port on one page";
    EXPECT_LT(edits[0]->getBounds().top, edits[1]->getBounds().top);
    EXPECT_EQ(std::string(edits[1]->getText().c_str()), "8080");
    form.screenshot("desc-leading-fields.png");
}

// A child that puts a button with its id on the form's toolbar, or none.
class ButtonSlot : public Slot {
public:
    ButtonSlot(char const* name, bool adds, std::vector<int>& clicks)
        : m_adds(adds), m_clicks(clicks) {
        setName(name);
    }
    IView* addToToolbar(IObjectPane*, void*, IToolbar* toolbar, int id) override {
        if (!m_adds)
            return nullptr;
        bar = toolbar;
        Reference<EventListener> listener(new Click(m_clicks, id));
        toolbar->addButton(id, string(name()), listener);
        return new ItemView();
    }
    IToolbar* bar = nullptr;

private:
    // What a button's slot gives the form: no widget of its own.
    struct ItemView : IView {
        IWindow* createLabel() override { return nullptr; }
        IWindow* createWidget(IWindow*) override { return nullptr; }
        void reload() override {}
        void save() override {}
        bool isChanged() override { return false; }
        void enable() override {}
        void disable() override {}
        bool isActive() override { return true; }
        bool isValid() override { return true; }
        void explainError(string&, string&) override {}
    };
    struct Click : EventListener {
        Click(std::vector<int>& clicks, int id) : clicks(clicks), id(id) {}
        void onEvent(IBase*) override { clicks.push_back(id); }
        std::vector<int>& clicks;
        int id;
    };
    bool m_adds;
    std::vector<int>& m_clicks;
};

TEST(LayoutFormsWin, ToolbarButtonsKeepTheirPositions) {
    std::vector<int> clicks;
    CType* type = ctype();
    type->add(*slabel("Buttons by position; the second child adds none"));
    SToolbar* toolbar = stoolbar();
    toolbar->setName("Actions");
    ButtonSlot* first = new ButtonSlot("Enable", true, clicks);
    toolbar->add(first);
    toolbar->add(new ButtonSlot("Fields", false, clicks));
    toolbar->add(new ButtonSlot("Disable", true, clicks));
    type->add(*toolbar);
    ASSERT_TRUE(type->realize());
    IObject* object = type->create();
    object->addRef();
    object->setID(1);
    {
        Reference<ObjectWindow> window(fieldObjectWindow(object, 0, false, true));
        Views views(type->slotCount());
        type->addViews(window.get(), object, false, views);
        window->reload();
        Reference<wgui::Host> host(openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                                              Rect(Point(40, 40), Point(420, 160))));
        wgui::pumpFor(30);
        ASSERT_NE(first->bar, nullptr);
        for (int id = 0; id < 3; ++id)
            first->bar->click(id);
        EXPECT_EQ(clicks, (std::vector<int>{0, 2}));
        HWND top = host->getHandle();
        UpdateWindow(top);
        EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/desc-toolbar.png"));
        // The toolbar's row hides under two conditions and needs two shows.
        IView* row = views.at(toolbar->index());
        ASSERT_NE(row, nullptr);
        row->hide();
        row->hide();
        row->show();
        EXPECT_FALSE(first->bar->isVisible());
        row->show();
        EXPECT_TRUE(first->bar->isVisible());
        host->destroy();
        wgui::pumpFor(10);
    }
    object->release();
    type->release();
    delete type;
}

// --- a table over the simulated device ---

unsigned int const TABLE_PATH[] = {0x18, 1, 0xFFFFFFFFu};
unsigned int const TABLE_OBJECTS = 12;
CType* tableType = nullptr;

void* makeRow(kx::message const&) {
    return tableType->create();
}

// The device's rows carry their id as their value: the filter's "Low"
// entry holds for 1 to 3, its plain values are the values' texts, and the
// deck shows "Small" for values 1 and 2 only.
char const TABLE_TYPE[] =
    "{name:'Rule', path:[0x18,1], c:["
    "{type:'string', name:'Name', id:'s10', width:120},"
    "{type:'number', name:'Value', id:'u11', width:60},"
    "{type:'cond', name:'low', c:[{on:'Value', pred:{type:'number', value:[1, 2, 3]}}]},"
    "{type:'filter', filteron:'Value', values:{type:'static', map:{5:'5', 7:'7', 40:'40'}},"
    " conds:[{name:'Low', on:'low'}]},"
    "{type:'deck', selon:'Value', panes:[{vals:[1, 2], c:[{type:'number', name:'Small', "
    "id:'u11', width:60}]}]}]} ";

TEST(LayoutTableWin, FilterAndDeckColumnOverTheDevicesTable) {
    JSParser parser;
    std::string text(TABLE_TYPE);
    ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    tableType = ctype();
    tableType->addSlotsFromNode(parser.result(), tableType->setupFromNode(parser.result()));
    ASSERT_TRUE(tableType->realize());

    Reference<linktest::DeviceLink> link(newAdminLink());
    devsim::TableConfig config;
    config.objects = TABLE_OBJECTS;
    link->device.addService(new devsim::TableService(config));
    logInAdmin(link);
    auto pump = [&] { pumpLink(link); };
    ASSERT_TRUE(getLogin()->isLoggedIn());
    Reference<ObjectMap> map(createObjectMap(makeRow, TABLE_PATH, true, 0));
    map->open(true);
    pump();
    {
        Reference<ITablePane> pane(createTablePane(false, false));
        tableType->addColumns(pane);
        pane->setContainer(map);
        Reference<wgui::Host> host(openInHost(static_cast<IWindow*>(pane->cast(IWindow::ID)),
                                              Rect(Point(40, 40), Point(480, 360))));
        pump();
        Table* table = static_cast<Table*>(pane->cast(Table::ID));
        ASSERT_NE(table, nullptr);
        // "all" is chosen at first.
        EXPECT_EQ(table->getRowCount(), TABLE_OBJECTS);
        struct Choice {
            unsigned int value;
            unsigned int rows;
        } const choices[] = {{0xFFFFFFFEu, 3}, {7, 1}, {40, 0}, {0xFFFFFFFFu, TABLE_OBJECTS}};
        for (Choice const& c : choices) {
            Reference<IMessage> settings(createMessage());
            writeSavedSelection(settings, c.value);
            pane->load(settings);
            wgui::pumpFor(20);
            EXPECT_EQ(table->getRowCount(), c.rows) << c.value;
        }
        // The deck column shows its slot only in rows of its selector values.
        IObject* one = map->get(1);
        IObject* five = map->get(5);
        ASSERT_TRUE(one && five);
        IColumn* small = nullptr;
        for (Reference<ColumnEntry> const& entry : table->getColumns())
            if (std::string(entry->title.c_str()) == "Small")
                small = entry->column.get();
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(std::string(small->toString(one).c_str()), "1");
        EXPECT_EQ(std::string(small->toString(five).c_str()), "");
        host->destroy();
        wgui::pumpFor(10);
    }
    map->close();
    map = nullptr;
    releaseLogin();
    releaseLooper();
    releaseConnection();
    link = nullptr;
    tableType->release();
    delete tableType;
    tableType = nullptr;
}

// --- the tabbed form committed to the device's state ---

CType* stateType = nullptr;

void* makeStateRow(kx::message const&) {
    return stateType->create();
}

TEST(LayoutStateWin, OKCommitsTheTabbedFormToTheDevice) {
    FixtureForm fixture("Interface");
    ASSERT_TRUE(fixture.realized);
    stateType = fixture.type;
    std::vector<devsim::StatePath> state;
    std::string error;
    ASSERT_TRUE(devsim::loadDeviceState(std::string(TOLVEX_SOURCE_DIR) +
                                            "/tests/fixtures/descriptors/model/state.jg",
                                        state, error))
        << error;
    Reference<linktest::DeviceLink> link(newAdminLink());
    devsim::StateService* service = addStateService(link, state, {0x38, 1});
    ASSERT_NE(service, nullptr);
    logInAdmin(link);
    auto pump = [&] { pumpLink(link); };
    ASSERT_TRUE(getLogin()->isLoggedIn());
    Reference<ObjectMap> map(createObjectMap(makeStateRow, fixture.type->path(), true, 0));
    map->open(true);
    pump();
    IObject* object = map->find(1);
    ASSERT_NE(object, nullptr);
    {
        Reference<ObjectWindow> window(fixture.type->openObjectWindow(object, true));
        ASSERT_NE(window.get(), nullptr);
        Reference<wgui::Host> host(openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                                              Rect(Point(40, 40), Point(520, 520))));
        wgui::pumpFor(30);
        std::vector<IWindow*> edits;
        collectShownEdits(static_cast<IWindow*>(window->cast(IWindow::ID)), edits);
        ASSERT_FALSE(edits.empty());
        ASSERT_EQ(std::string(edits[0]->getText().c_str()), "ether1");
        edits[0]->requestFocus();
        wgui::pump();
        static_cast<ITextEdit*>(edits[0]->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
        for (char c : std::string("wan9"))
            wgui::postChar(GetFocus(), c);
        wgui::pumpFor(30);
        EXPECT_TRUE(window->isChanged());
        window->press(BUTTON_OK);
        pump();
        pump();
        kx::message written = service->objectOf(1);
        EXPECT_EQ(std::string(written.getStringRef(kx::string_id(1)).c_str()), "wan9");
        // The group stays on with its fields; the deck's field is kept.
        EXPECT_TRUE(written.getBool(kx::bool_id(5), false));
        EXPECT_EQ(written.getU32(kx::u32_id(6), 0), 64u);
        EXPECT_EQ(written.getU32(kx::u32_id(3), 0), 167772161u);
        host->destroy();
        wgui::pumpFor(10);
    }
    map->close();
    map = nullptr;
    releaseLogin();
    releaseLooper();
    releaseConnection();
    link = nullptr;
    stateType = nullptr;
}

} // namespace
