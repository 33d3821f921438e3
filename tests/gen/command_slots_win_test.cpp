// The acting slots under Wine against the simulated device in-process: an
// auto-set field answered Yes, No and refused by the device (each checked
// on the device side and in the field), and one over a plain number field
// that sends each edit the user leaves; a context menu whose presave link
// carries an edited field into a service's shared object and opens it, and
// one on a table opening once per selected row; an alias opening another
// service's container; a table doit gated by the selection; the per-item
// view of a toolbar button; the row-menu entries and buttons of links and
// commands taking only the selected rows a filter leaves shown; the form of
// a new row without the row's commands and values until it is added.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "devsim/core/device_session.h"
#include "devsim/core/service_util.h"
#include "views/view.h"
#include "gen/container_factory.h"
#include "gen/ctype.h"
#include "gen/jsparser.h"
#include "gen/service.h"
#include "gen/slot_contextmenu.h"
#include "data/object_holder.h"
#include "devsim/core/state_service.h"
#include "objwin/object_commands.h"
#include "views/shared_edit.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "devsim/core/table_service.h"
#include "gen/slot_command_view.h"
#include "widgets/table.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widgets/combo_box.h"
#include "widgets/text_edit.h"
#include "uik/keynav.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned int> const SETTINGS_PATH = {0x30, 1};
kx::u32_id const SPEED_KEY(2);
unsigned int const REFUSED_SPEED = 13;

// The device's settings object at {0x30, 1}: CMD_SET requests are recorded
// and applied, a speed of 13 is refused.
class SettingsService : public devsim::IDeviceService {
public:
    bool handle(devsim::DeviceSession&, kx::message const& request, kx::message& reply) override {
        if (!devsim::addressedTo(request, SETTINGS_PATH))
            return false;
        if (request.getU32(kx::SYS_CMD, 0) != kx::CMD_SET) {
            reply.merge(devsim::errorReply(kx::ERROR_NOTIMP));
            return true;
        }
        sets.push_back(request.getU32(SPEED_KEY, 0));
        if (sets.back() == REFUSED_SPEED)
            reply.merge(devsim::errorReply(kx::ERROR_NOTALLOWED, "speed refused"));
        else
            speed = sets.back();
        return true;
    }
    std::vector<unsigned int> sets;
    unsigned int speed = 100;
};

CType* typeFrom(std::string text) {
    text += " ";
    JSParser parser;
    EXPECT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    CType* type = ctype();
    type->addSlotsFromNode(parser.result(), type->setupFromNode(parser.result()));
    EXPECT_TRUE(type->realize());
    return type;
}

// The toolbar's button with the text (shown or not), or null.
IWindow* buttonWithText(IWindow* toolbar, char const* text) {
    for (IWindow* child = toolbar->getChild(nullptr); child; child = toolbar->getChild(child)) {
        ToolbarButton* button = static_cast<ToolbarButton*>(child);
        if (child->cast(IDefaultButton::ID) && std::string(button->buttonText().c_str()) == text)
            return child;
    }
    return nullptr;
}

int buttonId(IWindow* toolbar, char const* text) {
    IWindow* button = buttonWithText(toolbar, text);
    return button ? static_cast<ToolbarButton*>(button)->getId() : -1;
}

// Clicks Yes (4) or No (8) on the question box of that title.
bool answerBox(char const* title, bool yes) {
    HWND box = nullptr;
    wgui::pump([&] { return (box = wgui::findOwnWindow(nullptr, title)) != nullptr; }, 2000);
    IWindow* window = box ? IWindow::findWindow(box) : nullptr;
    if (!window)
        return false;
    int id = yes ? 4 : 8;
    vector<IWindow*> children;
    window->getVisibleChildren(children);
    for (IWindow* child : children)
        if (child->cast(IDefaultButton::ID) && static_cast<ToolbarButton*>(child)->getId() == id) {
            Rect r = child->getBounds();
            wgui::postClick(box, Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            wgui::pump([&] { return !IsWindow(box); }, 2000);
            return true;
        }
    return false;
}

void collectOuterEdits(IWindow* window, std::vector<IWindow*>& out) {
    if (window->cast(ITextEdit::ID)) {
        out.push_back(window);
        return;
    }
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectOuterEdits(child, out);
}

IWindow* findEdit(IWindow* window) {
    std::vector<IWindow*> edits;
    collectOuterEdits(window, edits);
    return edits.empty() ? nullptr : edits[0];
}

IWindow* findCombo(IWindow* window) {
    if (window->cast(IComboBox::ID))
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = findCombo(child))
            return found;
    return nullptr;
}

class CommandSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = newAdminLink();
        settings = new SettingsService;
        link->device.addService(settings);
        logInAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
    }
    void TearDown() override {
        if (host)
            host->destroy();
        wgui::pumpFor(10);
        host = nullptr;
        window = nullptr;
        object = nullptr;
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        for (CType* type : types) {
            type->release();
            delete type;
        }
    }
    void pump() { pumpLink(link); }
    // The type's form for a new object of it, embedded in a host.
    ObjectWindow* openForm(CType* type) {
        object = type->create();
        window = type->openObjectWindow(object, true);
        EXPECT_NE(window.get(), nullptr);
        if (!window)
            return nullptr;
        host = openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                          Rect(Point(40, 40), Point(460, 300)));
        pump();
        return window;
    }

    // The map of the rows' type at {0x18, 1}, opened and loaded.
    Reference<ObjectMap> openRows(CType* rows) {
        types.push_back(rows);
        rowType() = rows;
        unsigned int const path[] = {0x18, 1, PATH_END};
        Reference<ObjectMap> map(createObjectMap(
            [](kx::message const&) -> void* { return rowType()->create(); }, path, true, 0));
        map->open(true);
        pump();
        return map;
    }
    // An editable pane of the type's columns over the map, shown.
    Reference<ITablePane> showPane(CType* rows, ObjectMap* map) {
        Reference<ITablePane> pane(createTablePane(true, false));
        rows->addColumns(pane);
        pane->setContainer(map);
        host = openInHost(static_cast<IWindow*>(pane->cast(IWindow::ID)),
                          Rect(Point(40, 40), Point(560, 360)));
        pump();
        return pane;
    }
    static CType*& rowType() {
        static CType* type = nullptr;
        return type;
    }

    Reference<linktest::DeviceLink> link;
    SettingsService* settings = nullptr; // owned by the device session
    std::vector<CType*> types;
    Reference<IObject> object;
    Reference<ObjectWindow> window;
    Reference<wgui::Host> host;
};

TEST_F(CommandSlotsTest, AutoSetAsksSendsAndReturnsRefusedValues) {
    CType* type =
        typeFrom("{title:'Speeds', name:'Speeds', path:[0x30,1], c:[{type:'autoset', name:'Speed',"
                 " confirm:'Change the speed now?', c:[{type:'number', name:'Speed', id:'u2',"
                 " values:{type:'static', map:{10:'slow', 100:'fast', 13:'broken'}}}]}]}");
    types.push_back(type);
    ASSERT_NE(openForm(type), nullptr);
    unsigned int* speed = static_cast<unsigned int*>(type->slotAt(1)->valueIn(object.get()));
    *speed = 100;
    window->reload();
    IWindow* comboWindow = findCombo(static_cast<IWindow*>(window->cast(IWindow::ID)));
    ASSERT_NE(comboWindow, nullptr);
    IComboBox* combo = static_cast<IComboBox*>(comboWindow->cast(IComboBox::ID));
    std::string fast = comboWindow->getText().c_str();

    // No: nothing reaches the device and the field shows the old value.
    combo->setValue(10);
    ASSERT_TRUE(answerBox("Speed", false));
    pump();
    EXPECT_TRUE(settings->sets.empty());
    EXPECT_EQ(std::string(comboWindow->getText().c_str()), fast);
    EXPECT_EQ(*speed, 100u);

    // Yes: CMD_SET with the new value at once.
    combo->setValue(10);
    ASSERT_TRUE(answerBox("Speed", true));
    pump();
    EXPECT_EQ(settings->sets, std::vector<unsigned int>{10});
    EXPECT_EQ(*speed, 10u);
    std::string slow = comboWindow->getText().c_str();
    EXPECT_NE(slow, fast);

    // Refused: the error shows and the field returns to 10.
    combo->setValue(REFUSED_SPEED);
    ASSERT_TRUE(answerBox("Speed", true));
    pump();
    EXPECT_EQ(settings->sets, (std::vector<unsigned int>{10, REFUSED_SPEED}));
    EXPECT_EQ(*speed, 10u);
    EXPECT_EQ(std::string(comboWindow->getText().c_str()), slow);
    EXPECT_EQ(settings->speed, 10u);

    // Typed into the combo's edit: No puts the shown text back as well.
    IWindow* typed = static_cast<IWindow*>(combo->getTextEdit()->cast(IWindow::ID));
    typed->requestFocus();
    wgui::pump();
    static_cast<ITextEdit*>(typed->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
    for (char c : std::string("fast"))
        wgui::postChar(typed->getHandle(), c);
    ASSERT_TRUE(answerBox("Speed", false));
    pump();
    EXPECT_EQ(std::string(comboWindow->getText().c_str()), slow);
    EXPECT_EQ(*speed, 10u);
    EXPECT_EQ(settings->sets.size(), 2u);
}

// Over a plain number field the auto-set sends what the user committed by
// leaving the field (Enter is the form's OK), once per edit, never per key.
TEST_F(CommandSlotsTest, AutoSetOverANumberFieldSendsTheCommittedEdit) {
    CType* type = typeFrom("{title:'Speeds', name:'Speeds', path:[0x30,1], c:[{type:'autoset',"
                           " name:'Speed', c:[{type:'number', name:'Speed', id:'u2'}]},"
                           " {type:'number', name:'Other', id:'u3'}]}");
    types.push_back(type);
    ASSERT_NE(openForm(type), nullptr);
    std::vector<IWindow*> edits;
    collectOuterEdits(static_cast<IWindow*>(window->cast(IWindow::ID)), edits);
    ASSERT_EQ(edits.size(), 2u);
    IWindow* speed = edits[0];
    auto typeInto = [&](char const* text, bool replace) {
        speed->requestFocus();
        wgui::pump();
        unsigned int end = replace ? 0 : speed->getText().size();
        static_cast<ITextEdit*>(speed->cast(ITextEdit::ID))->setSelection(end, 0xFFFFFFFFu);
        for (char const* c = text; *c; ++c)
            wgui::postChar(speed->getHandle(), *c);
        pump();
    };
    typeInto("250", true);
    EXPECT_TRUE(settings->sets.empty()) << "no request per key";
    edits[1]->requestFocus();
    pump();
    EXPECT_EQ(settings->sets, std::vector<unsigned int>{250});
    // In and out again without an edit: nothing; a new edit: sent.
    speed->requestFocus();
    pump();
    edits[1]->requestFocus();
    pump();
    EXPECT_EQ(settings->sets.size(), 1u);
    typeInto("1", false);
    edits[1]->requestFocus();
    pump();
    EXPECT_EQ(settings->sets, (std::vector<unsigned int>{250, 2501}));
    EXPECT_EQ(settings->speed, 2501u);
}

// A type whose one object is shared, as holders and actions share theirs.
class SharedType : public CType {
public:
    IObject* getObject() override {
        if (!shared)
            shared = create();
        return shared.get();
    }
    Reference<IObject> shared;
};

// A realized shared type of the descriptor text (null when it does not
// realize).
SharedType* sharedType(std::string text) {
    text += " ";
    SharedType* type = new SharedType;
    JSParser parser;
    if (parser.feed(text.data(), static_cast<unsigned>(text.size())) <= 0)
        return type;
    type->addSlotsFromNode(parser.result(), type->setupFromNode(parser.result()));
    EXPECT_TRUE(type->realize());
    return type;
}

std::vector<IObject*>* openedObjects = nullptr;
WindowOpener const RECORDING = {
    [](IWindowProducer*) { return false; },
    [](IObject* o) {
        openedObjects->push_back(o);
        return true;
    },
    [](IWindow*) {},
};

TEST_F(CommandSlotsTest, ContextMenuPresavesAndCarriesIntoAnotherService) {
    SharedType* dest =
        sharedType("{title:'Port Settings', name:'Port', c:[{type:'number', name:'Port',"
                   " id:'u1'}, {type:'number', name:'Mode', id:'u2'}]}");
    ASSERT_TRUE(dest->realized());
    CService("cmw", "cmw-ports", "Ports", 1).add(*dest);
    CType* source = typeFrom(
        "{title:'Links', name:'Links', c:[{type:'number', name:'Target', id:'u1'},"
        " {type:'contextmenu', name:'Go', group:'cmw', open:'cmw-ports', tab:'Port Settings',"
        " link:[{src:'Target', dst:'Port', presave:1}, {dst:'Mode', conv:'put', val:3}]}]}");
    types.push_back(source);
    std::vector<IObject*> opened;
    openedObjects = &opened;
    WindowOpener const* before = setWindowOpener(&RECORDING);
    ASSERT_NE(openForm(source), nullptr);

    IWindow* top = static_cast<IWindow*>(window->cast(IWindow::ID));
    IWindow* edit = findEdit(top);
    ASSERT_NE(edit, nullptr);
    edit->setText("42"); // typed, not yet saved into the record
    pump();
    IToolbar* toolbar = static_cast<IToolbar*>(window->cast(IToolbar::ID));
    ASSERT_NE(toolbar, nullptr);
    int id = buttonId(toolbar, "Go");
    ASSERT_NE(id, -1);
    toolbar->click(id);
    pump();
    setWindowOpener(before);

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], dest->shared.get());
    void* record = CType::recordOf(dest->shared.get());
    EXPECT_EQ(*static_cast<unsigned int*>(dest->slot("Port")->valueIn(record)), 42u);
    EXPECT_EQ(*static_cast<unsigned int*>(dest->slot("Mode")->valueIn(record)), 3u);
    // The source field was committed first.
    EXPECT_EQ(*static_cast<unsigned int*>(source->slot("Target")->valueIn(object.get())), 42u);
    dest->shared = nullptr;
}

// A type whose one object a holder reads from the device, as a settings
// item's.
class HeldItemType : public CType {
public:
    IObject* getObject() override { return held.get(); }
    Reference<IObject> held;
};

Reference<ObjectWindow> linkedForm;
Reference<wgui::Host> linkedHost;
CType* linkedType = nullptr;
// Opens the object's form as the program does.
WindowOpener const FORMS = {
    [](IWindowProducer*) { return false; },
    [](IObject* o) {
        if (linkedHost)
            linkedHost->destroy();
        linkedForm = linkedType->openObjectWindow(o, true);
        linkedHost = openInHost(static_cast<IWindow*>(linkedForm->cast(IWindow::ID)),
                                Rect(Point(480, 40), Point(900, 300)));
        return true;
    },
    [](IWindow*) {},
};

// Brings up the form that is open already, as the window manager does.
WindowOpener const FOCUS = {
    [](IWindowProducer*) { return false; },
    [](IObject*) { return true; },
    [](IWindow*) {},
};

// A context-menu link into a settings item: the values it carries are the
// user's edits of the form it opens (shown as changed, over the device's
// values that the item keeps), gone with its Cancel, so that a later form's
// Apply sends only what was typed there, and sent by its OK.
TEST_F(CommandSlotsTest, LinksIntoASettingsItemAreEditsOfTheFormTheyOpen) {
    devsim::StatePath state;
    state.path = {0x30, 7};
    state.single = true;
    kx::message device;
    device.setU32(kx::u32_id(1), 0x0100000Au); // 10.0.0.1
    device.setU32(kx::u32_id(2), 5);
    device.setU32(kx::u32_id(3), 0);
    state.objects.push_back(device);
    state.keys = {{'u', 1}, {'u', 2}, {'u', 3}};
    devsim::StateService* service = new devsim::StateService(state);
    link->device.addService(service);

    HeldItemType* dest = new HeldItemType;
    {
        std::string text =
            "{title:'Settings', name:'Settings', path:[0x30,7], c:["
            "{type:'ipaddr', name:'DNS', id:'u1'}, {type:'number', name:'Burst', id:'u2'},"
            "{type:'enm', name:'Level', id:'u3', radio:1, values:{type:'static',"
            " map:{0:'debug', 1:'info'}}}]} ";
        JSParser parser;
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        dest->addSlotsFromNode(parser.result(), dest->setupFromNode(parser.result()));
        ASSERT_TRUE(dest->realize());
    }
    CService("cms", "cms-settings", "Settings", 1).add(*dest);
    dest->held = dest->create();
    unsigned int const path[] = {0x30, 7, 0xFFFFFFFFu};
    Reference<IObjectHolder> holder(createObjectHolder(dest->held, path, false));
    holder->setGetCommand(kx::CMD_GET, true);
    holder->open();
    pump();
    void* record = CType::recordOf(dest->held.get());
    auto number = [&](char const* slot) {
        return *static_cast<unsigned int*>(dest->slot(slot)->valueIn(record));
    };
    ASSERT_EQ(number("Burst"), 5u);

    CType* source = typeFrom(
        "{title:'Links', name:'Links', c:[{type:'number', name:'Target', id:'u1'},"
        " {type:'ipaddr', name:'Server', id:'u2'},"
        " {type:'contextmenu', name:'Go', group:'cms', open:'cms-settings', tab:'Settings',"
        " link:[{src:'Target', dst:'Burst'}, {src:'Server', dst:'DNS'},"
        " {dst:'Level', conv:'put', val:1}]}]}");
    types.push_back(source);
    ASSERT_NE(openForm(source), nullptr);
    *static_cast<unsigned int*>(source->slot("Target")->valueIn(object.get())) = 42;
    *static_cast<unsigned int*>(source->slot("Server")->valueIn(object.get())) = 0x0909090Au;
    window->reload();
    linkedType = dest;
    WindowOpener const* before = setWindowOpener(&FORMS);
    IToolbar* toolbar = static_cast<IToolbar*>(window->cast(IToolbar::ID));
    ASSERT_NE(toolbar, nullptr);
    int go = buttonId(toolbar, "Go");
    ASSERT_NE(go, -1);
    auto edits = [&](IObjectPane* form) {
        std::string out;
        for (char const* name : {"DNS", "Burst", "Level"}) {
            IView* view = form->findView(dest->held, name);
            ISharedEdit* edit =
                view ? static_cast<ISharedEdit*>(view->cast(SHARED_EDIT_ID)) : nullptr;
            if (!edit)
                return std::string("no ") + name;
            out += std::string(edit->editText().c_str()) + (view->isChanged() ? "* " : " ");
        }
        return out;
    };

    toolbar->click(go);
    pump();
    ASSERT_NE(linkedForm, nullptr);
    EXPECT_EQ(edits(linkedForm), "10.9.9.9* 42* 1* ");
    EXPECT_EQ(number("Burst"), 5u) << "the item keeps the device's values";
    EXPECT_EQ(number("DNS"), 0x0100000Au);
    linkedForm->press(BUTTON_CANCEL);
    pump();

    // A form opened by hand shows the device's values; its Apply sends
    // only the field typed there.
    FORMS.openObject(dest->held);
    pump();
    EXPECT_EQ(edits(linkedForm), "10.0.0.1 5 0 ");
    IView* burst = linkedForm->findView(dest->held, "Burst");
    static_cast<ISharedEdit*>(burst->cast(SHARED_EDIT_ID))->followEdit("6");
    linkedForm->press(BUTTON_APPLY);
    pump();
    kx::message held = service->objectOf(0);
    EXPECT_EQ(held.getU32(kx::u32_id(1)), 0x0100000Au);
    EXPECT_EQ(held.getU32(kx::u32_id(2)), 6u);
    EXPECT_EQ(held.getU32(kx::u32_id(3)), 0u);

    // The link brings up that form, which is open already: the carried
    // values are its edits, which its OK sends.
    setWindowOpener(&FOCUS);
    toolbar->click(go);
    pump();
    EXPECT_EQ(edits(linkedForm), "10.9.9.9* 42* 1* ");
    linkedForm->press(BUTTON_OK);
    pump();
    held = service->objectOf(0);
    EXPECT_EQ(held.getU32(kx::u32_id(1)), 0x0909090Au);
    EXPECT_EQ(held.getU32(kx::u32_id(2)), 42u);
    EXPECT_EQ(held.getU32(kx::u32_id(3)), 1u);

    setWindowOpener(before);
    if (linkedHost)
        linkedHost->destroy();
    wgui::pumpFor(10);
    linkedHost = nullptr;
    linkedForm = nullptr;
    holder->close();
    dest->held->setOwner(nullptr);
    dest->held = nullptr;
}

// The first toolbar found among the window's children, or null.
IWindow* findFieldToolbar(IWindow* window) {
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child)) {
        if (child->cast(IToolbar::ID))
            return child;
        if (IWindow* found = findFieldToolbar(child))
            return found;
    }
    return nullptr;
}

// A toolbar at the top of the form: its button presaves a field that the
// form makes after the toolbar.
TEST_F(CommandSlotsTest, ToolbarContextMenuPresavesAFieldBelowIt) {
    SharedType* dest =
        sharedType("{title:'Port Settings', name:'Port', c:[{type:'number', name:'Port',"
                   " id:'u1'}]}");
    ASSERT_TRUE(dest->realized());
    CService("tbw", "tbw-ports", "Ports", 1).add(*dest);
    CType* source = typeFrom(
        "{title:'Links', name:'Links', c:[{type:'toolbar', name:'Actions', c:[{type:'contextmenu',"
        " name:'Go', group:'tbw', open:'tbw-ports', tab:'Port Settings',"
        " link:[{src:'Target', dst:'Port', presave:1}]}]},"
        " {type:'number', name:'Target', id:'u1'}]}");
    types.push_back(source);
    std::vector<IObject*> opened;
    openedObjects = &opened;
    WindowOpener const* before = setWindowOpener(&RECORDING);
    ASSERT_NE(openForm(source), nullptr);

    IWindow* top = static_cast<IWindow*>(window->cast(IWindow::ID));
    IWindow* edit = findEdit(top);
    ASSERT_NE(edit, nullptr);
    edit->setText("42");
    pump();
    IWindow* toolbarWindow = findFieldToolbar(top);
    ASSERT_NE(toolbarWindow, nullptr);
    IToolbar* toolbar = static_cast<IToolbar*>(toolbarWindow->cast(IToolbar::ID));
    int id = buttonId(toolbarWindow, "Go");
    ASSERT_NE(id, -1);
    toolbar->click(id);
    pump();
    setWindowOpener(before);

    ASSERT_EQ(opened.size(), 1u);
    void* record = CType::recordOf(dest->shared.get());
    EXPECT_EQ(*static_cast<unsigned int*>(dest->slot("Port")->valueIn(record)), 42u);
    EXPECT_EQ(*static_cast<unsigned int*>(source->slot("Target")->valueIn(object.get())), 42u);
    dest->shared = nullptr;
}

bool showsText(IWindow* window, char const* text) {
    if (std::string(window->getText().c_str()) == text)
        return true;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (showsText(child, text))
            return true;
    return false;
}

TEST_F(CommandSlotsTest, AliasOpensAnotherServicesContainer) {
    SharedType* dest =
        sharedType("{title:'Radio', name:'Radio', nameval:'Band', c:[{type:'string',"
                   " name:'Band', id:'s1'}, {type:'number', name:'Power', id:'u2'}]}");
    ASSERT_TRUE(dest->realized());
    CService("alw", "alw-radio", "Radio", 1).add(*dest);
    std::string text = "{type:'alias', title:'Radio Here', group:'alw', tab:'alw-radio',"
                       " open:'Radio'} ";
    JSParser parser;
    ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    CType* alias = createCType(parser.result());
    ASSERT_NE(alias, nullptr);
    types.push_back(alias);
    ASSERT_TRUE(alias->realize());
    IObject* shared = dest->getObject();
    *static_cast<string*>(dest->slot("Band")->valueIn(shared)) = "5ghz";

    IBase* made = alias->createWindow(false);
    IWindow* opened = made ? static_cast<IWindow*>(made->cast(IWindow::ID)) : nullptr;
    ASSERT_NE(opened, nullptr);
    // The form of the other service's shared object, showing its values.
    EXPECT_TRUE(showsText(opened, "5ghz"));
    opened->destroy();
    wgui::pumpFor(10);
    dest->shared = nullptr;
}

// The per-item view of a toolbar button: counted enable and show requests.
TEST(ButtonItemViewWin, CountsRequestsAtTheButton) {
    Reference<wgui::Host> host(new wgui::Host(Rect(Point(40, 40), Point(300, 120))));
    host->fillWithChild = true;
    IToolbar* toolbar = createToolbar(false);
    host->add(toolbar);
    int id = toolbar->addButton(-1, "Go", static_cast<EventListener*>(nullptr));
    wgui::open(host);
    wgui::pumpFor(20);
    IWindow* button = nullptr;
    for (IWindow* child = toolbar->getChild(nullptr); child; child = toolbar->getChild(child))
        if (child->cast(IDefaultButton::ID) && static_cast<ToolbarButton*>(child)->getId() == id)
            button = child;
    ASSERT_NE(button, nullptr);
    Reference<IView> view(buttonItemView(toolbar, id));
    view->disable();
    view->disable();
    view->enable();
    EXPECT_FALSE(button->isEnabled()); // disabled twice, enabled once
    EXPECT_FALSE(view->isActive());
    view->enable();
    EXPECT_TRUE(button->isEnabled());
    view->show(); // shown already: only the count moves
    view->hide();
    EXPECT_TRUE(button->isVisible());
    view->hide();
    EXPECT_FALSE(button->isVisible());
    view->show();
    EXPECT_TRUE(button->isVisible());
    host->destroy();
    wgui::pumpFor(10);
}

// A doit of a table: its button follows the selection (at most "max"
// rows) and sends one request per selected row after one Yes.
TEST_F(CommandSlotsTest, DoitTableButtonFollowsTheSelection) {
    devsim::TableConfig config;
    config.objects = 2;
    devsim::TableService* table = new devsim::TableService(config);
    link->device.addService(table);
    CType* rows = typeFrom("{title:'Rules', name:'Rule', path:[0x18,1], c:[{type:'string',"
                           " name:'Name', id:'s10'}, {type:'number', name:'Value', id:'u11'},"
                           " {type:'doit', name:'Reset', cmd:0x77, max:2, confirm:'Reset them?',"
                           " errorprefix:'Reset failed'}]}");
    Reference<ObjectMap> map(openRows(rows));
    Reference<ITablePane> pane(showPane(rows, map.get()));
    Table* grid = static_cast<Table*>(pane->cast(Table::ID));
    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(toolbar, nullptr);
    IWindow* button = buttonWithText(toolbar, "Reset");
    ASSERT_NE(button, nullptr);
    int id = static_cast<ToolbarButton*>(button)->getId();
    EXPECT_FALSE(button->isEnabled()); // nothing selected

    grid->selectAll(); // two rows
    pump();
    EXPECT_TRUE(button->isEnabled());
    toolbar->click(id);
    ASSERT_TRUE(answerBox("Reset", false));
    pump();
    EXPECT_EQ(table->requestsOf(0x77), 0u);
    toolbar->click(id);
    ASSERT_TRUE(answerBox("Reset", true));
    pump();
    EXPECT_EQ(table->requestsOf(0x77), 2u);

    table->addObject("third", 3);
    pump();
    grid->selectAll(); // three rows: more than max
    pump();
    EXPECT_FALSE(button->isEnabled());
    host->destroy();
    wgui::pumpFor(10);
    host = nullptr;
    pane = nullptr;
    map->close();
}

// A context menu of a table with a global button: one open per selected
// row, each carrying that row's value.
TEST_F(CommandSlotsTest, ContextMenuButtonOpensForEverySelectedRow) {
    devsim::TableConfig config;
    config.objects = 2;
    devsim::TableService* table = new devsim::TableService(config);
    link->device.addService(table);
    SharedType* dest =
        sharedType("{title:'Port Settings', c:[{type:'number', name:'Port', id:'u1'}]}");
    ASSERT_TRUE(dest->realized());
    CService("cmt", "cmt-ports", "Table Ports", 1).add(*dest);
    CType* rows = typeFrom("{title:'Rules', name:'Rule', path:[0x18,1], c:[{type:'string',"
                           " name:'Name', id:'s10'}, {type:'number', name:'Value', id:'u11'},"
                           " {type:'contextmenu', name:'Open Port', group:'cmt', open:'cmt-ports',"
                           " tab:'Port Settings', globalbutton:1,"
                           " link:[{src:'Value', dst:'Port'}]}]}");
    Reference<ObjectMap> map(openRows(rows));
    Reference<ITablePane> pane(showPane(rows, map.get()));
    std::vector<IObject*> opened;
    openedObjects = &opened;
    WindowOpener const* before = setWindowOpener(&RECORDING);
    Table* grid = static_cast<Table*>(pane->cast(Table::ID));
    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    ASSERT_NE(toolbar, nullptr);
    int id = buttonId(toolbar, "Open Port");
    ASSERT_NE(id, -1);
    grid->selectAll();
    pump();
    toolbar->click(id);
    pump();
    setWindowOpener(before);
    ASSERT_EQ(opened.size(), 2u);
    vector<unsigned int> keys;
    grid->getSelectionInOrder(keys);
    ASSERT_EQ(keys.size(), 2u);
    // The shared object holds the value of the last row opened.
    void* record = CType::recordOf(dest->shared.get());
    EXPECT_EQ(*static_cast<unsigned int*>(dest->slot("Port")->valueIn(record)),
              table->valueOf(keys[1]));
    host->destroy();
    wgui::pumpFor(10);
    host = nullptr;
    pane = nullptr;
    map->close();
    dest->shared = nullptr;
}

} // namespace

namespace {

// Records the STD_ID of each command sent to its path.
class IdRecorder : public devsim::IDeviceService {
public:
    explicit IdRecorder(std::vector<unsigned int> const& path) : m_path(path) {}
    bool handle(devsim::DeviceSession&, kx::message const& request, kx::message&) override {
        if (!devsim::addressedTo(request, m_path))
            return false;
        ids.push_back(request.getU32(kx::STD_ID, 0));
        return true;
    }
    std::vector<unsigned int> ids;

private:
    std::vector<unsigned int> m_path;
};

// The value each opened object's "Port" holds as it opens.
CType* g_portType = nullptr;
std::vector<unsigned int> g_openedPorts;
WindowOpener const RECORDING_PORTS = {
    [](IWindowProducer*) { return false; },
    [](IObject* o) {
        void* record = CType::recordOf(o);
        g_openedPorts.push_back(
            *static_cast<unsigned int*>(g_portType->slot("Port")->valueIn(record)));
        return true;
    },
    [](IWindow*) {},
};

// The device's rows at {0x18, 1} and a recorder of the commands sent to
// {0x18, 9}; both owned by the device session.
devsim::TableService* addRowsAndCommands(linktest::DeviceLink* link, unsigned int objects,
                                         IdRecorder*& commands) {
    devsim::TableConfig config;
    config.objects = objects;
    devsim::TableService* table = new devsim::TableService(config);
    commands = new IdRecorder({0x18, 9});
    link->device.addService(commands);
    link->device.addService(table);
    return table;
}

unsigned int g_hiddenRow = 0;

bool hidesTheRow(IObject* row, void*, void*) {
    return row->getID() != g_hiddenRow;
}

} // namespace

// Two rows selected, one of them hidden by a filter: every reader of the
// table's selection in a descriptor's table takes the row shown only. Row
// menu entries and buttons of links (which fill a form from the row) and of
// commands, each as the user reaches it.
TEST_F(CommandSlotsTest, TableReadersTakeOnlyTheSelectedRowsShown) {
    IdRecorder* commands = nullptr;
    devsim::TableService* table = addRowsAndCommands(link, 2, commands);
    SharedType* dest =
        sharedType("{title:'Port Settings', c:[{type:'number', name:'Port', id:'u1'}]}");
    ASSERT_TRUE(dest->realized());
    CService("cmt", "cmt-shown", "Shown Ports", 1).add(*dest);
    CType* rows = typeFrom(
        "{title:'Rules', name:'Rule', path:[0x18,1], c:[{type:'string', name:'Name', id:'s10'},"
        " {type:'number', name:'Value', id:'u11'},"
        " {type:'contextmenu', name:'Use As Port', group:'cmt', open:'cmt-shown',"
        " tab:'Port Settings', link:[{src:'Value', dst:'Port'}]},"
        " {type:'contextmenu', name:'Port Button', group:'cmt', open:'cmt-shown',"
        " tab:'Port Settings', globalbutton:1, link:[{src:'Value', dst:'Port'}]},"
        " {type:'doit', name:'Reset', cmd:0x77, path:[0x18,9], max:2},"
        " {type:'doit', name:'Probe', cmd:0x78, path:[0x18,9], nonglobal:1}]}");
    g_portType = dest;
    Reference<ObjectMap> map(openRows(rows));
    Reference<ITablePane> pane(showPane(rows, map.get()));
    Table* grid = static_cast<Table*>(pane->cast(Table::ID));
    IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID));
    ASSERT_EQ(grid->getRowCount(), 2u);
    grid->selectAll();
    vector<unsigned int> both;
    ASSERT_EQ(grid->getKeptSelection(both), 2u);
    unsigned int shown = both[0];
    g_hiddenRow = both[1];
    grid->setAcceptFunction(hidesTheRow, nullptr, nullptr);
    grid->reload();
    pump();
    ASSERT_EQ(grid->getRowCount(), 1u);
    ASSERT_EQ(grid->getKeptSelection(both), 2u) << "the hidden row stays selected";

    struct Case {
        char const* reader;
        char const* menuEntry; // chosen in the row's menu; else a button
        bool opens;            // a link, else a command
    } const cases[] = {
        {"Use As Port", "Use As Port", true},
        {"Port Button", nullptr, true},
        {"Reset", nullptr, false},
        {"Probe", "Probe", false},
    };
    WindowOpener const* before = setWindowOpener(&RECORDING_PORTS);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.reader);
        g_openedPorts.clear();
        commands->ids.clear();
        if (c.menuEntry) {
            wgui::chooseMenuEntry(c.menuEntry);
            grid->showContextMenu(0, Point(40, grid->getHeaderHeight() + 4));
            EXPECT_TRUE(wgui::menuEntryChosen());
        } else {
            int id = buttonId(toolbar, c.reader);
            ASSERT_NE(id, -1);
            toolbar->click(id);
        }
        pump();
        if (c.opens)
            EXPECT_EQ(g_openedPorts, std::vector<unsigned int>{table->valueOf(shown)});
        else
            EXPECT_EQ(commands->ids, std::vector<unsigned int>{shown});
    }
    setWindowOpener(before);
    host->destroy();
    wgui::pumpFor(10);
    host = nullptr;
    pane = nullptr;
    map->close();
    dest->shared = nullptr;
}

namespace {

// A visible window under the window whose text holds the part.
IWindow* showingPart(IWindow* window, char const* part) {
    if (window->isVisible() &&
        std::string(window->getText().c_str()).find(part) != std::string::npos)
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = showingPart(child, part))
            return found;
    return nullptr;
}

bool buttonShown(IToolbar* toolbar, char const* text) {
    IWindow* button = buttonWithText(toolbar, text);
    return button && button->isVisible();
}

} // namespace

// The form of a new row (a copy, or an added one): the device holds
// nothing of it, so the row's commands (the window's and a descriptor's
// command on the row) are not offered and a read-only date the device
// fills shows empty, not 1970; once Apply adds the row they come.
TEST_F(CommandSlotsTest, ANewRowsFormOffersNoRowCommandsAndNoDeviceValues) {
    IdRecorder* commands = nullptr;
    devsim::TableService* table = addRowsAndCommands(link, 1, commands);
    unsigned int const created = 946080000; // a day in December 1999
    table->setValue(1, created);
    CType* rows = typeFrom(
        "{title:'Rules', name:'Rule', path:[0x18,1], c:[{type:'string', name:'Name', id:'s10'},"
        " {type:'date', name:'Created', id:'u11', ro:1},"
        " {type:'doit', name:'Reset Counters', cmd:0x77, path:[0x18,9]}]}");
    Reference<ObjectMap> map(openRows(rows));
    IObject* stored = map->find(1);
    ASSERT_NE(stored, nullptr);
    char const* const rowCommands[] = {"Copy", "Remove", "Reset Counters"};
    struct Case {
        char const* what;
        bool newRow;
    } const cases[] = {{"a row on the device", false}, {"a new row", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        kx::message values;
        stored->getPacker()->save(values, stored);
        Reference<IObject> row(c.newRow ? map->createObject(values, NO_OBJECT_ID) : stored);
        window = rows->openObjectWindow(row, true);
        ASSERT_NE(window.get(), nullptr);
        host = openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                          Rect(Point(40, 40), Point(460, 300)));
        pump();
        IWindow* top = static_cast<IWindow*>(window->cast(IWindow::ID));
        IToolbar* toolbar = static_cast<IToolbar*>(window->cast(IToolbar::ID));
        for (char const* command : rowCommands)
            EXPECT_EQ(!c.newRow, buttonShown(toolbar, command)) << command;
        EXPECT_EQ(!c.newRow, showingPart(top, "1999") != nullptr) << "the device's date";
        EXPECT_EQ(nullptr, showingPart(top, "1970")) << "a date the device never gave";
        if (c.newRow) {
            window->press(BUTTON_APPLY);
            pump();
            pump();
            ASSERT_TRUE(row->hasID()) << "added";
            for (char const* command : rowCommands)
                EXPECT_TRUE(buttonShown(toolbar, command)) << command << " once added";
            toolbar->click(
                static_cast<ToolbarButton*>(buttonWithText(toolbar, "Reset Counters"))->getId());
            pump();
            EXPECT_EQ(commands->ids, std::vector<unsigned int>{row->getID()});
        }
        host->destroy();
        wgui::pumpFor(10);
        host = nullptr;
        window = nullptr;
    }
    map->close();
}
