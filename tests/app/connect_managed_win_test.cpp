// The connect window's Managed tab and address-list files under Wine, with
// a data folder of the test's own: the old configuration imported once,
// records chosen by click and double click, Add/Set, several selected
// offering Connect To All (and starting only the records a filter leaves
// shown), lists that do not read whole kept byte for byte,
// failed imports changing nothing, New, Open and Save As through the file
// dialogs (found by title), a list opened after another showing and writing
// only its own values and no password of the form, a password refused at
// the prompt never written with, the prompt only unlocking,
// quitting and connecting asking about changes the list cannot write (with
// no Save As for a list no file can take), and screenshots of the tab and
// of the prompt with its reason.
#include <windows.h>

#include "app/address_list_names.h"
#include "app/connect_request.h"
#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "app/hand_over.h"
#include "app/master_password_panels.h"
#include "common/test_support_win.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "link/address_book.h"
#include "link/looper.h"
#include "objwin/table_pane.h"
#include "uik/app.h"
#include "uik/dpi.h"
#include "uik/keynav.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widgets/status_bar.h"
#include "widgets/table.h"
#include "widgets/widget_gui.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

Bytes fileBytes(std::string const& path) {
    std::string all = wintest::readFile(path);
    return Bytes(all.begin(), all.end());
}

void writeBytes(std::string const& path, Bytes const& bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f) << path;
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

bool exists(std::string const& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A loader address list of host and login pairs.
Bytes loaderList(std::vector<std::pair<std::string, std::string>> const& hosts) {
    Bytes out = {0x0f, 0x10, 0xc0, 0xbe};
    auto field = [&](std::string const& key, std::string const& value) {
        unsigned int size = key.size() + value.size() + 1;
        out.push_back(static_cast<unsigned char>(size));
        out.push_back(static_cast<unsigned char>(size >> 8));
        out.push_back(static_cast<unsigned char>(key.size()));
        out.insert(out.end(), key.begin(), key.end());
        out.insert(out.end(), value.begin(), value.end());
    };
    for (auto const& host : hosts) {
        field("host", host.first);
        field("login", host.second);
        field("type", "addr");
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// Answers the file dialogs titled so while the menu command runs: the name
// typed, then OK (or Cancel for an empty name); a message box of the dialog
// (a name it refused) is closed. The dialog runs its own loop inside the
// window's menu command; a thread timer reaches into it, again each tick
// until the command returns.
struct DialogAnswer {
    std::string title;
    std::string name;
    bool answered = false;
};
DialogAnswer g_answer;

BOOL CALLBACK answerWindow(HWND w, LPARAM) {
    char title[256] = "", className[64] = "";
    GetWindowTextA(w, title, sizeof title);
    GetClassNameA(w, className, sizeof className);
    if (!IsWindowVisible(w) || g_answer.title != title || std::string(className) != "#32770")
        return TRUE;
    HWND nameBox = GetDlgItem(w, 0x47c);
    if (!nameBox)
        nameBox = GetDlgItem(w, 0x480);
    if (!nameBox) {
        PostMessageA(w, WM_COMMAND, IDOK, 0); // a message box over the dialog
        return TRUE;
    }
    g_answer.answered = true;
    if (g_answer.name.empty()) {
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    SetWindowTextA(nameBox, g_answer.name.c_str());
    PostMessageA(w, WM_COMMAND, IDOK, 0);
    return TRUE;
}

void CALLBACK answerDialog(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), answerWindow, 0);
}

class ManagedTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDPI = getDPI();
        setDPI(96);
        folder = wintest::tempFolder("managed");
        appData.reset(new wintest::AppDataValue(folder.c_str()));
        data = folder + "\\Quillane\\Tolvex";
        CreateDirectoryA((folder + "\\Quillane").c_str(), nullptr);
        CreateDirectoryA(data.c_str(), nullptr);
    }
    void TearDown() override {
        stop();
        appData.reset();
        setDPI(savedDPI);
    }
    // As at the program's start: the handlers, the window, the request.
    void start(kx::message request = kx::message()) {
        releaseLooper();
        createLocalHandlers();
        window = createConnectWindow();
        connect = static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID));
        registerPersistent(window.get(), connect->getPersistent());
        setMessageHook(connect->getMessageHook());
        Point size = window->computeSize(-1, -1);
        SetWindowPos(hwnd(), nullptr, 20, 20, size.x + 120, size.y + 160, SWP_NOZORDER);
        window->setVisible(true);
        request.setBool(req::REQ_NO_AUTOCONNECT, true);
        connect->setRequest(request);
        wgui::pumpFor(100);
    }
    void stop() {
        if (!window)
            return;
        releaseSettingsManager();
        if (window->isRealized() && IsWindow(hwnd()))
            window->destroy();
        window = nullptr;
        wgui::pump();
        releaseLocalHandlers();
        releaseLooper();
        releaseSettingsManager();
    }
    HWND hwnd() { return window->getHandle(); }
    std::string title() {
        char t[300] = "";
        GetWindowTextA(hwnd(), t, sizeof t);
        return t;
    }
    ITablePane* pane() { return connect->getList(ListManaged); }
    Table* table() { return asTable(pane()->getTable()); }
    std::string listError() {
        return text(static_cast<IStatusBar*>(pane()->cast(IStatusBar::ID))->getFieldText(2));
    }
    bool rowsBecome(unsigned int n) {
        return wgui::pump([&] { return table()->getRowCount() == n; });
    }
    // A saved device's fields, by key.
    kx::message record(unsigned int row) {
        kx::message saved;
        ObjectMap* list = asObjectMap(pane()->getContainer());
        vector<unsigned int> ids;
        list->getIDs(ids);
        if (row < ids.size()) {
            IObject* object = list->find(ids[row]);
            list->getPacker()->save(saved, object);
        }
        return saved;
    }
    // The middle of a row, found by asking the table what lies where.
    Point rowPoint(unsigned int row) {
        HWND canvas = table()->getHandle();
        RECT r;
        GetClientRect(canvas, &r);
        vector<unsigned int> keys;
        unsigned int last = 0xFFFFFFFFu, seen = 0;
        int top = -1;
        for (int y = 0; y < r.bottom; ++y) {
            unsigned int key = table()->keyAt(Point(40, y), false);
            if (key != last && key != 0xFFFFFFFFu) {
                if (seen++ == row)
                    top = y;
                else if (top >= 0)
                    return Point(40, (top + y) / 2);
            }
            last = key;
        }
        return Point(40, top + 4);
    }
    void click(unsigned int row, unsigned int keys = 0) {
        HWND canvas = table()->getHandle();
        Point p = rowPoint(row);
        wgui::postMouse(canvas, WM_LBUTTONDOWN, p, MK_LBUTTON | keys);
        wgui::postMouse(canvas, WM_LBUTTONUP, p, keys);
        wgui::pumpFor(50);
    }
    void doubleClick(unsigned int row) {
        click(row);
        HWND canvas = table()->getHandle();
        Point p = rowPoint(row);
        wgui::postMouse(canvas, WM_LBUTTONDBLCLK, p, MK_LBUTTON);
        wgui::postMouse(canvas, WM_LBUTTONUP, p, 0);
        wgui::pumpFor(50);
    }
    // Whether the button row shows the button with that caption.
    bool buttonShown(char const* caption) {
        IWindow* row = static_cast<IWindow*>(connect->getButtons()->cast(IWindow::ID));
        for (IWindow* b = row->getChild(nullptr); b; b = row->getChild(b))
            if (text(static_cast<ToolbarButton*>(b)->buttonText()) == caption)
                return b->isVisible();
        return false;
    }
    void addSet(ConnectForm const& form) {
        connect->writeForm(form);
        connect->getButtons()->click(ButtonAddSet);
    }
    // Adds an entry of the admin at that address. The form it wrote.
    ConnectForm addAdminAt(char const* address) {
        ConnectForm form;
        form.address = address;
        form.login = "admin";
        addSet(form);
        return form;
    }
    // Chooses the menu item and answers its file dialog.
    void menuWithDialog(unsigned int id, char const* dialogTitle, std::string const& name) {
        g_answer = DialogAnswer();
        g_answer.title = dialogTitle;
        g_answer.name = name;
        UINT_PTR timer = SetTimer(nullptr, 0, 300, answerDialog);
        SendMessageA(hwnd(), WM_COMMAND, id, 0);
        KillTimer(nullptr, timer);
        EXPECT_TRUE(g_answer.answered) << dialogTitle;
        wgui::pumpFor(200);
    }
    // Lets the list's delayed save happen.
    void settle() { wgui::pumpFor(400); }
    // The file as another running copy writes it after this one read it:
    // one byte longer. Its bytes.
    static Bytes writtenByAnotherCopy(std::string const& file) {
        Bytes theirs = fileBytes(file);
        theirs.push_back(0);
        writeBytes(file, theirs);
        return theirs;
    }
    // Two entries of which the second is kept from the list's file: another
    // copy wrote the file after the first was saved. The other copy's bytes.
    Bytes changeKeptFromTheFile(ConnectForm& form) {
        form = addAdminAt("10.0.0.1");
        EXPECT_TRUE(rowsBecome(1));
        settle();
        Bytes theirs = writtenByAnotherCopy(data + "\\Addresses.cdb");
        form.address = "10.0.0.2";
        addSet(form);
        EXPECT_TRUE(rowsBecome(2));
        settle();
        return theirs;
    }
    void screenshot(char const* name) {
        EXPECT_TRUE(wgui::saveWindowScreenshot(hwnd(), name)) << name;
    }
    // The texts a box shows, its buttons' captions in brackets.
    static std::string boxTexts(HWND box) {
        vector<IWindow*> parts;
        IWindow::findWindow(box)->getVisibleChildren(parts);
        std::string texts;
        for (IWindow* part : parts)
            texts += part->cast(IDefaultButton::ID)
                         ? "[" + text(static_cast<ToolbarButton*>(part)->buttonText()) + "]"
                         : text(part->getText());
        return texts;
    }

    unsigned int savedDPI = 96;
    std::string folder, data;
    std::unique_ptr<wintest::AppDataValue> appData;
    Reference<IWindow> window;
    IConnectWindow* connect = nullptr;
};

TEST_F(ManagedTabTest, FirstStartImportsTheOldConfigurationOnce) {
    writeBytes(data + "\\tolvex.cfg", loaderList({{"10.1.1.1", "ops"}}));
    start();
    EXPECT_TRUE(rowsBecome(1));
    EXPECT_EQ("Tolvex v3.24 (Addresses)", title());
    EXPECT_EQ("ops", text(record(0).getString(book::LOGIN)));
    settle();
    stop();
    EXPECT_TRUE(exists(data + "\\Addresses.cdb"));
    writeBytes(data + "\\tolvex.cfg", loaderList({{"10.1.1.1", "ops"}, {"10.1.1.2", "ops"}}));
    start();
    EXPECT_TRUE(rowsBecome(1));
    wgui::pumpFor(300);
    EXPECT_EQ(1u, table()->getRowCount()) << "imported again";
    EXPECT_EQ("", listError());
}

TEST_F(ManagedTabTest, RecordsFillTheFormAndSeveralOfferConnectToAll) {
    start();
    ConnectForm form;
    form.address = " 127.0.0.1:1 "; // nothing listens there
    form.login = "admin";
    form.password = "kept";
    form.keepPassword = true;
    form.autosave = false; // hidden in simple mode: not what is stored
    addSet(form);
    form.address = "127.0.0.1:2";
    form.password = "not kept";
    form.keepPassword = false;
    addSet(form);
    ASSERT_TRUE(rowsBecome(2));
    EXPECT_EQ("127.0.0.1:1", text(record(0).getString(book::ADDRESS)));
    EXPECT_FALSE(record(0).getBool(kx::bool_id(0x0000000a), true));
    EXPECT_EQ("", text(record(1).getString(book::PASSWORD)));

    struct Case {
        unsigned int row;
        char const* address;
        char const* password;
    };
    Case const cases[] = {{0, "127.0.0.1:1", "kept"}, {1, "127.0.0.1:2", ""}};
    connect->writeForm(ConnectForm());
    LogCapture log;
    for (Case const& c : cases) {
        // Rows sort by agent and session, then as they came.
        click(c.row);
        ConnectForm shown;
        connect->readForm(shown);
        EXPECT_EQ(c.address, text(shown.address));
        EXPECT_EQ("admin", text(shown.login));
        EXPECT_EQ(c.password, text(shown.password));
    }
    EXPECT_EQ(std::string::npos, log.text().find("onConnect")) << "a click only fills";
    EXPECT_TRUE(buttonShown("Connect"));

    click(0, MK_CONTROL);
    EXPECT_EQ(2u, [&] {
        vector<unsigned int> keys;
        return table()->getSelectedKeys(keys);
    }());
    EXPECT_TRUE(buttonShown("Connect To All"));
    EXPECT_FALSE(buttonShown("Connect"));
    EXPECT_FALSE(buttonShown("Connect To Pelux"));
    // The form's fields have the focus: Enter presses Connect To All.
    IDefaultButton* enter = static_cast<IDefaultButton*>(window->cast(IDefaultButton::ID));
    EXPECT_TRUE(enter->isDefault());
    click(1);
    EXPECT_TRUE(buttonShown("Connect"));
    EXPECT_FALSE(buttonShown("Connect To All"));

    doubleClick(1);
    EXPECT_NE(std::string::npos, log.text().find("ConnectWindow::onConnect"));
    EXPECT_TRUE(wgui::pump([&] { return text(connect->statusText()).find("ERROR") == 0; }));
    EXPECT_EQ("ERROR: could not connect to 127.0.0.1:2", text(connect->statusText()));
}

std::vector<std::string> g_spawned;

bool recordSpawn(kx::message const& request) {
    g_spawned.push_back(text(request.getString(req::REQ_CONNECT_TO)));
    return true;
}

unsigned int g_hiddenRecord = 0;

bool hidesTheRecord(IObject* row, void*, void*) {
    return row->getID() != g_hiddenRecord;
}

// Records selected and then half hidden by a filter: the buttons count the
// records shown, and Connect To All starts only those (the one in the form
// in this process, each other in a child).
TEST_F(ManagedTabTest, ConnectToAllTakesOnlyTheRecordsShown) {
    start();
    for (char const* address : {"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"})
        addAdminAt(address);
    ASSERT_TRUE(rowsBecome(3));
    settle();
    std::string addresses[3];
    for (unsigned int row = 0; row < 3; ++row)
        addresses[row] = text(record(row).getString(book::ADDRESS));
    unsigned int middle = table()->getRowKey(1);
    auto hideMiddle = [&](bool hide) {
        g_hiddenRecord = middle;
        table()->setAcceptFunction(hide ? hidesTheRecord : nullptr, nullptr, nullptr);
        table()->reload();
        wgui::pumpFor(50);
    };
    click(0);
    click(1, MK_CONTROL);
    ASSERT_TRUE(buttonShown("Connect To All"));
    hideMiddle(true);
    EXPECT_TRUE(buttonShown("Connect")) << "one record shown";
    EXPECT_FALSE(buttonShown("Connect To All"));
    hideMiddle(false);
    EXPECT_TRUE(buttonShown("Connect To All")) << "the middle one came back selected";

    click(2, MK_CONTROL); // the form shows the third
    hideMiddle(true);
    EXPECT_TRUE(buttonShown("Connect To All"));
    g_spawned.clear();
    setChildSpawner(recordSpawn);
    LogCapture log;
    connect->getButtons()->click(ButtonConnectToAll);
    EXPECT_TRUE(wgui::pump([&] { return text(connect->statusText()).find("ERROR") == 0; }));
    setChildSpawner(nullptr);
    EXPECT_EQ(g_spawned, std::vector<std::string>{addresses[0]});
    EXPECT_EQ("ERROR: could not connect to " + addresses[2], text(connect->statusText()));
}

// A list file that does not read whole says so and keeps its bytes, what
// ever the user adds, until another list is used.
TEST_F(ManagedTabTest, ListsThatDoNotReadWholeKeepTheirBytes) {
    std::string list = data + "\\Addresses.cdb";
    struct Case {
        Bytes bytes;
        char const* why;
    };
    Case const cases[] = {
        {{0x0d, 0xf0, 0x1d, 0xc0, 40, 0, 0, 0, 1, 2, 3}, " is damaged"},
        {{'<', 'h', 't', 'm', 'l', '>', '\n'}, " is not an address list"},
        {loaderList({{"10.1.1.1", "ops"}}), " is not an address list"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        writeBytes(list, c.bytes);
        start();
        EXPECT_TRUE(wgui::pump([&] { return !listError().empty(); }));
        EXPECT_EQ("ERROR: " + list + c.why, listError());
        EXPECT_TRUE(table()->isVisible()) << "no password prompt for it";
        ConnectForm form = addAdminAt("10.9.9.9");
        EXPECT_TRUE(rowsBecome(1));
        // Nothing is written under a new master password: it is refused
        // and the list does not show as encrypted.
        IPasswordPanel* set = connect->getPasswordPanel(true);
        set->setTexts("pw", "pw");
        set->press(0);
        wgui::pumpFor(200);
        EXPECT_EQ("", text(connect->listStateText()));
        EXPECT_EQ("ERROR: " + list + c.why, listError());
        settle();
        stop();
        EXPECT_EQ(c.bytes, fileBytes(list));
    }

    // Saved elsewhere, the list is whole there and used from there.
    start();
    std::string copy = folder + "\\Rescued.cdb";
    menuWithDialog(MenuSaveAs, "Save Addresses As", copy);
    EXPECT_TRUE(wgui::pump([&] { return title() == "Tolvex v3.24 (Rescued)"; }));
    EXPECT_TRUE(wgui::pump([&] { return listError().empty(); }));
    EXPECT_EQ(copy, wintest::readFile(data + "\\path"));
    EXPECT_EQ(cases[2].bytes, fileBytes(list));
}

TEST_F(ManagedTabTest, ImportsAreAllOrNothing) {
    start();
    ConnectForm form = addAdminAt("10.0.0.1");
    ASSERT_TRUE(rowsBecome(1));
    std::string tlx = folder + "\\loader.tlx";
    Bytes whole = loaderList({{"10.2.2.1", "a"}, {"10.2.2.2", "b"}});
    writeBytes(tlx, Bytes(whole.begin(), whole.end() - 3)); // the second record cut
    menuWithDialog(MenuImport, "Import Addresses From", tlx);
    EXPECT_TRUE(wgui::pump([&] { return !listError().empty(); }));
    EXPECT_EQ("ERROR: " + tlx + " is damaged", listError());
    EXPECT_EQ(1u, table()->getRowCount());

    writeBytes(tlx, whole);
    menuWithDialog(MenuImport, "Import Addresses From", tlx);
    EXPECT_TRUE(rowsBecome(3));
    EXPECT_TRUE(wgui::pump([&] { return listError().empty(); })) << "cleared by the save";

    LogCapture log;
    // A cancelled dialog changes nothing.
    menuWithDialog(MenuImport, "Import Addresses From", "");
    EXPECT_NE(std::string::npos, log.text().find("GetOpenFileName failed"));
    EXPECT_EQ(3u, table()->getRowCount());
}

TEST_F(ManagedTabTest, NewListsAndSaveAsUnderTheMasterPassword) {
    start();
    std::string office = folder + "\\Office";
    menuWithDialog(MenuNew, "New Addresses List", office);
    EXPECT_TRUE(wgui::pump([&] { return title() == "Tolvex v3.24 (Office)"; })) << title();
    std::string made = wintest::readFile(data + "\\path");
    EXPECT_EQ(0u, made.find(office + ".")) << made; // the dialog's own extension
    EXPECT_TRUE(exists(made));
    EXPECT_EQ(0u, table()->getRowCount());

    ConnectForm form = addAdminAt("10.0.0.1");
    ASSERT_TRUE(rowsBecome(1));
    IPasswordPanel* set = connect->getPasswordPanel(true);
    set->setTexts("pw", "pw");
    set->press(0);
    EXPECT_TRUE(wgui::pump([&] { return text(connect->listStateText()) == "Encrypted"; }));
    // Saved elsewhere under the master password, the list goes on there
    // under it: the password just used is not asked for again.
    std::string locked = folder + "\\Locked.cdb";
    menuWithDialog(MenuSaveAs, "Save Addresses As", locked);
    EXPECT_TRUE(wgui::pump([&] { return title() == "Tolvex v3.24 (Locked)"; })) << title();
    wgui::pumpFor(200);
    EXPECT_FALSE(connect->getPasswordPanel(false)->getWindow()->isVisible());
    EXPECT_TRUE(table()->isVisible());
    EXPECT_EQ(1u, table()->getRowCount());
    EXPECT_EQ("Encrypted", text(connect->listStateText()));
    Bytes saved = fileBytes(locked);
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(0x4011f00du, saved[0] | (saved[1] << 8) | (saved[2] << 16) |
                               (static_cast<unsigned int>(saved[3]) << 24));

    // The file named on the command line is used without touching "path".
    stop();
    std::string before = wintest::readFile(data + "\\path");
    kx::message request;
    request.setString(req::REQ_OPEN_FILE, made.c_str());
    start(request);
    EXPECT_TRUE(wgui::pump([&] { return title() == text(addressListTitle(made.c_str())); }));
    EXPECT_EQ(before, wintest::readFile(data + "\\path"));
}

// A list opened after another shows and writes only its own values: the
// list before had every field in its entries, the imported entries of the
// next one have no agent, group or note. None of those shows in a row,
// fills the form on a click or is written into the list by Add/Set, and no
// row of the list before stays while the next one loads.
TEST_F(ManagedTabTest, AListOpenedAfterAnotherShowsAndWritesOnlyItsOwnValues) {
    start();
    SendMessageA(hwnd(), WM_COMMAND, MenuAdvancedMode, 0);
    std::string next = folder + "\\Next.cdb", tlx = folder + "\\hosts.tlx";
    menuWithDialog(MenuNew, "New Addresses List", next);
    std::vector<std::pair<std::string, std::string>> hosts;
    for (int i = 0; i < 2500; ++i)
        hosts.push_back({"10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250), "ops"});
    writeBytes(tlx, loaderList(hosts));
    menuWithDialog(MenuImport, "Import Addresses From", tlx);
    ASSERT_TRUE(rowsBecome(2500));
    settle();

    menuWithDialog(MenuNew, "New Addresses List", folder + "\\Before.cdb");
    ConnectForm full;
    full.login = "admin";
    full.note = "rack 4";
    full.group = "edge";
    full.pelux = "10.5.5.9";
    full.session = "s1";
    for (char const* address : {"10.2.2.1", "10.2.2.2", "10.2.2.3"}) {
        full.address = address;
        addSet(full);
    }
    ASSERT_TRUE(rowsBecome(3));
    settle();

    // Each turn of the loop while the next list opens and loads: never rows
    // of both lists at once, and never more rows than the next list has.
    ObjectMap* list = asObjectMap(pane()->getContainer());
    bool mixed = false;
    auto onlyNext = [&] {
        vector<unsigned int> ids;
        list->getIDs(ids);
        unsigned int before = 0;
        for (unsigned int id : ids) {
            kx::message saved;
            list->getPacker()->save(saved, list->find(id));
            before += text(saved.getString(book::ADDRESS)).find("10.2.2.") == 0;
        }
        mixed =
            mixed || (before > 0 && before < ids.size()) || table()->getRowCount() > hosts.size();
        return ids.size() == hosts.size() && title() == "Tolvex v3.24 (Next)";
    };
    g_answer = DialogAnswer();
    g_answer.title = "Open Addresses List";
    g_answer.name = next;
    UINT_PTR timer = SetTimer(nullptr, 0, 300, answerDialog);
    SendMessageA(hwnd(), WM_COMMAND, MenuOpen, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(wgui::pump(onlyNext));
    wgui::pumpFor(200);
    EXPECT_FALSE(mixed) << "a row of the list before";
    ASSERT_TRUE(rowsBecome(2500));

    struct Shown {
        kx::string_id key;
        char const* value;
    };
    Shown const own[] = {{book::ADDRESS, "10.1.0.0"},
                         {book::LOGIN, "ops"},
                         {book::NOTE, ""},
                         {book::GROUP, ""},
                         {book::FILTER_TAG, ""}};
    for (unsigned int row : {0u, 1u, 2u, 2499u})
        for (Shown const& field : own) {
            std::string value = text(record(row).getString(field.key));
            if (field.key == book::ADDRESS)
                EXPECT_EQ(0u, value.find("10.1.")) << row;
            else
                EXPECT_EQ(field.value, value) << row;
        }
    click(0);
    ConnectForm shown;
    connect->readForm(shown);
    EXPECT_EQ("ops", text(shown.login));
    EXPECT_EQ("", text(shown.note));
    EXPECT_EQ("", text(shown.group));
    EXPECT_EQ("", text(shown.pelux));
    EXPECT_NE("s1", text(shown.session));
    connect->getButtons()->click(ButtonAddSet);
    settle();
    wgui::pumpFor(200);
    EXPECT_EQ(2500u, table()->getRowCount());
    std::string written = wintest::readFile(next);
    for (char const* before : {"10.5.5.9", "edge", "rack 4", "10.2.2."})
        EXPECT_EQ(std::string::npos, written.find(before)) << before;
}

// Another copy gave the book a master password: the list gives way to the
// prompt, which says why, and a password the prompt refused is never used.
// Save As from there writes the list under its own password (none), not the
// refused one, and the window then shows the list saved as it is: the table,
// no prompt; and the prompt, which only unlocks, sets no master password on
// it. Meanwhile no password of the form is kept beside the list.
TEST_F(ManagedTabTest, APasswordRefusedAtThePromptWritesNothing) {
    start();
    ConnectForm form = addAdminAt("10.0.0.1");
    ASSERT_TRUE(rowsBecome(1));
    settle();
    unsigned char nonce[BOOK_NONCE_LENGTH] = {1};
    vector<unsigned char> theirs = bookBytes(vector<kx::message>(), "secret", nonce);
    writeBytes(data + "\\Addresses.cdb", Bytes(theirs.begin(), theirs.end()));
    form.address = "10.0.0.2";
    addSet(form);
    IPasswordPanel* prompt = connect->getPasswordPanel(false);
    ASSERT_TRUE(wgui::pump([&] { return prompt->getWindow()->isVisible(); }));
    std::string reason =
        "ERROR: " + data + "\\Addresses.cdb was given a master password by another program";
    EXPECT_TRUE(wgui::pump([&] { return listError() == reason; })) << listError();
    screenshot("managed-prompt.png");

    ConnectForm typed = form;
    typed.password = "pa55";
    typed.keepPassword = true;
    connect->writeForm(typed);
    Reference<IMessage> stored = createMessage();
    connect->getPersistent()->store(stored, 0);
    string const* pwd = stored->get("pwd");
    EXPECT_TRUE(!pwd || pwd->empty()) << "a password was kept beside the list";

    prompt->setTexts("secrte", "");
    prompt->press(0);
    EXPECT_TRUE(wgui::pump([&] { return text(connect->listStateText()) == "Bad password"; }));
    std::string rescue = folder + "\\Rescue.cdb";
    menuWithDialog(MenuSaveAs, "Save Addresses As", rescue);
    Bytes saved = fileBytes(rescue);
    BookContents read = readBook(saved.data(), saved.size(), false, string());
    EXPECT_EQ(BOOK_OK, read.status) << "written under the refused password";
    EXPECT_EQ(2u, read.entries.size());

    EXPECT_TRUE(wgui::pump([&] { return title() == "Tolvex v3.24 (Rescue)"; })) << title();
    EXPECT_TRUE(wgui::pump([&] { return table()->isVisible(); })) << "the prompt stayed";
    EXPECT_FALSE(prompt->getWindow()->isVisible());
    EXPECT_TRUE(rowsBecome(2));
    EXPECT_EQ("", text(connect->listStateText()));
    prompt->setTexts("zzz", "");
    prompt->press(0);
    wgui::pumpFor(200);
    settle();
    saved = fileBytes(rescue);
    read = readBook(saved.data(), saved.size(), false, string());
    EXPECT_EQ(BOOK_OK, read.status) << "the prompt set a master password";
    EXPECT_EQ(2u, read.entries.size());
    EXPECT_NE("Encrypted", text(connect->listStateText()));
    EXPECT_TRUE(table()->isVisible());
}

// A switch to another list (File > New, File > Open) empties the form's
// Password field, whatever list it came from, so that Add/Set never writes
// one list's password into another; the other fields stay. Save As goes on
// with the same list in another file: the password stays.
TEST_F(ManagedTabTest, ASwitchToAnotherListEmptiesTheFormsPassword) {
    start();
    ConnectForm form;
    form.address = "10.0.0.1";
    form.login = "admin";
    form.password = "pw-of-a";
    form.keepPassword = true;
    form.note = "rack 4";
    addSet(form);
    ASSERT_TRUE(rowsBecome(1));
    settle();
    auto shown = [&] {
        ConnectForm now;
        connect->readForm(now);
        return now;
    };
    click(0);
    ASSERT_EQ("pw-of-a", text(shown().password));
    std::string copy = folder + "\\Copy.cdb";
    menuWithDialog(MenuSaveAs, "Save Addresses As", copy);
    EXPECT_TRUE(wgui::pump([&] { return title() == "Tolvex v3.24 (Copy)"; })) << title();
    EXPECT_EQ("pw-of-a", text(shown().password)) << "the same list, saved elsewhere";

    struct Case {
        unsigned int menu;
        char const* dialog;
        std::string file;
    };
    std::string other = folder + "\\Other.cdb";
    Case const cases[] = {{MenuNew, "New Addresses List", other},
                          {MenuOpen, "Open Addresses List", copy},
                          {MenuOpen, "Open Addresses List", other}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        ConnectForm typed = shown();
        typed.password = "typed-before";
        connect->writeForm(typed);
        menuWithDialog(c.menu, c.dialog, c.file);
        EXPECT_TRUE(wgui::pump([&] { return title() == text(addressListTitle(c.file.c_str())); }));
        ConnectForm after = shown();
        EXPECT_EQ("", text(after.password));
        EXPECT_EQ("10.0.0.1", text(after.address));
        EXPECT_EQ("rack 4", text(after.note));
    }
    // Add/Set on the other list writes no password into it.
    connect->getButtons()->click(ButtonAddSet);
    EXPECT_TRUE(rowsBecome(1));
    settle();
    Bytes written = fileBytes(other);
    BookContents read = readBook(written.data(), written.size(), false, string());
    ASSERT_EQ(1u, read.entries.size());
    EXPECT_EQ("", text(read.entries[0].getString(book::PASSWORD)));
    EXPECT_FALSE(read.entries[0].hasValue(book::SEALED_PASSWORD));
}

// A list that waits for its master password keeps no password of the form
// in the settings, also once File > Open was cancelled and its prompt left
// for the table.
TEST_F(ManagedTabTest, NoPasswordIsKeptBesideALockedListAfterACancelledOpen) {
    start();
    menuWithDialog(MenuNew, "New Addresses List", folder + "\\Guarded");
    ConnectForm form = addAdminAt("10.0.0.1");
    ASSERT_TRUE(rowsBecome(1));
    IPasswordPanel* set = connect->getPasswordPanel(true);
    set->setTexts("pw", "pw");
    set->press(0);
    ASSERT_TRUE(wgui::pump([&] { return text(connect->listStateText()) == "Encrypted"; }));
    settle();
    stop();

    start();
    IPasswordPanel* prompt = connect->getPasswordPanel(false);
    ASSERT_TRUE(wgui::pump([&] { return prompt->getWindow()->isVisible(); }));
    menuWithDialog(MenuOpen, "Open Addresses List", "");
    EXPECT_FALSE(prompt->getWindow()->isVisible());

    ConnectForm typed;
    typed.address = "10.0.0.2";
    typed.login = "admin";
    typed.password = "pa55";
    typed.keepPassword = true;
    connect->writeForm(typed);
    Reference<IMessage> stored = createMessage();
    connect->getPersistent()->store(stored, 0);
    string const* pwd = stored->get("pwd");
    EXPECT_TRUE(!pwd || pwd->empty()) << "a password was kept beside the locked list";
}

// The window's quit posts the message that ends the process; the test
// turns it into a null message and remembers it was asked.
bool g_quitAsked = false;

LRESULT CALLBACK swallowQuit(int code, WPARAM how, LPARAM message) {
    MSG* m = reinterpret_cast<MSG*>(message);
    if (code >= 0 && (how & PM_REMOVE) && m->message == WM_QUIT) {
        m->message = WM_NULL;
        g_quitAsked = true;
    }
    return CallNextHookEx(nullptr, code, how, message);
}

// The box of that title, once it shows.
HWND boxTitled(char const* title) {
    HWND box = nullptr;
    wgui::pump([&] { return (box = wgui::findOwnWindow("dalmarth_mbox", title)) != nullptr; });
    return box;
}

// Clicks the box's button with that id (the added ones count from 16).
bool clickBoxButton(HWND box, int id) {
    IWindow* window = box ? IWindow::findWindow(box) : nullptr;
    if (!window)
        return false;
    vector<IWindow*> children;
    window->getVisibleChildren(children);
    for (IWindow* child : children)
        if (child->cast(IDefaultButton::ID) && static_cast<ToolbarButton*>(child)->getId() == id) {
            Rect r = child->getBounds();
            wgui::postClick(box, Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            return true;
        }
    return false;
}

// Copies the text of the child that tells the file changed into out (1024
// bytes); a named stdcall function, which a lambda does not convert to on i686.
BOOL CALLBACK copyChangedSinceText(HWND child, LPARAM out) {
    char t[1024] = "";
    GetWindowTextA(child, t, sizeof t);
    if (strstr(t, "changed since"))
        lstrcpynA(reinterpret_cast<char*>(out), t, 1024);
    return TRUE;
}

// A list whose change another running copy keeps from the file is not left
// without a word: the reason shows whole on a double click, and quitting
// asks, naming the list. Cancel stays; leaving the change quits.
TEST_F(ManagedTabTest, QuittingWithUnsavedChangesAsks) {
    start();
    ConnectForm form;
    Bytes theirs = changeKeptFromTheFile(form);
    ASSERT_FALSE(HasFailure());
    std::string list = data + "\\Addresses.cdb";
    std::string why = list + " changed since it was read";
    EXPECT_EQ("ERROR: " + why, listError());

    IStatusBar* bar = static_cast<IStatusBar*>(pane()->cast(IStatusBar::ID));
    Rect area = bar->getClientAreaBounds();
    bar->onFieldDoubleClick(0, Point(area.right - 8, (area.top + area.bottom) / 2));
    HWND whole = nullptr;
    wgui::pump([&] {
        return (whole = wgui::findOwnWindow("dalmarth_bigmbox", "Address List")) != nullptr;
    });
    ASSERT_NE(nullptr, whole);
    char shown[1024] = "";
    EnumChildWindows(whole, copyChangedSinceText, reinterpret_cast<LPARAM>(shown));
    EXPECT_EQ("ERROR: " + why, std::string(shown));
    DestroyWindow(whole);

    PostMessageA(hwnd(), WM_CLOSE, 0, 0);
    HWND question = boxTitled("Tolvex v3.24");
    ASSERT_NE(nullptr, question);
    std::string texts = boxTexts(question);
    EXPECT_EQ(0u, texts.find(list)) << texts;
    PostMessageA(question, WM_CLOSE, 0, 0); // as Esc: Cancel
    EXPECT_TRUE(wgui::pump([&] { return !IsWindow(question); }));
    wgui::pumpFor(100);
    EXPECT_TRUE(IsWindow(hwnd())) << "Cancel stays";

    // Left knowingly: the window quits, and the other copy's file stays.
    HWND connectWindow = hwnd();
    PostMessageA(connectWindow, WM_CLOSE, 0, 0);
    question = boxTitled("Tolvex v3.24");
    g_quitAsked = false;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, swallowQuit, nullptr, GetCurrentThreadId());
    EXPECT_TRUE(clickBoxButton(question, 17));
    EXPECT_TRUE(wgui::pump([&] { return g_quitAsked; }));
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(IsWindow(connectWindow));
    EXPECT_EQ(theirs, fileBytes(list));
}

// A book that no file can take as it is (its entry fits the file while its
// password is plain, and is too big once the password is sealed at the
// open): quitting with a change asks without offering a Save As that cannot
// succeed, and names the reason whole; leaving the change quits.
TEST_F(ManagedTabTest, QuittingABookNoFileCanTakeOffersNoSaveAs) {
    kx::message big;
    for (unsigned int note = 65535; note > 60000; note -= 4) {
        big = kx::message();
        big.setString(book::ADDRESS, "10.0.0.1");
        big.setString(book::LOGIN, "admin");
        big.setString(book::PASSWORD, "pw");
        big.setString(book::NOTE, string(note, 'n'));
        big.setU32(kx::STD_ID, 0xFFFFFFFFu);
        big.setU32(book::GROUP_ID, 0xFFFFFFFFu);
        kx::message sealed(big);
        sealEntryPassword(sealed);
        if (fitsBookRecord(big) && !fitsBookRecord(sealed))
            break;
    }
    unsigned char nonce[BOOK_NONCE_LENGTH] = {1};
    vector<unsigned char> book = bookBytes(vector<kx::message>(1, big), "m", nonce);
    writeBytes(data + "\\Addresses.cdb", Bytes(book.begin(), book.end()));
    kx::message request;
    request.setString(req::REQ_ADDRESS_BOOK_PASSWORD, "m");
    start(request);
    ASSERT_TRUE(wgui::pump([&] { return listError().find("entry too big") != std::string::npos; }))
        << listError();
    ConnectForm form = addAdminAt("10.0.0.2");
    ASSERT_TRUE(rowsBecome(2));
    settle();

    HWND connectWindow = hwnd();
    PostMessageA(connectWindow, WM_CLOSE, 0, 0);
    HWND question = boxTitled("Tolvex v3.24");
    ASSERT_NE(nullptr, question);
    std::string texts = boxTexts(question);
    EXPECT_EQ(std::string::npos, texts.find("[Save As...]")) << texts;
    EXPECT_NE(std::string::npos, texts.find("[Quit Without Saving]")) << texts;
    EXPECT_NE(std::string::npos, texts.find("No file can take the list")) << texts;
    g_quitAsked = false;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, swallowQuit, nullptr, GetCurrentThreadId());
    EXPECT_TRUE(clickBoxButton(question, 16));
    EXPECT_TRUE(wgui::pump([&] { return g_quitAsked; }));
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(IsWindow(connectWindow));
}

std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// How often the text occurs in the log.
size_t occurrences(std::string const& log, std::string const& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
        ++n;
    return n;
}

// Connect, whose session ends the window and the list with it, writes the
// list first and asks where it cannot, as quitting does: Cancel stays, Save
// As writes the list elsewhere and then connects, leaving the changes
// connects. (The address does not parse: a connect that goes on stops at
// once and says so in the log.)
TEST_F(ManagedTabTest, ConnectingWithUnsavedChangesAsks) {
    start();
    ConnectForm form;
    Bytes theirs = changeKeptFromTheFile(form);
    ASSERT_FALSE(HasFailure());
    std::string list = data + "\\Addresses.cdb";

    LogCapture log;
    char const* const connected = "invalid address - 10.0.0.9:0";
    form.address = "10.0.0.9:0";
    connect->writeForm(form);
    connect->getButtons()->click(ButtonConnect);
    HWND question = boxTitled("Tolvex v3.24");
    ASSERT_NE(nullptr, question);
    // The question comes in lines, broken at spaces or inside a long name:
    // the texts are compared without their spaces.
    std::string texts = withoutSpaces(boxTexts(question));
    EXPECT_EQ(0u, texts.find(withoutSpaces(list))) << texts;
    EXPECT_NE(std::string::npos, texts.find("connectandleavethesechangesunsaved")) << texts;
    EXPECT_NE(std::string::npos, texts.find("[ConnectWithoutSaving]")) << texts;
    PostMessageA(question, WM_CLOSE, 0, 0); // as Esc: Cancel
    EXPECT_TRUE(wgui::pump([&] { return !IsWindow(question); }));
    wgui::pumpFor(100);
    EXPECT_EQ(0u, occurrences(log.text(), connected)) << "Cancel does not connect";

    // Saved elsewhere from the question, then connected.
    connect->getButtons()->click(ButtonConnect);
    question = boxTitled("Tolvex v3.24");
    ASSERT_NE(nullptr, question);
    std::string rescued = folder + "\\Rescued.cdb";
    g_answer = DialogAnswer();
    g_answer.title = "Save Addresses As";
    g_answer.name = rescued;
    UINT_PTR timer = SetTimer(nullptr, 0, 300, answerDialog);
    EXPECT_TRUE(clickBoxButton(question, 16));
    // Wine's file dialog may wait seconds for the display as it closes.
    EXPECT_TRUE(wgui::pump([&] { return occurrences(log.text(), connected) == 1; }, 15000));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_answer.answered);
    EXPECT_TRUE(wgui::pump([&] { return title() == "Tolvex v3.24 (Rescued)"; })) << title();
    EXPECT_TRUE(rowsBecome(2));

    // Left knowingly: the connect goes on, and the other copy's file stays.
    Bytes others = writtenByAnotherCopy(rescued);
    form.address = "10.0.0.3";
    addSet(form);
    ASSERT_TRUE(rowsBecome(3));
    settle();
    form.address = "10.0.0.9:0";
    connect->writeForm(form);
    connect->getButtons()->click(ButtonConnect);
    question = boxTitled("Tolvex v3.24");
    ASSERT_NE(nullptr, question);
    EXPECT_TRUE(clickBoxButton(question, 17));
    EXPECT_TRUE(wgui::pump([&] { return occurrences(log.text(), connected) == 2; }));
    EXPECT_EQ(others, fileBytes(rescued));
    EXPECT_EQ(theirs, fileBytes(list));
}

TEST_F(ManagedTabTest, Screenshot) {
    Bytes list = loaderList({{"192.168.88.1", "admin"},
                             {"192.168.88.2", "admin"},
                             {"10.20.0.1", "ops"},
                             {"D4:CA:6D:01:02:03", "admin"}});
    writeBytes(data + "\\tolvex.cfg", list);
    start();
    ASSERT_TRUE(rowsBecome(4));
    click(1);
    click(2, MK_CONTROL);
    screenshot("managed.png");
}

} // namespace
