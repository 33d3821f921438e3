// The slots that act instead of holding a value, and the alias container:
// the container factory's rows; context menus that find a service's
// container, carry values through links (presave first) and open what they
// find; aliases; auto-set fields that confirm, send CMD_SET and put the
// value back when the device refuses; the file
// table hook. Windows are recorded through the opener hook, the device
// through a recording session proxy.
#include "base/keys.h"
#include "data/object.h"
#include "data/object_doit.h"
#include "data/object_holder.h"
#include "views/shared_edit.h"
#include "views/view.h"
#include "gen/container_alias.h"
#include "gen/container_factory.h"
#include "gen/carried_edits.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/service.h"
#include "gen/slot_autoset.h"
#include "gen/slot_command.h"
#include "gen/slot_contextmenu.h"
#include "gen/slot_factory.h"
#include "data/change_events.h"
#include "gen/container_doit.h"
#include "gen/slot_file.h"
#include "gen/views.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/session_proxy.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "link/recording_proxy.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "objwin/object_pane.h"
#include "uik/window.h"
#include "data/error_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// --- the container factory ---

TEST(ContainerFactory, TypeTextSelectsTheKindExactly) {
    // Each row pairs a descriptor with whether a type must come out and the log text it must
    // leave. An empty log text means the log must stay empty, so a refusal without a message is
    // checked as well.
    struct {
        char const* node;
        bool made;
        char const* log;
    } const cases[] = {
        {"{type:'alias', title:'A'}", true, ""},
        {"{type:'map', title:'M', path:[1,2]}", true, ""},
        {"{type:'Map', title:'M'}", false, "unkown container type Map"},
        {"{type:'gadget'}", false, "unkown container type gadget"},
        {"{type:5, title:'N'}", false, ""}, // a numeric type: nothing, silently
        {"{title:'Untyped'}", false, ""},
    };
    for (auto const& c : cases) {
        Parsed parsed(c.node);
        // The capture starts after parsing, so only what createCType logs is judged.
        LogCapture log;
        // The unique_ptr frees a made type at the end of each row; a refused descriptor yields
        // null.
        std::unique_ptr<CType> type(createCType(parsed.node));
        EXPECT_EQ(type != nullptr, c.made) << c.node;
        // A non-empty expected text only needs to appear somewhere in the log; otherwise the whole
        // log must be empty. This is why the numeric type and the untyped node must fail without a
        // word.
        if (*c.log)
            EXPECT_TRUE(log.contains(c.log)) << c.node << ": " << log.text();
        else
            EXPECT_EQ(log.text(), "") << c.node;
    }
}

TEST(ContainerFactory, AliasNeedsBothServiceAndContainer) {
    // This alias has everything: group, service (tab), container (open) and two links, one of them
    // with a conversion that does not exist.
    Parsed whole("{type:'alias', title:'A', open:'Dest', group:'g', tab:'svc',"
                 " link:[{src:'X', dst:'Y'}, {src:'X', dst:'Z', conv:'nosuch'}]}");
    // This alias has no tab, so it names a container but no service to find it in.
    Parsed noTab("{type:'alias', title:'B', open:'Dest', group:'g'}");
    LogCapture log; // the unknown "conv" is a descriptor error
    std::unique_ptr<CType> alias(createCType(whole.node));
    std::unique_ptr<CType> partial(createCType(noTab.node));
    // The alias's menu is asserted non-null before it is used, because every later check
    // dereferences it.
    SContextMenu* menu = aliasMenuOf(alias.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->groupName(), "g");
    EXPECT_STREQ(menu->serviceName(), "svc"); // "tab" names the service
    EXPECT_STREQ(menu->typeName(), "Dest");   // "open" the container
    // The alias's menu starts on its own although the descriptor has no autostart key.
    EXPECT_TRUE(menu->autoStarts());
    EXPECT_EQ(menu->linkCount(), 1u); // the link with an unknown "conv" is skipped
    // A partial alias still gets a menu, but that menu reports no target.
    ASSERT_NE(aliasMenuOf(partial.get()), nullptr);
    EXPECT_FALSE(aliasMenuOf(partial.get())->hasTarget());
    EXPECT_EQ(aliasMenuOf(nullptr), nullptr);
}

// --- context menus ---

// A type that shares one object, as holders and actions do.
class HeldType : public CType {
public:
    // This returns the shared object, or null once a test has cleared held.
    IObject* getObject() override { return held.get(); }
    // This counts the requests and makes no real window. Tests compare the count before and after
    // to see whether the service asked this container for a window.
    IBase* createWindow(bool) override {
        ++windows;
        return nullptr;
    }
    int windows = 0;
    // The held object is found by id only when its id matches; any other id, or no held object,
    // gives null.
    IObject* getObject(unsigned int id) override {
        return held && held->getID() == id ? held.get() : nullptr;
    }
    // The shared object itself. The destination type is static and outlives each test, so every
    // test that sets this clears it again.
    Reference<IObject> held;
};

// An owner that records the changes it hears of.
class RecordingOwner : public IObjectOwner {
public:
    // Listening, commit and refresh do nothing here; only change notices are counted.
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "test"; }
    void changed(IObject*) override { ++changes; }
    int changes = 0;
};

// A field whose answers the test sets; save() commits a pending value.
class FakeView : public IView {
public:
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override { ++reloads; }
    // The save is counted first and the test's commit runs after it. A pending value therefore
    // reaches the record only through save, as a real field's would.
    void save() override {
        ++saves;
        if (commit)
            commit();
    }
    // The three answers come straight from the flags, which the tests flip between fires.
    bool isChanged() override { return changed; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return active; }
    bool isValid() override { return valid; }
    // The error text is fixed; the presave test expects the box to read "Wrong Target: bad
    // target".
    void explainError(string& title, string& text) override {
        title = "Wrong Target";
        text = "bad target";
    }
    void addValueListener(EventListener* listener) override { listeners.push_back(listener); }
    // Only the first entry holding this listener is removed.
    void removeValueListener(EventListener* listener) override {
        for (auto i = listeners.begin(); i != listeners.end(); ++i)
            if (i->get() == listener) {
                listeners.erase(i);
                return;
            }
    }
    // The loop runs over a copy, so a listener that adds or removes listeners inside onEvent
    // cannot break the iteration. Each listener gets a null event.
    void fire() {
        auto copy = listeners;
        for (auto& l : copy)
            l->onEvent(nullptr);
    }
    std::vector<Reference<EventListener>> listeners;
    std::function<void()> commit;
    // By default a fire looks like a valid, active, changed edit, and so counts as an edit that
    // should be acted on.
    bool valid = true, active = true, changed = true;
    int saves = 0, reloads = 0;
};

// This holds what the recording opener saw: the producers asked for a window, the objects opened,
// and the windows closed.
struct Opened {
    std::vector<IWindowProducer*> producers;
    std::vector<IObject*> objects;
    std::vector<IWindow*> closed;
};
// The opener entries are lambdas without captures, so they reach the fixture's record through this
// global. SetUp sets it before anything opens.
Opened* opened = nullptr;
// Both open entries record their argument and report success. The close entry only records the
// window it was given.
WindowOpener const RECORDING = {
    [](IWindowProducer* p) {
        opened->producers.push_back(p);
        return true;
    },
    [](IObject* o) {
        opened->objects.push_back(o);
        return true;
    },
    [](IWindow* w) { opened->closed.push_back(w); },
};

// This is a global for the same reason: the error-box presenter is a lambda without captures.
std::vector<std::string>* errorBoxes = nullptr;

// A form with one field under a slot name.
class FieldsPane : public IObjectPane {
public:
    // The view is neither owned nor reference-counted here; it must outlive the pane.
    FieldsPane(char const* name, IView* view) : m_name(name), m_view(view) {}
    // Only the one slot name finds the field; every other lookup gets null.
    IView* lookupView(char const* name, void*) override {
        return m_name == name ? m_view : nullptr;
    }

private:
    std::string m_name;
    IView* m_view;
};

// A source container with a "Target" number and the menu under test, and a
// service "cm-svc" in group "cm" whose "Dest" container shares an object.
class ContextMenuTest : public ::testing::Test {
protected:
    // SetUp points the globals at this fixture's members and installs the recording opener and
    // error-box presenter. The previous opener is kept so TearDown can put it back.
    void SetUp() override {
        opened = &record;
        before = setWindowOpener(&RECORDING);
        errorBoxes = &errors;
        setErrorBoxPresenter([](string const& caption, string const& text) {
            errorBoxes->push_back(std::string(caption.c_str()) + ": " + text.c_str());
        });
    }
    // TearDown drops the object before its type is released, the same order that makeSource keeps.
    void TearDown() override {
        setWindowOpener(before);
        setErrorBoxPresenter(nullptr);
        object = nullptr;
        if (source)
            source->release();
    }

    // The source type read from the menu's node; its record made.
    SContextMenu* makeSource(std::string const& menuNode) {
        // The source container always has the number Target with id u1, and the menu descriptor is
        // appended as its second child.
        Parsed parsed("{title:'Src', c:[{type:'number', name:'Target', id:'u1'}, " + menuNode +
                      "]}");
        object = nullptr; // the old object goes before its type
        // A second makeSource in the same test replaces and frees the previous source type.
        source.reset(ctype());
        // setupFromNode reads the container itself first; its result is handed to addSlotsFromNode
        // along with the children.
        source->addSlotsFromNode(parsed.node, source->setupFromNode(parsed.node));
        // The type must realize before create can make an object of it.
        EXPECT_TRUE(source->realize());
        object = source->create();
        sourceRecord = CType::recordOf(object.get());
        // Target is 7 in every source record, so a link copying Target into Port shows 7.
        value(source.get(), sourceRecord, "Target") = 7;
        // Every menu descriptor the tests pass is named 'Go', which is what makes this cast hold.
        return static_cast<SContextMenu*>(source->slot("Go"));
    }
    // The service's destination type, once per test process.
    static HeldType* destination() {
        // The lambda runs once per process. The type is registered in service cm-svc of group cm
        // and is never freed, so any state a test puts into held has to be undone by that test.
        static HeldType* dest = [] {
            HeldType* type = new HeldType();
            type->title("Dest");
            type->add(*new NumberSlot("Port", 1));
            type->add(*new NumberSlot("Mode", 2));
            type->name("Dest", "Port", nullptr);
            type->realize();
            // The service value is temporary; add registers the type, and later getService("cm",
            // "cm-svc") finds it again.
            CService("cm", "cm-svc", "Context Menus", 1).add(*type);
            return type;
        }();
        return dest;
    }
    // A reference is returned, so the same helper both reads and writes a number slot inside a
    // record.
    static unsigned int& value(CType* type, void* record, char const* slot) {
        return NumberSlot::at(record, type->slot(slot));
    }

    Opened record;
    WindowOpener const* before = nullptr;
    std::vector<std::string> errors;
    std::unique_ptr<CType> source;
    Reference<IObject> object;
    void* sourceRecord = nullptr;
};

TEST_F(ContextMenuTest, LinksCarryValuesIntoTheSharedObjectAndOpenIt) {
    HeldType* dest = destination();
    // Each test makes a fresh shared object, so values left by an earlier test do not carry over.
    dest->held = dest->create();
    RecordingOwner owner;
    // With this owner attached, the number of change notices the open sends can be counted.
    dest->held->setOwner(&owner);
    void* destRecord = CType::recordOf(dest->held.get());
    // Mode starts at 9, so ending at 3 shows the record was reset and then written by the put
    // link.
    value(dest, destRecord, "Mode") = 9;
    // The first link copies the source's Target into Port. The second has no source and puts the
    // constant 3 into Mode.
    SContextMenu* menu = makeSource("{type:'contextmenu', name:'Go', group:'cm', open:'cm-svc',"
                                    " tab:'Dest', link:[{src:'Target', dst:'Port'},"
                                    " {dst:'Mode', conv:'put', val:3}]}");
    ASSERT_NE(menu, nullptr);

    // Here there is no form and no window: the links read only the record.
    EXPECT_TRUE(menu->openFrom(sourceRecord, nullptr, nullptr));
    // The Target of 7 set in makeSource arrives in the destination.
    EXPECT_EQ(value(dest, destRecord, "Port"), 7u);
    EXPECT_EQ(value(dest, destRecord, "Mode"), 3u); // reset, then put
    // The whole open produces a single change notice, not one per link.
    EXPECT_EQ(owner.changes, 1);
    ASSERT_EQ(record.objects.size(), 1u);
    EXPECT_EQ(record.objects[0], dest->held.get());
    // The owner is a local, so it is detached before it goes out of scope; the static type keeps
    // its object otherwise.
    dest->held->setOwner(nullptr);
    dest->held = nullptr;
}

// A field over a number of the record that shows other fields' edits as its
// own pending edit.
class EditingView : public FakeView, public ISharedEdit {
public:
    // The field starts unchanged, as if just loaded.
    explicit EditingView(unsigned int* value) : place(value) { changed = false; }
    // Only the shared-edit id is answered with the ISharedEdit side; every other id goes to
    // FakeView.
    void* cast(unsigned int id) override {
        return id == SHARED_EDIT_ID ? static_cast<ISharedEdit*>(this) : FakeView::cast(id);
    }
    // Reload shows the record's number as text and clears the pending edit.
    void reload() override {
        shown = std::to_string(*place);
        changed = false;
    }
    // The edit place is the address of the number this field shows.
    void const* editPlace() override { return place; }
    void const* editReader() override { return nullptr; }
    void setEditHub(IEditHub*) override {}
    string editText() override { return string(shown.c_str()); }
    // Text taken from another field becomes this field's own pending edit and marks it changed.
    void followEdit(string const& text) override {
        shown = text.c_str();
        changed = true;
    }
    unsigned int* place;
    std::string shown;
};

// When this is set, every object the form opener opens has its carried edits applied to this form.
IObjectPane* openedForm = nullptr;
// This opener refuses producers. For objects it records them and hands their carried edits to the
// waiting form, as a real form opening would.
WindowOpener const FORM_OPENER = {
    [](IWindowProducer*) { return false; },
    [](IObject* o) {
        opened->objects.push_back(o);
        if (openedForm)
            takeCarriedEdits(o, openedForm, nullptr);
        return true;
    },
    [](IWindow*) {},
};

// A settings item's object is the device's, shared by all its forms: a link
// leaves it as it is and the form it opens shows the carried value as the
// user's edit; a form opened later, the link not pressed, shows none.
TEST_F(ContextMenuTest, LinksIntoAHeldItemAreEditsOfTheFormTheyOpen) {
    HeldType* dest = destination();
    dest->held = dest->create();
    // The path ends with 0xFFFFFFFF, the same terminator the other paths write as PATH_END.
    unsigned int const path[] = {0x41, 0xFFFFFFFFu};
    // The holder wraps the shared object as a held item, which is what makes the links carry edits
    // instead of writing the record.
    Reference<IObjectHolder> holder(createObjectHolder(dest->held.get(), path, true));
    void* destRecord = CType::recordOf(dest->held.get());
    // Port 5 and Mode 9 are the device's values; the link's 7 must not overwrite them.
    value(dest, destRecord, "Port") = 5;
    value(dest, destRecord, "Mode") = 9;
    SContextMenu* menu = makeSource("{type:'contextmenu', name:'Go', group:'cm', open:'cm-svc',"
                                    " tab:'Dest', autostart:0, link:[{src:'Target', dst:'Port'}]}");
    ASSERT_NE(menu, nullptr);
    Reference<EditingView> port(new EditingView(&value(dest, destRecord, "Port")));
    FieldsPane form("Port", port);
    openedForm = &form;
    // This replaces the recording opener; TearDown puts back the one saved in SetUp.
    setWindowOpener(&FORM_OPENER);

    EXPECT_TRUE(menu->openFrom(sourceRecord, nullptr, nullptr));
    // Unlike the unheld case, the record keeps 5 and 9: the link wrote nothing into it.
    EXPECT_EQ(value(dest, destRecord, "Port"), 5u);
    EXPECT_EQ(value(dest, destRecord, "Mode"), 9u);
    ASSERT_EQ(record.objects.size(), 1u);
    EXPECT_EQ(record.objects[0], dest->held.get());
    // The carried 7 shows only in the form, as a pending edit.
    EXPECT_EQ(port->shown, "7");
    EXPECT_TRUE(port->isChanged());

    // Reloading stands for a new form showing the record's 5.
    port->reload();
    // A second takeCarriedEdits, as a later form would call it, leaves 5 shown and nothing
    // changed. The carried edit was used up by the first form.
    takeCarriedEdits(dest->held.get(), &form, nullptr);
    EXPECT_EQ(port->shown, "5");
    EXPECT_FALSE(port->isChanged());
    openedForm = nullptr;
    // The holder is closed before the shared object is dropped.
    holder->close();
    dest->held->setOwner(nullptr);
    dest->held = nullptr;
}

TEST_F(ContextMenuTest, PresaveCommitsTheSourceFieldFirstOrCancels) {
    HeldType* dest = destination();
    dest->held = dest->create();
    void* destRecord = CType::recordOf(dest->held.get());
    SContextMenu* menu = makeSource("{type:'contextmenu', name:'Go', group:'cm', open:'cm-svc',"
                                    " tab:'Dest', autoclose:1,"
                                    " link:[{src:'Target', dst:'Port', presave:1}]}");
    // presave:1 on a link makes the whole menu report presave.
    ASSERT_TRUE(menu->presave());
    Reference<FakeView> field(new FakeView);
    Reference<FieldsPane> form(new FieldsPane("Target", field.get()));
    // The edit on screen reaches the record only when the field saves.
    field->commit = [&] { value(source.get(), sourceRecord, "Target") = 42; };
    // The window pointer is never dereferenced; it is only compared with what the opener was asked
    // to close.
    IWindow* window = reinterpret_cast<IWindow*>(0x10);

    // While the field is invalid, the open stops before anything is saved or copied.
    field->valid = false;
    EXPECT_FALSE(menu->openFrom(sourceRecord, form.get(), window));
    EXPECT_EQ(errors, std::vector<std::string>{"Wrong Target: bad target"});
    EXPECT_EQ(field->saves, 0);
    // Port stays 0, the value of a freshly created object, so no link ran.
    EXPECT_EQ(value(dest, destRecord, "Port"), 0u);
    EXPECT_TRUE(record.objects.empty());

    field->valid = true;
    // Once the field is valid, it is saved exactly once before the links run.
    EXPECT_TRUE(menu->openFrom(sourceRecord, form.get(), window));
    EXPECT_EQ(field->saves, 1);
    // Port gets 42 rather than 7, so the link read Target after the save committed it.
    EXPECT_EQ(value(dest, destRecord, "Port"), 42u);
    EXPECT_EQ(record.objects.size(), 1u);
    // autoclose closes the window of the click both times.
    EXPECT_EQ(record.closed, (std::vector<IWindow*>{window, window}));
    dest->held = nullptr;
}

TEST_F(ContextMenuTest, WhatCannotBeFoundOpensNothing) {
    // Calling destination makes sure service cm-svc exists before the failing lookups are tried.
    destination();
    struct {
        char const* menu;
        char const* log;
    } const cases[] = {
        {"{type:'contextmenu', name:'Go', group:'cm', open:'cm-none'}",
         "ERROR: no service cm-none"},
        {"{type:'contextmenu', name:'Go', open:'cm-svc'}", "ERROR: no service cm-svc"},
        {"{type:'contextmenu', name:'Go', group:'cm', open:'cm-svc', tab:'Nope'}",
         "ERROR: no ctype Nope"},
        // An id slot the container lacks is a descriptor error.
        {"{type:'contextmenu', name:'Go', group:'cm', open:'cm-svc', tab:'Dest', id:'Missing'}",
         "ASSERT in"},
    };
    for (auto const& c : cases) {
        // Each case replaces the source type, so every menu is read on its own.
        SContextMenu* menu = makeSource(c.menu);
        // The capture starts after makeSource, so the expected message must come from openFrom.
        LogCapture log;
        EXPECT_FALSE(menu->openFrom(sourceRecord, nullptr, nullptr)) << c.menu;
        EXPECT_TRUE(log.contains(c.log)) << c.menu << ": " << log.text();
    }
    // None of the failures reached the opener at all.
    EXPECT_TRUE(record.objects.empty());
    EXPECT_TRUE(record.producers.empty());
}

TEST_F(ContextMenuTest, OpensServiceOrContainerWindowWithoutObject) {
    HeldType* dest = destination();
    // With no shared object, both menus can only open windows, never an object.
    dest->held = nullptr;
    SContextMenu* own = makeSource("{type:'contextmenu', name:'Go', group:'cm', open:'cm-svc'}");
    EXPECT_TRUE(own->openFrom(sourceRecord, nullptr, nullptr));
    SContextMenu* typed =
        makeSource("{type:'contextmenu', name:'Go', group:'cm', open:'cm-svc', tab:'Dest'}");
    EXPECT_TRUE(typed->openFrom(sourceRecord, nullptr, nullptr));
    // Both reach the service: its own window, and its first container's.
    DescriptorService* service = getService("cm", "cm-svc");
    // The service itself is the producer both times, once for its own window and once for its
    // first container's.
    EXPECT_EQ(record.producers, (std::vector<IWindowProducer*>{service, service}));
}

TEST_F(ContextMenuTest, AliasOpensAnotherServicesContainerAndRefusesLoops) {
    HeldType* dest = destination();
    dest->held = nullptr;
    // The count is taken before the open because the static type may already have counted windows
    // in earlier tests.
    int before = dest->windows;
    Parsed aliasNode("{type:'alias', title:'Elsewhere', group:'cm', tab:'cm-svc', open:'Dest'}");
    std::unique_ptr<CType> alias(createCType(aliasNode.node));
    ASSERT_TRUE(alias->realize());
    // No shared object: the service makes its container's window.
    EXPECT_EQ(alias->createWindow(false), nullptr);
    // The single extra count shows the alias reached the destination's createWindow once.
    EXPECT_EQ(dest->windows, before + 1);

    // An alias that leads back to its own service's first container.
    Parsed loopNode("{type:'alias', title:'Loop', group:'cm-loop', tab:'loop-svc', open:'Loop'}");
    // The looping alias opens 'Loop', which is its own title, inside its own service.
    CType* looping = createCType(loopNode.node);
    CService("cm-loop", "loop-svc", "Loop", 1).add(*looping);
    // The new service is set up before the alias tries to open through it.
    getService("cm-loop", "loop-svc")->init();
    LogCapture log;
    // Instead of recursing, the alias gives null and logs the loop.
    EXPECT_EQ(looping->createWindow(false), nullptr);
    EXPECT_TRUE(log.contains("leads back to a window being opened")) << log.text();
}

TEST_F(ContextMenuTest, AliasLinksPutTheirOwnValuesIntoTheObjectItOpens) {
    HeldType* dest = destination();
    dest->held = dest->create();
    RecordingOwner owner;
    dest->held->setOwner(&owner);
    void* destRecord = CType::recordOf(dest->held.get());
    // Port starts at 9, so ending at 0 shows the reset happened even though the copying link had
    // nothing to read.
    value(dest, destRecord, "Port") = 9;
    // Opened from no object: the link that reads a source slot has nothing
    // to read; the one that puts its own value carries it.
    Parsed aliasNode("{type:'alias', title:'Put', group:'cm', tab:'cm-svc', open:'Dest',"
                     " c:[{type:'number', name:'Target', id:'u1'}],"
                     " link:[{src:'Target', dst:'Port'}, {dst:'Mode', conv:'put', val:7}]}");
    std::unique_ptr<CType> alias(createCType(aliasNode.node));
    ASSERT_TRUE(alias->realize());
    // The alias's own menu, opened from no record as its window is.
    EXPECT_TRUE(aliasMenuOf(alias.get())->openFrom(nullptr, nullptr, nullptr));
    EXPECT_EQ(value(dest, destRecord, "Mode"), 7u);
    EXPECT_EQ(value(dest, destRecord, "Port"), 0u); // reset, nothing to copy
    // Again, only one change notice is sent for the open.
    EXPECT_EQ(owner.changes, 1);
    ASSERT_EQ(record.objects.size(), 1u);
    EXPECT_EQ(record.objects[0], dest->held.get());
    alias->release();
    dest->held->setOwner(nullptr);
    dest->held = nullptr;
}

// A doit owner that counts its runs.
class CountingDoit : public IObjectDoit {
public:
    // Answering the doit id with itself lets the menu treat this owner as something to run.
    void* cast(unsigned int id) override { return id == OBJECT_DOIT_ID ? this : nullptr; }
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "doit"; }
    void changed(IObject*) override { ++changes; }
    IObject* getObject() override { return nullptr; }
    // Perform only counts runs; it sends nothing.
    void perform(EventListener*) override { ++runs; }
    void cancel(EventListener*) override {}
    void setErrorPrefix(string const&) override {}
    // The confirm text is stored and returned by getConfirm; a non-empty text makes the menu ask
    // before running.
    void setConfirm(string const& text) override { confirm = text; }
    string getConfirm() override { return confirm; }
    string confirm;
    int runs = 0, changes = 0;
};

TEST_F(ContextMenuTest, AutoStartRunsADoitOwnerInsteadOfOpening) {
    HeldType* dest = destination();
    dest->held = dest->create();
    Reference<CountingDoit> doit(new CountingDoit);
    dest->held->setOwner(doit.get());
    struct {
        char const* autostart;
        char const* confirm;
        bool answer;
        int runs;
        size_t windows;
    } const cases[] = {
        {"autostart:1,", "", false, 1, 0},           // runs at once, opens nothing
        {"autostart:1,", "Run it?", false, 0, 0},    // asked, refused
        {"autostart:'yes',", "Run it?", true, 1, 0}, // no number counts as 1
        {"", "", false, 0, 1},                       // no autostart: the object opens
    };
    for (auto const& c : cases) {
        // Runs, the question text and the opened objects are reset for each case; the owner stays
        // attached throughout.
        doit->runs = 0;
        doit->confirm = c.confirm;
        record.objects.clear();
        SContextMenu* menu =
            makeSource(std::string("{type:'contextmenu', name:'Go', group:'cm', open:'cm-svc', ") +
                       c.autostart + " tab:'Dest', link:[{src:'Target', dst:'Port'}]}");
        // The result is not checked here; each case judges the run count and the opened windows
        // instead.
        menu->openFrom(sourceRecord, nullptr, nullptr);
        // When a confirm text is set, a question is now waiting. Answering it returns true only if
        // one was pending.
        if (*c.confirm) {
            string title;
            ASSERT_TRUE(answerStandInQuestion(c.answer, &title, nullptr));
        }
        EXPECT_EQ(doit->runs, c.runs) << c.autostart << c.confirm;
        EXPECT_EQ(record.objects.size(), c.windows) << c.autostart << c.confirm;
    }
    dest->held->setOwner(nullptr);
    dest->held = nullptr;
}

// --- the file slot ---

TEST(FileSlot, ColumnCallsTheFileTableHookOnly) {
    // The vector is static because the hook is a lambda without captures.
    static std::vector<ITablePane*> asked;
    // The previous hook is kept and put back at the end.
    FileTableButtons before = setFileTableButtons([](ITablePane* pane) { asked.push_back(pane); });
    Parsed parsed("{type:'file', name:'ignored'}");
    std::unique_ptr<CType> type(ctype());
    type->addSlotNode(parsed.node);
    ASSERT_EQ(type->slotCount(), 1u);
    // The pane pointer is never used as a pane; it is only compared with what the hook received.
    ITablePane* pane = reinterpret_cast<ITablePane*>(0x20);
    // Adding the column hands the pane to the hook and nothing else.
    type->slotAt(0)->addColumn(pane);
    EXPECT_EQ(asked, std::vector<ITablePane*>{pane});
    setFileTableButtons(before);
}

// --- auto-set ---

// A form that only places views.
class PlainPane : public IObjectPane {
public:
    // No field is found by name, so only the views the slots make themselves take part.
    IView* lookupView(char const*, void*) override { return nullptr; }
};

// A number whose form field is a FakeView the test drives.
class WatchedNumber : public NumberSlot {
public:
    WatchedNumber() : NumberSlot(nullptr, 2) {}
    // Whatever record it is asked for, the view is always the one the test set.
    IView* createView(void*, bool) override { return view; }
    FakeView* view = nullptr;
};

class AutoSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The looper is released first, so the recording proxy is installed on one holding nothing
        // from earlier tests.
        releaseLooper();
        proxy = new RecordingProxy;
        // Every message sent to the device ends up in proxy->sent.
        getLooper()->setProxy(proxy);
        setCurrentConnection(new linktest::FakeConnection);
        errorBoxes = &errors;
        // Only the first 11 characters of each box's text are kept. This lets tests match prefixes
        // such as "Speed Error" without the rest of the text.
        setErrorBoxPresenter([](string const&, string const& text) {
            errorBoxes->push_back(std::string(text.c_str()).substr(0, 11));
        });
        // Questions left over from earlier tests are answered no until none remains.
        while (answerStandInQuestion(false, nullptr, nullptr)) {
        }
    }
    void TearDown() override {
        setErrorBoxPresenter(nullptr);
        releaseLooper();
        releaseConnection();
    }
    // A type at {0x30, 1} with the auto-set over the watched number, a form
    // filled for one object, and the field's committed value.
    void build(char const* confirm, unsigned int key) {
        // The path is built in malloc'd memory and ends with PATH_END.
        type.reset(ctype());
        unsigned int* path = static_cast<unsigned int*>(malloc(3 * sizeof(unsigned int)));
        path[0] = 0x30;
        path[1] = 1;
        path[2] = PATH_END;
        type->setPath(path);
        inner = new WatchedNumber;
        inner->view = new FakeView;
        field = inner->view;
        // The auto-set is named "Speed", and that name becomes the title of its question and of
        // its error box.
        SAutoSet* slot = sautoset("Speed");
        slot->add(inner);
        // Tests pass either no confirm text with key 0xFFFFFFFF, or a question with key 0x10, and
        // the latter's request carries the value nested.
        slot->confirm(confirm)->key(key);
        type->add(*slot);
        ASSERT_TRUE(type->realize());
        object = type->create();
        record = CType::recordOf(object.get());
        // 100 is the committed value. The field's save writes 250, so 100 after a refusal means
        // the record was put back.
        NumberSlot::at(record, inner) = 100;
        field->commit = [this] { NumberSlot::at(record, inner) = 250; };
        Views views(type->slotCount());
        pane = new PlainPane;
        // Adding the views hooks the auto-set's listener onto the field; exactly one must be
        // there.
        type->addViews(pane.get(), object.get(), false, views);
        ASSERT_EQ(field->listeners.size(), 1u);
    }
    // The value is read under u32 id 2, the same number WatchedNumber passes to its NumberSlot.
    unsigned int sentValue(kx::message const& m) { return m.getU32(kx::u32_id(2), 0); }
    // The device's answer to a request the proxy saw.
    void reply(kx::message const& request, bool error) {
        kx::message answer;
        answer.setU32Array(kx::SYS_TO, request.getU32Array(kx::SYS_FROM));
        answer.setU32(kx::SYS_TYPE, 2);
        answer.setU32(kx::SYS_REQID, request.getU32(kx::SYS_REQID, 0));
        if (error) {
            answer.setU32(kx::SYS_STATUS, 2);
            answer.setU32(kx::SYS_ERRNO, 1);
        }
        // The answer enters the looper as if it came from the device.
        getLooper()->fromRemote(answer);
    }

    RecordingProxy* proxy = nullptr;
    std::vector<std::string> errors;
    std::unique_ptr<CType> type;
    WatchedNumber* inner = nullptr;
    Reference<FakeView> field;
    Reference<IObject> object;
    Reference<IObjectPane> pane;
    void* record = nullptr;
};

TEST_F(AutoSetTest, WithoutConfirmationSendsAtOnce) {
    build(nullptr, 0xFFFFFFFFu);
    // A fire of a valid, changed field stands for the user finishing an edit.
    field->fire();
    ASSERT_EQ(proxy->sent.size(), 1u);
    kx::message const& sent = proxy->sent[0];
    EXPECT_EQ(sent.getU32(kx::SYS_CMD, 0), kx::CMD_SET);
    // The 250 sent proves the field was saved before the message went out.
    EXPECT_EQ(sentValue(sent), 250u);
    reply(sent, false); // accepted: the value stays
    EXPECT_EQ(NumberSlot::at(record, inner), 250u);
    EXPECT_TRUE(errors.empty());
    // Not valid, not changed or not editable: nothing more goes out.
    field->valid = false;
    field->fire();
    field->valid = true;
    // A field that is valid but unchanged sends nothing either.
    field->changed = false;
    field->fire();
    EXPECT_EQ(proxy->sent.size(), 1u);
}

TEST_F(AutoSetTest, ConfirmationNoRestoresYesSendsWrapped) {
    build("Change the speed now?", 0x10);
    // With a confirm text, the fire only asks; nothing is saved or sent until the answer.
    field->fire();
    string title, text;
    ASSERT_TRUE(answerStandInQuestion(false, &title, &text));
    EXPECT_EQ(std::string(title.c_str()), "Speed");
    EXPECT_EQ(std::string(text.c_str()), "Change the speed now?");
    EXPECT_TRUE(proxy->sent.empty());
    EXPECT_EQ(field->saves, 0);
    EXPECT_EQ(field->reloads, 1); // the field shows the record's value again
    // The record still holds 100 because the field was never saved.
    EXPECT_EQ(NumberSlot::at(record, inner), 100u);

    field->fire();
    // A yes saves the field and sends the request.
    ASSERT_TRUE(answerStandInQuestion(true, nullptr, nullptr));
    ASSERT_EQ(proxy->sent.size(), 1u);
    kx::message nested;
    // The value travels flattened inside the request under a message id of its own, so it is
    // unpacked before it is read.
    ASSERT_TRUE(nested.unflatten(proxy->sent[0].getMessage(kx::message_id(0x28000010u)).data(),
                                 proxy->sent[0].getMessage(kx::message_id(0x28000010u)).size()));
    EXPECT_EQ(sentValue(nested), 250u);
    // The request is answered so it does not stay pending.
    reply(proxy->sent[0], false);
}

TEST_F(AutoSetTest, RefusedByTheDeviceShowsErrorAndRestores) {
    build(nullptr, 0xFFFFFFFFu);
    field->fire();
    ASSERT_EQ(proxy->sent.size(), 1u);
    // The device refuses the 250 the field saved.
    reply(proxy->sent[0], true);
    EXPECT_EQ(errors, std::vector<std::string>{"Speed Error"});
    // After the error box, the record is back at 100 and the field has reloaded it.
    EXPECT_EQ(NumberSlot::at(record, inner), 100u);
    EXPECT_GE(field->reloads, 1);
}

TEST(AutoSetSlot, WithoutAKeyedValueSlotIsLeftOut) {
    // The three nodes are: no children, an empty child list, and a number without an id. Each
    // leaves the auto-set without a keyed value.
    for (char const* node : {"{type:'autoset', name:'S'}", "{type:'autoset', name:'S', c:[]}",
                             "{type:'autoset', name:'S', c:[{type:'number', name:'S'}]}"}) {
        Parsed parsed(node);
        LogCapture log;
        std::unique_ptr<CType> type(ctype());
        type->addSlotNode(parsed.node);
        // In every case the slot is left out of the container, and an assert is logged.
        EXPECT_EQ(type->slotCount(), 0u) << node;
        EXPECT_TRUE(log.contains("ASSERT in")) << node;
    }
}

// --- commands ---

TEST(DoitSlot, ReadsItsKeysAndTakesTheTypesPath) {
    // The container's path is [0x30,1]. Reset sets max before global; Own brings a path of its
    // own.
    Parsed parsed("{path:[0x30,1], c:[{type:'doit', name:'Reset', cmd:0x10, max:2, global:1,"
                  " nonglobal:1, confirm:'Sure?', errorprefix:'Failed', icon:3},"
                  " {type:'doit', name:'Own', cmd:1, path:[9,9]}]}");
    std::unique_ptr<CType> type(ctype());
    type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
    ASSERT_TRUE(type->realize());
    SDoit* reset = static_cast<SDoit*>(type->slot("Reset"));
    SDoit* own = static_cast<SDoit*>(type->slot("Own"));
    EXPECT_EQ(reset->getCommand(), 0x10u);
    EXPECT_EQ(reset->getMax(), 0u); // "global" after "max"
    EXPECT_TRUE(reset->isNonGlobal());
    EXPECT_STREQ(reset->getTitle(), "Reset"); // the name, when no title
    EXPECT_STREQ(reset->getConfirm(), "Sure?");
    EXPECT_STREQ(reset->getErrorPrefix(), "Failed");
    EXPECT_EQ(reset->iconAt(0), 3);
    // A doit is read-only.
    EXPECT_TRUE(reset->isReadOnly());
    // Reset has no path, so it takes the container's path, ending in PATH_END.
    EXPECT_EQ(reset->devicePath()[0], 0x30u);
    EXPECT_EQ(reset->devicePath()[2], PATH_END);
    // Own keeps its own path instead of the container's.
    EXPECT_EQ(own->devicePath()[0], 9u);
    // Without a max key, max stays at 0xFFFFFFFF.
    EXPECT_EQ(own->getMax(), 0xFFFFFFFFu);
}

// This fixture reuses the proxy, the connection and the error-box presenter; build is never
// called.
class DoitSendTest : public AutoSetTest {};

TEST_F(DoitSendTest, ConfirmsOnceThenRequestsOncePerId) {
    unsigned int const path[] = {0x30, 1, PATH_END};
    struct {
        bool yes;
        std::vector<unsigned int> ids;
        size_t sent;
    } const cases[] = {{false, {4, 5, 6}, 0}, {true, {4, 5, 6}, 3}};
    for (auto const& c : cases) {
        proxy->sent.clear();
        vector<unsigned int> ids;
        for (unsigned int id : c.ids)
            ids.push_back(id);
        // The arguments are the command, path, ids, title, confirm text and error prefix.
        sendDoitCommand(0x10, path, ids, "Reset", "Sure?", "");
        string title;
        ASSERT_TRUE(answerStandInQuestion(c.yes, &title, nullptr));
        EXPECT_EQ(std::string(title.c_str()), "Reset");
        // All three ids are covered by the one question already answered.
        EXPECT_FALSE(answerStandInQuestion(true, nullptr, nullptr)); // one question only
        ASSERT_EQ(proxy->sent.size(), c.sent);
        for (size_t i = 0; i < c.sent; ++i) {
            EXPECT_EQ(proxy->sent[i].getU32(kx::SYS_CMD, 0), 0x10u);
            // Requests go out in the order of the ids, each carrying its own id.
            EXPECT_EQ(proxy->sent[i].getU32(kx::STD_ID, 0), c.ids[i]);
        }
    }
    // No object: the request goes without STD_ID, at once.
    proxy->sent.clear();
    // A single 0xFFFFFFFF id stands for no object.
    sendDoitCommand(0x11, path, vector<unsigned int>(1, 0xFFFFFFFFu), "Blink", "", "");
    ASSERT_EQ(proxy->sent.size(), 1u);
    EXPECT_FALSE(proxy->sent[0].hasU32(kx::STD_ID));
}

TEST_F(DoitSendTest, ErrorRepliesShowUnderPrefixElseTitle) {
    unsigned int const path[] = {0x30, 1, PATH_END};
    struct {
        char const* prefix;
        char const* shown;
    } const cases[] = {{"Could not", "Could not -"}, {"", "Blink Error"}};
    for (auto const& c : cases) {
        proxy->sent.clear();
        errors.clear();
        sendDoitCommand(0x11, path, vector<unsigned int>(1, 7), "Blink", "", c.prefix);
        ASSERT_EQ(proxy->sent.size(), 1u);
        kx::message const& request = proxy->sent[0];
        // This error reply is built the same way as the fixture's reply with error set.
        kx::message reply;
        reply.setU32Array(kx::SYS_TO, request.getU32Array(kx::SYS_FROM));
        reply.setU32(kx::SYS_TYPE, 2);
        reply.setU32(kx::SYS_REQID, request.getU32(kx::SYS_REQID, 0));
        reply.setU32(kx::SYS_STATUS, 2);
        reply.setU32(kx::SYS_ERRNO, 1);
        getLooper()->fromRemote(reply);
        // The refusal produces exactly one box.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].substr(0, strlen(c.shown)), c.shown);
    }
}

// --- commands with fields ---

// A type at {0x30, 1} read from its slot list.
std::unique_ptr<CType> typeWith(char const* slots) {
    Parsed parsed((std::string("{path:[0x30,1], c:[") + slots + "]}").c_str());
    std::unique_ptr<CType> type(ctype());
    type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
    return type;
}

// Ping has a question, an error prefix, two fields and a 'nothing' slot. Count's id 'u11' is sent
// under u32 id 0x11.
char const* const PING = "{type:'doit', name:'Ping', cmd:0x20, confirm:'Send it?',"
                         " errorprefix:'Ping failed', c:[{type:'string', name:'Host', id:'s10'},"
                         " {type:'number', name:'Count', id:'u11'}, {type:'nothing'}]}";

TEST(DoitFields, TheDoitTypeHoldsTheFieldsAndTheDoitsTexts) {
    struct {
        char const* keys;
        char const* name;   // the window's title
        char const* button; // its run button
    } const cases[] = {
        {"", "Ping", "Ping"},
        {"ok:'Send Ping',", "Ping", "Send Ping"},
        {"title:'Pinging', ok:'Go',", "Pinging", "Go"},
    };
    for (auto const& c : cases) {
        std::string node = std::string("{type:'doit', name:'Ping', cmd:0x20, ") + c.keys +
                           " confirm:'Send it?', c:[{type:'string', name:'Host', id:'s10'},"
                           " {type:'number', name:'Count', id:'u11'}]}";
        LogCapture log;
        // The log is captured across reading and realizing, and must stay empty for every case.
        std::unique_ptr<CType> type(typeWith(node.c_str()));
        ASSERT_TRUE(type->realize()) << c.keys;
        SDoit* ping = static_cast<SDoit*>(type->slot("Ping"));
        CDoit* doit = ping->doitType();
        ASSERT_NE(doit, nullptr);
        // The fields move into the doit's own type, so the container holds only the doit.
        EXPECT_EQ(type->slotCount(), 1u); // the fields are not the type's
        ASSERT_EQ(doit->slotCount(), 2u);
        EXPECT_NE(doit->slot("Count"), nullptr);
        EXPECT_TRUE(doit->realized());
        EXPECT_STREQ(doit->getName(), c.name);
        EXPECT_STREQ(doit->getTitle(), c.button);
        EXPECT_EQ(doit->path()[0], 0x30u); // the enclosing type's path
        Reference<IObjectPane> window(doit->openPane(doit->getObject()));
        StandIn const* made = standInOf(window.get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(std::string(made->text.c_str()), std::string(c.button) + "||Send it?");
        // Field names are listed in order, each followed by ';'.
        EXPECT_EQ(std::string(made->caption.c_str()), "Host;Count;");
        EXPECT_EQ(std::string(doit->getObject()->getName().c_str()), c.name);
        EXPECT_EQ(log.text(), "") << c.keys;
        // Dropping the slot's caches releases the runtime; it is made again.
        ping->dropCache();
        EXPECT_EQ(doit->runtime(), nullptr);
        // The type is released explicitly at the end of each case.
        type->release();
    }
}

TEST(DoitFields, WithoutFieldsOrPathThereIsNoDoitWindow) {
    struct {
        char const* node;
        bool hasType;
        bool assert;
    } const cases[] = {
        {"{type:'doit', name:'D', cmd:1, c:[]}", false, false},
        {"{type:'doit', name:'D', cmd:1, c:[{type:'nothing'}]}", false, true},
        {"{type:'doit', name:'D', cmd:1, c:[{type:'number', name:'N', id:'u1'}]}", true, true},
    };
    for (auto const& c : cases) {
        Parsed parsed(c.node);
        LogCapture log;
        std::unique_ptr<CType> type(ctype()); // no path: a doit type is refused
        type->addSlotNode(parsed.node);
        // A fault of the doit's own type refuses the container holding it.
        EXPECT_EQ(type->realize(), !c.hasType) << c.node;
        SDoit* doit = static_cast<SDoit*>(type->slot("D"));
        ASSERT_NE(doit, nullptr);
        EXPECT_EQ(doit->doitType() != nullptr, c.hasType) << c.node;
        // No window opens in any of these cases.
        EXPECT_FALSE(doit->openFields(vector<unsigned int>(1, 7u))) << c.node;
        if (c.hasType) {
            // The doit type was made, but refused for lacking a path, and the assert says so.
            EXPECT_TRUE(doit->doitType()->refused());
            EXPECT_TRUE(log.contains("ASSERT in")) << c.node;
        }
        type->release();
    }
}

TEST(DoitFields, ToolbarSlotsGetNoButtonOfADoitWithFields) {
    std::unique_ptr<CType> type(typeWith(PING));
    ASSERT_TRUE(type->realize());
    // The toolbar is never reached: a null one would crash a button.
    EXPECT_EQ(type->slot("Ping")->addToToolbar(nullptr, nullptr, nullptr, 3), nullptr);
    type->release();
}

TEST(ButtonSlots, FieldWidthIsTheLabelAndItsFrame) {
    struct {
        char const* node;
        unsigned int width;
    } const cases[] = {
        {"{type:'doit', name:'Reset Counters', cmd:1}", 16},
        {"{type:'doit', name:'Go', cmd:1}", 5},
        {"{type:'doit', cmd:1}", 5},
        {"{type:'contextmenu', name:'Show Ports', open:'x'}", 12},
        {"{type:'contextmenu', name:'Up', open:'x'}", 5},
    };
    for (auto const& c : cases) {
        Parsed parsed(c.node);
        // The slot is read without a container.
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        ASSERT_NE(slot, nullptr) << c.node;
        EXPECT_EQ(static_cast<ASlot*>(slot.get())->getFieldWidth(), c.width) << c.node;
    }
}

// Records the results a run tells.
class Results : public EventListener {
public:
    // For each result event, this stores whether the run failed.
    void onEvent(IBase* event) override { failed.push_back(asResultEvent(event)->failed()); }
    std::vector<bool> failed;
};

class DoitFieldsRun : public AutoSetTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, so the proxy and connection exist before the type is read.
        AutoSetTest::SetUp();
        opened = &record;
        before = setWindowOpener(&RECORDING);
        // The type is PING, realized, with the doit slot and its doit type kept at hand.
        type = typeWith(PING);
        ASSERT_TRUE(type->realize());
        ping = static_cast<SDoit*>(type->slot("Ping"));
        doit = ping->doitType();
    }
    // The opener is restored and the type released before the base tears down the looper and
    // connection.
    void TearDown() override {
        setWindowOpener(before);
        type->release();
        AutoSetTest::TearDown();
    }
    // Opens the window for the ids, fills Count and runs it as its Run does.
    void run(std::vector<unsigned int> const& ids, EventListener* done) {
        record.objects.clear();
        vector<unsigned int> targets;
        for (unsigned int id : ids)
            targets.push_back(id);
        // One window opens for all the ids together.
        ASSERT_TRUE(ping->openFields(targets));
        ASSERT_EQ(record.objects.size(), 1u);
        IObject* fields = record.objects[0];
        // The window's object is the doit type's own object.
        EXPECT_EQ(fields, doit->getObject());
        *static_cast<unsigned int*>(doit->slot("Count")->valueIn(CType::recordOf(fields))) = 3;
        // A commit through the owner runs the command as the Run button would, and done hears the
        // result.
        fields->getOwner()->commit(fields, done);
    }

    Opened record;
    WindowOpener const* before = nullptr;
    SDoit* ping = nullptr;
    CDoit* doit = nullptr;
};

TEST_F(DoitFieldsRun, SendsTheFieldsOncePerObjectAndTellsOnceAllAreIn) {
    Reference<Results> results(new Results);
    run({4, 5}, results.get());
    ASSERT_EQ(proxy->sent.size(), 2u);
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_EQ(proxy->sent[i].getU32(kx::SYS_CMD, 0), 0x20u);
        // One request goes out per id, in order: 4, then 5.
        EXPECT_EQ(proxy->sent[i].getU32(kx::STD_ID, 0), 4u + i);
        // Both requests carry the Count of 3 under id 0x11.
        EXPECT_EQ(proxy->sent[i].getU32(kx::u32_id(0x11), 0), 3u);
        // SYS_TO holds the two entries of the path [0x30,1].
        EXPECT_EQ(proxy->sent[i].getU32Array(kx::SYS_TO).size(), 2u);
    }
    // The second request fails first. The box appears at once, but the result waits for the other
    // request.
    reply(proxy->sent[1], true);
    EXPECT_TRUE(results->failed.empty()); // one request still out
    EXPECT_EQ(errors, std::vector<std::string>{"Ping failed"});
    reply(proxy->sent[0], false);
    // The one result is a failure, because one of the two requests failed.
    EXPECT_EQ(results->failed, std::vector<bool>{true});

    // For no object: one request without STD_ID.
    proxy->sent.clear();
    run({0xFFFFFFFFu}, results.get());
    ASSERT_EQ(proxy->sent.size(), 1u);
    EXPECT_FALSE(proxy->sent[0].hasU32(kx::STD_ID));
    reply(proxy->sent[0], false);
    // The run for no object succeeds, so its result is a pass.
    EXPECT_EQ(results->failed, (std::vector<bool>{true, false}));
}

TEST_F(DoitFieldsRun, ErrorTitleIsThePrefixElseTheTitle) {
    // Without a prefix, or with an empty one, the box is titled after the doit.
    for (char const* prefix : {"", " errorprefix:'',"}) {
        proxy->sent.clear();
        errors.clear();
        std::unique_ptr<CType> plain(
            typeWith((std::string("{type:'doit', name:'Ping', title:'Pinger', cmd:0x20,") + prefix +
                      " c:[{type:'number', name:'Count', id:'u11'}]}")
                         .c_str()));
        ASSERT_TRUE(plain->realize()) << prefix;
        SDoit* slot = static_cast<SDoit*>(plain->slot("Ping"));
        ASSERT_TRUE(slot->openFields(vector<unsigned int>(1, 9u))) << prefix;
        IObject* fields = slot->doitType()->getObject();
        // Committing with a null listener still sends the request and shows errors.
        fields->getOwner()->commit(fields, nullptr);
        ASSERT_EQ(proxy->sent.size(), 1u) << prefix;
        reply(proxy->sent[0], true);
        // The box's first 11 letters.
        EXPECT_EQ(errors, std::vector<std::string>{"Pinger Erro"}) << prefix;
        plain->release();
    }
}

TEST_F(DoitFieldsRun, ACancelledRunTellsNothingAndAFreedRuntimeLeavesNoOwner) {
    Reference<Results> results(new Results);
    run({4, 5}, results.get());
    ASSERT_EQ(proxy->sent.size(), 2u);
    // The cancel goes through the owner's doit side, for the same listener the run was given.
    asObjectDoit(doit->getObject()->getOwner())->cancel(results.get());
    reply(proxy->sent[0], true);
    reply(proxy->sent[1], true);
    // Replies after the cancel neither tell the listener nor show any box.
    EXPECT_TRUE(results->failed.empty());
    EXPECT_TRUE(errors.empty());

    // The window outlives the runtime: its record has no owner to commit to.
    IObject* fields = doit->getObject();
    // The reference keeps the window's object alive past the runtime.
    Reference<IObject> kept(fields);
    // Dropping the slot's caches frees the runtime that owned the fields' record.
    ping->dropCache();
    EXPECT_EQ(kept->getOwner(), nullptr);
}

} // namespace
