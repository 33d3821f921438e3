// A fixture container type over the simulated device's table, under Wine:
// its slots as the columns of a table pane over the live map, and one of its
// objects in the object window the type opens, with the screenshots
// descriptor-columns.png and descriptor-form.png. Then a form per group of
// slot kinds of the fixture set, over the first object of the state
// fixture (slots-*.png), and every group read-only, where no field takes
// input, composed into one picture (slots-readonly.png).
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "devsim/core/table_service.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/jsparser.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_window.h"
#include "objwin/table_pane.h"
#include "device_state.h"
#include "parse_helpers.h"
#include "uik/keynav.h"
#include "uik/toolbar.h"
#include "widgets/check_box.h"
#include "widgets/combo_box.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

unsigned int const PATH[] = {0x18, 1, 0xFFFFFFFFu};
unsigned int const OBJECTS = 12;

CType* rules = nullptr;

void* makeRule(kx::message const&) {
    return rules->create();
}

class DescriptorFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        text = readFile(std::string(TOLVEX_SOURCE_DIR) +
                        "/tests/fixtures/descriptors/model/services.jg") +
               " ";
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        JSNode* node = findContainer(parser.result(), "Rule");
        ASSERT_NE(node, nullptr);
        rules = ctype();
        rules->addSlotsFromNode(node, rules->setupFromNode(node));
        ASSERT_TRUE(rules->realize());

        link = newAdminLink();
        devsim::TableConfig config;
        config.objects = OBJECTS;
        config.remarkedPercent = 50;
        service = new devsim::TableService(config);
        link->device.addService(service);
        logInAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
        map = createObjectMap(makeRule, PATH, true, 0);
        map->open(true);
        pump();
    }
    void TearDown() override {
        for (wgui::Host* host : {tableHost.get(), formHost.get()})
            if (host)
                host->destroy();
        wgui::pumpFor(10);
        tableHost = nullptr;
        formHost = nullptr;
        pane = nullptr;
        if (map)
            map->close();
        map = nullptr;
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        if (rules) {
            rules->release();
            delete rules;
            rules = nullptr;
        }
    }
    void pump() { pumpLink(link); }
    wgui::Host* show(IWindow* window, Rect const& bounds) {
        wgui::Host* host = openInHost(window, bounds);
        pump();
        return host;
    }
    // The form the type opens for the object, embedded in a host.
    ObjectWindow* openForm(IObject* object) {
        ObjectWindow* window = rules->openObjectWindow(object, true);
        if (window)
            formHost = show(static_cast<IWindow*>(window->cast(IWindow::ID)),
                            Rect(Point(40, 40), Point(460, 300)));
        return window;
    }

    std::string text;
    JSParser parser;
    Reference<linktest::DeviceLink> link;
    devsim::TableService* service = nullptr; // owned by the device session
    Reference<ObjectMap> map;
    Reference<ITablePane> pane;
    Reference<wgui::Host> tableHost, formHost;
};

TEST_F(DescriptorFormsTest, SlotsBecomeTheTablePanesColumns) {
    pane = createTablePane(false, false);
    rules->addColumns(pane);
    pane->setContainer(map);
    tableHost =
        show(static_cast<IWindow*>(pane->cast(IWindow::ID)), Rect(Point(40, 40), Point(580, 420)));
    Table* table = static_cast<Table*>(pane->cast(Table::ID));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getRowCount(), OBJECTS);
    // The rows are the device's objects, read through the type's packer.
    IObject* first = map->get(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(rules->nameText(first).c_str()), service->nameOf(1));
    EXPECT_EQ(std::string(first->getName().c_str()), "Rule <" + service->nameOf(1) + ">");
    HWND top = tableHost->getHandle();
    UpdateWindow(top);
    EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/descriptor-columns.png"));
}

TEST_F(DescriptorFormsTest, TheTypeOpensTheObjectsForm) {
    IObject* object = map->get(2);
    ASSERT_NE(object, nullptr);
    Reference<ObjectWindow> window(openForm(object));
    ASSERT_NE(window.get(), nullptr);
    // Every slot with a field is in the form under its name.
    for (char const* name : {"Name", "Value", "Load", "Size", "Share", "Comment", "Errors"})
        EXPECT_NE(window->findView(object, name), nullptr) << name;
    EXPECT_FALSE(window->isChanged());
    HWND top = formHost->getHandle();
    UpdateWindow(top);
    EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/descriptor-form.png"));
}

// Live conditions follow what the user types: a field enabled while the
// mode is 2, and one shown only then.
TEST(DescriptorLiveConditions, FieldsFollowPostedEdits) {
    std::string text =
        "{name:'Rule', path:[0x18,1], c:["
        "{type:'number', name:'Mode', id:'u11', values:{type:'static', map:{1:'slow', 2:'fast'}}},"
        "{type:'string', name:'Extra', id:'s10', on:'fast'},"
        "{type:'string', name:'Note', id:'s12', on:'shown'},"
        "{type:'cond', name:'fast', c:[{on:'Mode', pred:{type:'number', value:[2]}}]},"
        "{type:'cond', name:'shown', hidedynamicly:1, c:[{on:'Mode', pred:{type:'number', "
        "value:[2]}}]}]} ";
    JSParser parser;
    ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    CType* type = ctype();
    type->addSlotsFromNode(parser.result(), type->setupFromNode(parser.result()));
    ASSERT_TRUE(type->realize());
    IObject* object = type->create();
    object->addRef();
    object->setID(1);
    *static_cast<unsigned int*>(type->slot("Mode")->valueIn(CType::recordOf(object))) = 1;
    {
        Reference<ObjectWindow> window(type->openObjectWindow(object, true));
        ASSERT_NE(window.get(), nullptr);
        Reference<wgui::Host> host(openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                                              Rect(Point(40, 40), Point(420, 200))));
        wgui::pumpFor(30);
        IView* extra = window->findView(object, "Extra");
        IView* note = window->findView(object, "Note");
        ASSERT_NE(extra, nullptr);
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(extra->isActive());
        EXPECT_FALSE(note->isActive());
        std::vector<IWindow*> edits;
        collectEdits(static_cast<IWindow*>(window->cast(IWindow::ID)), edits);
        ASSERT_FALSE(edits.empty());
        IWindow* mode = edits[0];
        mode->requestFocus();
        wgui::pump();
        static_cast<ITextEdit*>(mode->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
        wgui::postChar(GetFocus(), '2');
        wgui::pumpFor(30);
        EXPECT_TRUE(extra->isActive());
        EXPECT_TRUE(note->isActive());
        host->destroy();
        wgui::pumpFor(10);
    }
    object->release();
    type->release();
    delete type;
}

// The first state object at the type's path, unpacked into a new object.
IObject* stateObject(CType* type, JSNode* state) {
    std::vector<unsigned int> path;
    for (unsigned int const* word = type->path(); word && *word != 0xFFFFFFFFu; ++word)
        path.push_back(*word);
    std::vector<kx::message> objects = stateObjects(state, path);
    if (objects.empty())
        return nullptr;
    IObject* object = type->create();
    object->addRef();
    object->setID(1);
    object->getPacker()->load(objects[0], object);
    return object;
}

// The fixture set and its device state, read once per test.
struct SlotFixtures {
    SlotFixtures()
        : setText(readFile(std::string(TOLVEX_SOURCE_DIR) +
                           "/tests/fixtures/descriptors/model/services.jg") +
                  " "),
          stateText(readFile(std::string(TOLVEX_SOURCE_DIR) +
                             "/tests/fixtures/descriptors/model/state.jg") +
                    " ") {
        EXPECT_GT(setParser.feed(setText.data(), static_cast<unsigned>(setText.size())), 0);
        EXPECT_GT(stateParser.feed(stateText.data(), static_cast<unsigned>(stateText.size())), 0);
    }
    std::string setText, stateText;
    JSParser setParser, stateParser;
};

// One container of the set as a plain type, read-only or not, its form over
// the first state object at its path, shown in a host of the given size.
struct GroupForm {
    GroupForm(SlotFixtures& fixtures, char const* container, bool readOnly, Point const& size) {
        JSNode* node = findContainer(fixtures.setParser.result(), container);
        EXPECT_NE(node, nullptr) << container;
        if (!node)
            return;
        type = ctype();
        type->addSlotsFromNode(node, type->setupFromNode(node));
        type->readOnly(readOnly);
        EXPECT_TRUE(type->realize()) << container;
        object = stateObject(type, fixtures.stateParser.result());
        EXPECT_NE(object, nullptr) << container;
        if (!object)
            return;
        window = type->openObjectWindow(object, true);
        EXPECT_NE(window.get(), nullptr) << container;
        if (!window)
            return;
        host =
            openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)), Rect(Point(40, 40), size));
        wgui::pumpFor(30);
    }
    ~GroupForm() {
        if (host)
            host->destroy();
        wgui::pumpFor(10);
        host = nullptr;
        window = nullptr;
        if (object)
            object->release();
        if (type) {
            type->release();
            delete type;
        }
    }
    bool shown() const { return host.get() != nullptr; }

    CType* type = nullptr;
    IObject* object = nullptr;
    Reference<ObjectWindow> window;
    Reference<wgui::Host> host;
};

TEST(DescriptorSlotForms, EveryGroupOfKindsAsAForm) {
    SlotFixtures fixtures;
    struct Group {
        char const* container;
        char const* picture;
    } const groups[] = {
        {"Numbers", "slots-numbers.png"},     {"Texts", "slots-texts.png"},
        {"Choices", "slots-enums.png"},       {"Times", "slots-times.png"},
        {"Ranges", "slots-ranges.png"},       {"Unions", "slots-unions.png"},
        {"Addresses", "slots-addresses.png"}, {"Lists", "slots-multi.png"},
    };
    for (Group const& g : groups) {
        SCOPED_TRACE(g.container);
        GroupForm form(fixtures, g.container, false, Point(520, 560));
        ASSERT_TRUE(form.shown());
        for (unsigned int i = 0; i < form.type->slotCount(); ++i) {
            Slot* slot = form.type->slotAt(i);
            IView* view =
                slot && slot->name() ? form.window->findView(form.object, slot->name()) : nullptr;
            EXPECT_FALSE(view && view->isChanged()) << slot->name();
            // An editable field shows the value it holds as valid text.
            EXPECT_TRUE(!view || view->isValid()) << slot->name();
        }
        EXPECT_FALSE(form.window->isChanged());
        // What the form shows goes back into the record unchanged.
        form.window->save(false);
        HWND top = form.host->getHandle();
        UpdateWindow(top);
        EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/" + g.picture));
    }
}

// The visible widgets under the window through which a user could change a
// value: an editable text or check box, an enabled combo box or button.
void collectEditable(IWindow* window, std::vector<IWindow*>& out) {
    // The window's own buttons (Close, Copy) are no fields.
    if (!window->isVisible() || window->cast(IToolbar::ID))
        return;
    ITextEdit* text = static_cast<ITextEdit*>(window->cast(ITextEdit::ID));
    ICheckBox* box = static_cast<ICheckBox*>(window->cast(ICheckBox::ID));
    bool enabled = window->isEnabled();
    if ((text && enabled && text->isEditable()) || (box && enabled && box->isEditable()) ||
        (enabled && (window->cast(IComboBox::ID) || window->cast(IDefaultButton::ID))))
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectEditable(child, out);
}

// Every group of kinds read-only: no field of the form takes input, each
// field shows its value unchanged, and the forms are put side by side into
// slots-readonly.png, each under its container's name.
TEST(DescriptorSlotForms, EveryKindReadOnly) {
    SlotFixtures fixtures;
    // The widgets left to take input, by design: a private secret's edit
    // and its own Hide box (the private view's edit is always editable, and
    // a view-only window closes on OK without saving).
    struct Group {
        char const* container;
        unsigned int takingInput;
    } const groups[] = {
        {"Numbers", 0}, {"Texts", 2},     {"Choices", 0}, {"Times", 0},        {"Ranges", 0},
        {"Unions", 0},  {"Addresses", 0}, {"Lists", 0},   {"Port Profile", 0}, {"Queues", 0},
    };
    unsigned int const COLUMNS = 5;
    int const CELL_W = 440, CELL_H = 600, CAPTION_H = 20;
    unsigned int const count = sizeof groups / sizeof groups[0];
    unsigned int const rows = (count + COLUMNS - 1) / COLUMNS;
    Rect whole(0, 0, COLUMNS * CELL_W, rows * (CAPTION_H + CELL_H));
    HDC screen = GetDC(nullptr);
    HDC composed = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, whole.right, whole.bottom);
    HGDIOBJ oldBitmap = SelectObject(composed, bitmap);
    RECT all = {0, 0, whole.right, whole.bottom};
    FillRect(composed, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(composed, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(composed, GetStockObject(DEFAULT_GUI_FONT));
    for (unsigned int n = 0; n < count; ++n) {
        char const* name = groups[n].container;
        SCOPED_TRACE(name);
        GroupForm form(fixtures, name, true, Point(CELL_W, CELL_H));
        ASSERT_TRUE(form.shown());
        IWindow* root = static_cast<IWindow*>(form.window->cast(IWindow::ID));
        std::vector<IWindow*> editable;
        collectEditable(root, editable);
        EXPECT_EQ(editable.size(), groups[n].takingInput);
        for (IWindow* widget : editable)
            if (editable.size() != groups[n].takingInput)
                ADD_FAILURE() << "takes input in a read-only form: \"" << widget->getText().c_str()
                              << "\"" << (widget->cast(ITextEdit::ID) ? " text" : "")
                              << (widget->cast(ICheckBox::ID) ? " check" : "")
                              << (widget->cast(IComboBox::ID) ? " combo" : "")
                              << (widget->cast(IDefaultButton::ID) ? " button" : "");
        for (unsigned int i = 0; i < form.type->slotCount(); ++i) {
            Slot* slot = form.type->slotAt(i);
            IView* view =
                slot && slot->name() ? form.window->findView(form.object, slot->name()) : nullptr;
            EXPECT_FALSE(view && view->isChanged()) << slot->name();
        }
        EXPECT_FALSE(form.window->isChanged());
        HWND top = form.host->getHandle();
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        wgui::pumpFor(20);
        int x = static_cast<int>(n % COLUMNS) * CELL_W;
        int y = static_cast<int>(n / COLUMNS) * (CAPTION_H + CELL_H);
        TextOutA(composed, x + 6, y + 3, name, static_cast<int>(strlen(name)));
        HDC formDC = GetDC(top);
        BitBlt(composed, x, y + CAPTION_H, CELL_W, CELL_H, formDC, 0, 0, SRCCOPY);
        ReleaseDC(top, formDC);
        // A thin frame keeps neighbouring forms apart.
        RECT cell = {x, y, x + CELL_W, y + CAPTION_H + CELL_H};
        FrameRect(composed, &cell, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    EXPECT_TRUE(wgui::saveDCPNG(composed, whole, wgui::screenshotDir() + "/slots-readonly.png"));
    SelectObject(composed, oldFont);
    SelectObject(composed, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(composed);
    ReleaseDC(nullptr, screen);
}

} // namespace
