// The connect window under Wine: the keys it claims, the zoom items at the
// ends of the DPI range, a restart that restores every settings key, the
// error line, the disconnect notice ticking until Cancel, the lists (Page
// Down typed in Login, per-mode column widths, the Active filter), the
// master-password panels, Enter, and screenshots of the simple, advanced,
// notice and master-password views (the simple and advanced ones checked for
// their captions, field texts, check boxes, buttons and tab).
#include <winsock2.h>
#include <windows.h>

#include "app/connect_lists.h"
#include "app/connect_sequence.h"
#include "app/connect_request.h"
#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "app/lost_link_report.h"
#include "app/program_steps.h"
#include "uik/tabs.h"
#include "app/master_password_panels.h"
#include "app/updater.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "link/address_book.h"
#include "link/handler.h"
#include "link/local_handler.h"
#include "link/looper.h"
#include "objwin/table_pane.h"
#include "uik/app.h"
#include "uik/dpi.h"
#include "uik/keynav.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widgets/check_box.h"
#include "widgets/static_face.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "widgets/widget_gui.h"
#include "link/link_test_util.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

class ConnectWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDPI = getDPI();
        setDPI(96);
        open();
        SetWindowPos(window->getHandle(), nullptr, 20, 20, 0, 0, SWP_NOZORDER);
        Point size = window->computeSize(-1, -1);
        SetWindowPos(window->getHandle(), nullptr, 20, 20, size.x + 120, size.y + 160,
                     SWP_NOZORDER);
        window->setVisible(true);
        wgui::pumpFor(50);
    }
    void TearDown() override {
        if (IsWindow(window->getHandle())) {
            // Closing saves the settings through the manager; keep tests apart.
            releaseSettingsManager();
            window->destroy();
        }
        window = nullptr;
        wgui::pump();
        if (withLocalHandlers) {
            releaseLocalHandlers();
            releaseLooper();
        }
        releaseSettingsManager();
        setDPI(savedDPI);
    }
    // A new window, registered for settings as the program's entry does.
    void open() {
        window = createConnectWindow();
        connect = static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID));
        registerPersistent(window.get(), connect->getPersistent());
        setMessageHook(connect->getMessageHook());
    }
    HWND hwnd() { return window->getHandle(); }
    bool menuEnabled(unsigned int id) {
        return (GetMenuState(GetMenu(hwnd()), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    bool menuChecked(unsigned int id) {
        return (GetMenuState(GetMenu(hwnd()), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    void command(unsigned int id) { SendMessageA(hwnd(), WM_COMMAND, id, 0); }
    void shot(char const* name) { EXPECT_TRUE(wgui::saveWindowScreenshot(hwnd(), name)) << name; }

    ObjectMap* list(ConnectList which) {
        return asObjectMap(connect->getList(which)->getContainer());
    }
    Table* table(ConnectList which) { return asTable(connect->getList(which)->getTable()); }
    // A record into a list, read from the message as its handler's would be.
    void addRecord(ConnectList which, unsigned int id, kx::message const& m) {
        ObjectMap* into = list(which);
        IObject* object = into->createObject(m, NO_OBJECT_ID);
        into->getPacker()->load(m, object);
        into->addLocal(id, object);
    }
    // Saved devices straight into the Managed list, as its handler's
    // records would arrive.
    void addManaged(unsigned int count) {
        for (unsigned int i = 0; i < count; ++i) {
            kx::message record;
            record.setString(kx::string_id(0x20000001),
                             ("10.0.0." + std::to_string(i + 1)).c_str());
            record.setString(kx::string_id(0x20000002), "admin");
            addRecord(ListManaged, i + 1, record);
        }
        wgui::pumpFor(50);
    }

    unsigned int savedDPI = 96;
    bool withLocalHandlers = false;
    Reference<IWindow> window;
    IConnectWindow* connect = nullptr;
};

TEST_F(ConnectWindowTest, ClaimsEscAndF4ButNoOtherKey) {
    struct Case {
        int vk;
        bool claimed;
    };
    Case const cases[] = {
        {VK_ESCAPE, true}, {VK_F4, true}, {VK_RETURN, false}, {'A', false}, {VK_F5, false}};
    for (Case const& c : cases) {
        MSG m = {};
        m.hwnd = hwnd();
        m.message = WM_KEYDOWN;
        m.wParam = c.vk;
        LRESULT code = SendMessageA(hwnd(), WM_GETDLGCODE, c.vk, reinterpret_cast<LPARAM>(&m));
        EXPECT_EQ(c.claimed, code == DLGC_WANTALLKEYS) << c.vk;
    }
}

TEST_F(ConnectWindowTest, ZoomItemsFollowTheEndsOfTheRange) {
    EXPECT_TRUE(menuEnabled(MenuZoomIn));
    EXPECT_TRUE(menuEnabled(MenuZoomOut));
    for (int i = 0; i < 5; ++i)
        command(MenuZoomIn);
    EXPECT_EQ(192u, getDPI());
    EXPECT_FALSE(menuEnabled(MenuZoomIn));
    EXPECT_TRUE(menuEnabled(MenuZoomOut));
    connect->zoomTo(72);
    EXPECT_TRUE(menuEnabled(MenuZoomIn));
    EXPECT_FALSE(menuEnabled(MenuZoomOut));
}

TEST_F(ConnectWindowTest, MenusCarryTheirIdsAndModeChecks) {
    HMENU bar = GetMenu(hwnd());
    ASSERT_NE(nullptr, bar);
    HMENU file = GetSubMenu(bar, 0);
    HMENU tools = GetSubMenu(bar, 1);
    EXPECT_EQ(1003u, GetMenuItemID(file, 3));  // the File separator
    EXPECT_EQ(1009u, GetMenuItemID(tools, 2)); // after Legacy Mode, before Zoom In
    EXPECT_EQ(1007u, GetMenuItemID(tools, 3));
    EXPECT_EQ(1020u, GetMenuItemID(tools, GetMenuItemCount(tools) - 1));
    EXPECT_FALSE(menuChecked(MenuAdvancedMode));
    command(MenuAdvancedMode);
    EXPECT_TRUE(menuChecked(MenuAdvancedMode));
    EXPECT_TRUE(connect->isAdvancedMode());
    command(MenuLegacyMode);
    EXPECT_TRUE(menuChecked(MenuLegacyMode));
    command(0x10000 | MenuAdvancedMode); // not a menu command: ignored
    EXPECT_TRUE(connect->isAdvancedMode());
}

TEST_F(ConnectWindowTest, ARestartRestoresEverySettingsKey) {
    ConnectForm typed;
    typed.address = "10.5.5.1";
    typed.login = "operator";
    typed.password = "pa55";
    typed.note = "rack 4";
    typed.group = "lab";
    typed.pelux = "10.5.5.9";
    typed.session = "s1";
    typed.keepPassword = true;
    typed.autosave = false;
    typed.openInNewWindow = true;
    connect->writeForm(typed);
    command(MenuAdvancedMode);
    command(MenuLegacyMode);
    command(MenuZoomIn);
    command(MenuZoomIn);
    UpdaterSettings updates;
    updates.server = "updates.example";
    updates.publisher = "Example Signer";
    setUpdaterSettings(updates);
    Reference<IMessage> record = createMessage();
    connect->getPersistent()->store(record, 0);
    setUpdaterSettings(UpdaterSettings());
    string const* pwd = record->get("pwd");
    ASSERT_NE(nullptr, pwd);
    EXPECT_NE("pa55", text(*pwd)); // sealed for the user, or empty; never plain

    // A new window on a fresh start, at the screen's own DPI.
    releaseSettingsManager();
    window->destroy();
    wgui::pump();
    releaseSettingsManager();
    setDPI(96);
    open();
    connect->getPersistent()->restore(record);
    ConnectForm back;
    connect->readForm(back);
    EXPECT_EQ("10.5.5.1", text(back.address));
    EXPECT_EQ("operator", text(back.login));
    EXPECT_EQ(pwd->empty() ? "" : "pa55", text(back.password));
    EXPECT_EQ("rack 4", text(back.note));
    EXPECT_EQ("lab", text(back.group));
    EXPECT_EQ("10.5.5.9", text(back.pelux));
    EXPECT_EQ("s1", text(back.session));
    EXPECT_TRUE(back.keepPassword);
    EXPECT_FALSE(back.autosave);
    EXPECT_TRUE(back.openInNewWindow);
    EXPECT_TRUE(connect->isAdvancedMode());
    EXPECT_TRUE(menuChecked(MenuLegacyMode));
    EXPECT_EQ(144u, getDPI());
    EXPECT_EQ("updates.example", text(updaterSettings().server));
    EXPECT_EQ("Example Signer", text(updaterSettings().publisher));
    setUpdaterSettings(UpdaterSettings());
}

// Presses a button of the shown box of that title after checking its text;
// false when no such box shows.
bool answerBox(char const* title, int button, char const* saying) {
    HWND box = nullptr;
    wgui::pump([&] { return (box = wgui::findOwnWindow("dalmarth_mbox", title)) != nullptr; },
               2000);
    IWindow* window = box ? IWindow::findWindow(box) : nullptr;
    if (!window)
        return false;
    // A question shows its text in lines, broken at spaces.
    std::string shown;
    IToolbar* buttons = nullptr;
    for (IWindow* c = window->getChild(nullptr); c; c = window->getChild(c)) {
        if (c->cast(IToolbar::ID))
            buttons = static_cast<IToolbar*>(c->cast(IToolbar::ID));
        else
            shown += (shown.empty() ? "" : " ") + std::string(c->getText().c_str());
    }
    EXPECT_NE(std::string::npos, shown.find(saying)) << saying << " in " << shown;
    if (buttons)
        buttons->click(button);
    wgui::pump([&] { return !IsWindow(box); }, 2000);
    return !IsWindow(box);
}

// Whether the shown box of that title lies on the work area with its
// buttons, and shows the text whole: every line at least as wide as its
// words, and the lines joined the text.
void expectBoxShowsWhole(char const* title, std::string const& text) {
    HWND box = nullptr;
    wgui::pump([&] { return (box = FindWindowA("dalmarth_mbox", title)) != nullptr; }, 2000);
    IWindow* window = box ? IWindow::findWindow(box) : nullptr;
    ASSERT_NE(nullptr, window);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame;
    GetWindowRect(box, &frame);
    EXPECT_GE(frame.left, work.left);
    EXPECT_LE(frame.right, work.right);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.bottom, work.bottom);
    Rect client = window->getClientAreaBounds();
    std::string shown;
    bool hasButtons = false;
    for (IWindow* c = window->getChild(nullptr); c; c = window->getChild(c)) {
        Rect b = c->getBounds();
        if (c->cast(IToolbar::ID)) {
            hasButtons = true;
            EXPECT_LE(b.right, client.width()) << "the buttons end inside the box";
            EXPECT_LE(b.bottom, client.height());
            EXPECT_GE(b.width(), c->computeSize(0, 0).x) << "every button shows";
            continue;
        }
        std::string line = c->getText().c_str();
        EXPECT_GE(b.width(), c->computeSize(0, 0).x) << "cut: " << line;
        shown += (shown.empty() ? "" : " ") + line;
    }
    EXPECT_TRUE(hasButtons);
    EXPECT_EQ(text, shown);
}

// The close posts the quit message that ends the process: the test turns
// it into a null message and counts it.
int g_quits = 0;

LRESULT CALLBACK swallowQuit(int code, WPARAM how, LPARAM message) {
    MSG* m = reinterpret_cast<MSG*>(message);
    if (code >= 0 && (how & PM_REMOVE) && m->message == WM_QUIT) {
        m->message = WM_NULL;
        ++g_quits;
    }
    return CallNextHookEx(nullptr, code, how, message);
}

// Another copy saved the settings file after this window's was read: the
// close keeps that file and asks; No keeps the window, Yes closes it. A
// file read as it is now is saved without a question.
TEST_F(ConnectWindowTest, ClosingOverSettingsAnotherCopySavedKeepsThemAndAsks) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string file = std::string(temp) + "connect-settings-" +
                       std::to_string(GetCurrentProcessId()) + ".cfg.zef";
    DeleteFileA(file.c_str());
    getSettingsManager()->loadSettings(file.c_str());
    // Another copy's file: message 0 with a record of its own.
    std::vector<unsigned char> theirs = {7, 0,   2,   'i', 'd', 0,   0,   0,   0, 8, 0,
                                         6, 't', 'h', 'e', 'i', 'r', 's', '1', 0, 0};
    linktest::writeFile(file, theirs);
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, swallowQuit, nullptr, GetCurrentThreadId());
    g_quits = 0;
    LogCapture log;
    HWND handle = hwnd();
    for (bool close : {false, true}) {
        PostMessageA(handle, WM_CLOSE, 0, 0);
        ASSERT_TRUE(answerBox("Settings Not Saved", close ? 4 : 8, "changed since it was read"));
        wgui::pumpFor(50);
        EXPECT_EQ(!close, IsWindow(handle) != 0);
        EXPECT_EQ(close ? 1 : 0, g_quits);
        EXPECT_EQ(theirs, linktest::readFile(file));
        EXPECT_FALSE(log.contains("settings saved"));
    }

    releaseSettingsManager();
    open();
    getSettingsManager()->loadSettings(file.c_str());
    handle = hwnd();
    PostMessageA(handle, WM_CLOSE, 0, 0);
    wgui::pump([&] { return !IsWindow(handle); }, 2000);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(nullptr, wgui::findOwnWindow("dalmarth_mbox", "Settings Not Saved"));
    EXPECT_TRUE(log.contains("settings saved"));
    EXPECT_EQ(2, g_quits);
    UnhookWindowsHookEx(hook);
    DeleteFileA(file.c_str());
    releaseSettingsManager();
    open(); // for the tear-down
}

// A settings file that did not read whole is offered for replacement at
// the start: No leaves it, and the automatic save still does not write over
// it; Yes keeps it beside under another name and saves anew, after which
// the file reads whole and the automatic save writes as usual.
TEST_F(ConnectWindowTest, AnUnreadSettingsFileIsReplacedWhenTheUserSaysSo) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string file =
        std::string(temp) + "connect-unread-" + std::to_string(GetCurrentProcessId()) + ".cfg.zef";
    std::string aside = file + ".unreadable";
    DeleteFileA(aside.c_str());
    // Message 0 and a message cut short.
    std::vector<unsigned char> damaged = {7, 0, 2, 'i', 'd', 0, 0, 0, 0, 0, 0, 9, 0, 1, 'a'};
    LogCapture log;
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Yes" : "No");
        linktest::writeFile(file, damaged);
        releaseSettingsManager();
        getSettingsManager()->loadSettings(file.c_str());
        offerToReplaceUnreadSettings();
        ASSERT_TRUE(answerBox("Settings", replace ? 4 : 8, "Replace it with new settings?"));
        wgui::pumpFor(50);
        if (!replace) {
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(aside.c_str()));
            EXPECT_FALSE(getSettingsManager()->autosaveSettings());
            EXPECT_EQ(damaged, linktest::readFile(file));
            continue;
        }
        EXPECT_EQ(damaged, linktest::readFile(aside));
        EXPECT_NE(damaged, linktest::readFile(file));
        EXPECT_TRUE(getSettingsManager()->autosaveSettings());
        releaseSettingsManager();
        getSettingsManager()->loadSettings(file.c_str());
        EXPECT_TRUE(getSettingsManager()->loadProblem().empty())
            << getSettingsManager()->loadProblem().c_str();
    }
    EXPECT_EQ(nullptr, wgui::findOwnWindow("dalmarth_mbox", "Settings"));
    releaseSettingsManager();
    DeleteFileA(file.c_str());
    DeleteFileA(aside.c_str());
}

// Closes a handle after a delay, as a program that held a file a moment.
DWORD WINAPI closeLater(void* handle) {
    Sleep(600);
    CloseHandle(static_cast<HANDLE>(handle));
    return 0;
}

// A healthy settings file that another program holds (an open that shares
// nothing) at the start: held a moment, it is read once let go; held all
// along, it is named, never offered for replacement, and left whole.
TEST_F(ConnectWindowTest, AHeldSettingsFileIsTriedAgainAndNeverReplaced) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string file =
        std::string(temp) + "connect-held-" + std::to_string(GetCurrentProcessId()) + ".cfg.zef";
    std::string aside = file + ".unreadable";
    DeleteFileA(aside.c_str());
    // Message 0 holding router=router-2.
    std::vector<unsigned char> healthy = {15,  0,   6,   'r', 'o', 'u', 't', 'e', 'r', 'r',
                                          'o', 'u', 't', 'e', 'r', '-', '2', 7,   0,   2,
                                          'i', 'd', 0,   0,   0,   0,   0,   0};
    linktest::writeFile(file, healthy);
    LogCapture log;
    for (bool moment : {true, false}) {
        SCOPED_TRACE(moment ? "held a moment" : "held all along");
        HANDLE hold = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, hold);
        HANDLE closer = moment ? CreateThread(nullptr, 0, closeLater, hold, 0, nullptr) : nullptr;
        releaseSettingsManager();
        getSettingsManager()->loadSettings(file.c_str());
        offerToReplaceUnreadSettings();
        if (moment) {
            WaitForSingleObject(closer, INFINITE);
            CloseHandle(closer);
            EXPECT_TRUE(getSettingsManager()->loadProblem().empty())
                << getSettingsManager()->loadProblem().c_str();
            string const* router = getSettings(0, nullptr, 0)->get("router");
            ASSERT_NE(nullptr, router);
            EXPECT_STREQ("router-2", router->c_str());
            EXPECT_EQ(nullptr, wgui::findOwnWindow("dalmarth_mbox", "Settings"));
            continue;
        }
        std::string problem = getSettingsManager()->loadProblem().c_str();
        EXPECT_NE(std::string::npos, problem.find("another program holds it")) << problem;
        expectBoxShowsWhole("Settings",
                            problem + ". The settings are not loaded, and this window does not "
                                      "save over the file; start the program again once it can "
                                      "be read.");
        EXPECT_TRUE(answerBox("Settings", 1, "cannot be read"));
        EXPECT_FALSE(getSettingsManager()->unreadFileIsDamaged());
        string keptAs;
        EXPECT_FALSE(getSettingsManager()->setAsideUnreadFile(keptAs));
        EXPECT_FALSE(getSettingsManager()->autosaveSettings());
        CloseHandle(hold);
        EXPECT_EQ(healthy, linktest::readFile(file));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(aside.c_str()));
    }
    releaseSettingsManager();
    DeleteFileA(file.c_str());

    // A folder of the file's name never opens as a file: it is named at
    // once, with no word of another program, and left as it is.
    ASSERT_TRUE(CreateDirectoryA(file.c_str(), nullptr));
    getSettingsManager()->loadSettings(file.c_str());
    offerToReplaceUnreadSettings();
    std::string problem = getSettingsManager()->loadProblem().c_str();
    EXPECT_EQ(0u, problem.find(file + " cannot be read (")) << problem;
    EXPECT_EQ(std::string::npos, problem.find("another program")) << problem;
    expectBoxShowsWhole("Settings", problem + ". The settings are not loaded, and this window "
                                              "does not save over the file; start the program "
                                              "again once it can be read.");
    EXPECT_TRUE(answerBox("Settings", 1, "cannot be read"));
    EXPECT_FALSE(getSettingsManager()->autosaveSettings());
    releaseSettingsManager();
    RemoveDirectoryA(file.c_str());
}

TEST_F(ConnectWindowTest, ShowCreditsOpensTheCreditsBoxAtItsStartInTheAnsiCodePage) {
    command(MenuShowCredits);
    HWND box = nullptr;
    ASSERT_TRUE(wgui::pump(
        [&] { return (box = wgui::findOwnWindow(nullptr, "Dalmarth Credits")) != nullptr; }));
    HWND edit = FindWindowExA(box, nullptr, "EDIT", nullptr);
    ASSERT_NE(nullptr, edit);
    std::string shown(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
    shown.resize(
        static_cast<size_t>(GetWindowTextA(edit, &shown[0], static_cast<int>(shown.size()))));
    EXPECT_EQ(0, SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0)) << "it opens at the start";
    EXPECT_EQ(std::string::npos, shown.find("\xC2\xA9")) << "UTF-8 shown byte by byte";
    // The resource holds the notices' UTF-8; a copyright sign among them
    // shows as the code page's one.
    HRSRC credits = FindResourceA(nullptr, MAKEINTRESOURCEA(102), "STRING");
    ASSERT_NE(nullptr, credits);
    std::string notices(static_cast<char const*>(LockResource(LoadResource(nullptr, credits))),
                        SizeofResource(nullptr, credits));
    if (notices.find("\xC2\xA9") != std::string::npos && GetACP() == 1252) {
        EXPECT_NE(std::string::npos, shown.find("\xA9"));
    }
    SendMessageA(box, WM_CLOSE, 0, 0);
    wgui::pump();
}

TEST_F(ConnectWindowTest, ErrorLineStaysUntilTheNextAttempt) {
    connect->showStatusError("could not resolve");
    EXPECT_EQ("ERROR: could not resolve", text(connect->statusText()));
    connect->setIdleState();
    connect->showStatusError("again");
    connect->setConnectingState();
    EXPECT_EQ("", text(connect->statusText()));
}

TEST_F(ConnectWindowTest, DisconnectNoticeTicksUntilCancel) {
    connect->startDisconnectNotice("10.0.0.7");
    std::string first = text(connect->statusText());
    EXPECT_EQ("Router 10.0.0.7 has been disconnected 00:00:00 ago", first);
    EXPECT_TRUE(wgui::pump([&] { return text(connect->statusText()) != first; }, 3000));
    EXPECT_EQ("Router 10.0.0.7 has been disconnected 00:00:01 ago", text(connect->statusText()));
    shot("connect-notice.png");

    connect->getButtons()->click(ButtonCancel);
    EXPECT_EQ("", text(connect->statusText()));
    wgui::pumpFor(1300);
    EXPECT_EQ("", text(connect->statusText())); // no tick after Cancel
}

// The notice after a lost link names why it ended; what it cut of the
// user's work, if anything, shows in a box beside it.
TEST_F(ConnectWindowTest, ReconnectNoticeNamesTheReasonAndBoxesWhatTheLinkCut) {
    struct Case {
        char const* reason;
        bool work;
        char const* status;
    } const cases[] = {
        {"other end is not responding", true,
         "Router 127.0.0.1:1 has been disconnected 00:00:00 ago: other end is not responding"},
        {"peer closed connection", false,
         "Router 127.0.0.1:1 has been disconnected 00:00:00 ago: peer closed connection"},
        {"", false, "Router 127.0.0.1:1 has been disconnected 00:00:00 ago"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.reason);
        LostLinkReport report;
        report.reason = c.reason;
        if (c.work) {
            report.unapplied.push_back("ether1");
            report.unanswered.push_back("vlan10");
            report.transfers.push_back("Upload of up.bin stopped at 31.4 KiB of 97.7 KiB");
        }
        kx::message request;
        request.setString(req::REQ_CONNECT_TO, "127.0.0.1:1");
        request.setBool(req::REQ_RECONNECT_NOTICE, true);
        request.setMessage(req::REQ_LOST_LINK, lostLinkMessage(report));
        connect->setRequest(request);
        EXPECT_EQ(c.status, text(connect->statusText()));
        HWND box = nullptr;
        wgui::pump(
            [&] { return (box = wgui::findOwnWindow(nullptr, "Connection Lost")) != nullptr; },
            500);
        EXPECT_EQ(c.work, box != nullptr);
        if (!box)
            continue;
        HWND edit = FindWindowExA(box, nullptr, "EDIT", nullptr);
        ASSERT_NE(nullptr, edit);
        std::string shown(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
        shown.resize(
            static_cast<size_t>(GetWindowTextA(edit, &shown[0], static_cast<int>(shown.size()))));
        for (char const* part :
             {"Changes not applied", "    ether1", "may not have reached the device", "    vlan10",
              "Upload of up.bin stopped at 31.4 KiB of 97.7 KiB"})
            EXPECT_NE(std::string::npos, shown.find(part)) << part;
        shot("connect-lost-link.png");
        SendMessageA(box, WM_CLOSE, 0, 0);
        wgui::pump([&] { return !IsWindow(box); }, 2000);
        connect->getButtons()->click(ButtonCancel);
    }
}

TEST_F(ConnectWindowTest, AddressLoginAndPasswordConnectAfter100Ms) {
    struct Case {
        bool noAutoConnect;
        bool withPassword;
        bool connects;
    };
    Case const cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.noAutoConnect) + std::to_string(c.withPassword));
        kx::message request;
        // Nothing listens there: the attempt stays on this machine.
        request.setString(req::REQ_CONNECT_TO, "127.0.0.1:1");
        request.setString(req::REQ_LOGIN, "admin");
        if (c.withPassword)
            request.setString(req::REQ_PASSWORD, ""); // present, though empty
        if (c.noAutoConnect)
            request.setBool(req::REQ_NO_AUTOCONNECT, true);
        LogCapture log;
        connect->setRequest(request);
        ConnectForm form;
        connect->readForm(form);
        EXPECT_EQ("127.0.0.1:1", text(form.address)); // the form is filled either way
        EXPECT_EQ(std::string::npos, log.text().find("ConnectWindow::onConnect")); // not at once
        wgui::pumpFor(300);
        EXPECT_EQ(c.connects, log.text().find("ConnectWindow::onConnect") != std::string::npos);
    }
}

TEST_F(ConnectWindowTest, ReconnectNoticeRequestStartsTheTicker) {
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, "127.0.0.1:1");
    request.setString(req::REQ_LOGIN, "admin");
    request.setString(req::REQ_PASSWORD, "x");
    request.setBool(req::REQ_RECONNECT_NOTICE, true);
    // The entry shows the window where the parent's was, then hands it the
    // request.
    setMainWindow(window);
    loadAllSettings(Point(150, 120));
    setMainWindow(nullptr);
    RECT r;
    GetWindowRect(hwnd(), &r);
    EXPECT_EQ(150, r.left);
    EXPECT_EQ(120, r.top);
    LogCapture log;
    connect->setRequest(request);
    EXPECT_EQ("Router 127.0.0.1:1 has been disconnected 00:00:00 ago", text(connect->statusText()));
    wgui::pumpFor(300);
    EXPECT_EQ(std::string::npos,
              log.text().find("ConnectWindow::onConnect")); // waits for Reconnect
    // Reconnect goes straight to the connection with the request it has.
    connect->getButtons()->click(ButtonReconnect);
    EXPECT_EQ("Connecting to 127.0.0.1:1...", text(connect->statusText()));
    for (int i = 0; i < 50 && text(connect->statusText()).find("ERROR") != 0; ++i)
        wgui::pumpFor(100);
    EXPECT_EQ("ERROR: could not connect to 127.0.0.1:1", text(connect->statusText()));
    // The ticking stopped with Reconnect.
    wgui::pumpFor(1200);
    EXPECT_EQ("ERROR: could not connect to 127.0.0.1:1", text(connect->statusText()));
}

// A loopback listener that takes the link and never says a word: the key
// exchange waits for the device's first challenge.
class MuteDevice {
public:
    MuteDevice() {
        WSADATA data;
        WSAStartup(0x0202, &data);
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof a;
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listener, 1);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~MuteDevice() {
        if (m_link != INVALID_SOCKET)
            closesocket(m_link);
        closesocket(m_listener);
        WSACleanup();
    }
    // True once the program's side has closed the accepted link (what it
    // sent before is read and dropped).
    bool closedByProgram() {
        if (m_link == INVALID_SOCKET)
            m_link = accept(m_listener, nullptr, nullptr);
        DWORD timeout = 3000;
        setsockopt(m_link, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char const*>(&timeout),
                   sizeof timeout);
        char bytes[512];
        int n;
        while ((n = recv(m_link, bytes, sizeof bytes, 0)) > 0) {
        }
        return n == 0;
    }
    unsigned int port = 0;

private:
    SOCKET m_listener = INVALID_SOCKET;
    SOCKET m_link = INVALID_SOCKET;
};

// Cancel while the attempt waits for the device: the link is closed, the
// status line empties, and the key exchange's time-out, which would have
// come 3 s after the link came up, never shows an error.
TEST_F(ConnectWindowTest, CancelEndsAnAttemptWhileItLogsIn) {
    MuteDevice device;
    std::string address = "127.0.0.1:" + std::to_string(device.port);
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, address.c_str());
    request.setString(req::REQ_LOGIN, "admin");
    request.setString(req::REQ_PASSWORD, "pw");
    request.setBool(req::REQ_NO_AUTOCONNECT, true);
    LogCapture log;
    connect->setRequest(request);
    connect->getButtons()->click(ButtonConnect);
    EXPECT_EQ("Connecting to " + address + "...", text(connect->statusText()));
    EXPECT_TRUE(wgui::pump([&] { return text(connect->statusText()) == "Logging in..."; }));
    EXPECT_TRUE(
        wgui::pump([&] { return log.text().find("startKeyExchange") != std::string::npos; }));

    connect->getButtons()->click(ButtonCancel);
    EXPECT_EQ("", text(connect->statusText()));
    EXPECT_NE(std::string::npos, log.text().find("disconnect"));
    EXPECT_TRUE(device.closedByProgram());
    wgui::pumpFor(3500);
    EXPECT_EQ("", text(connect->statusText()));
    EXPECT_EQ(std::string::npos, log.text().find("ERROR")) << log.text();
}

// Legacy Mode on and a device that takes every byte and answers none (a
// secure device too slow for the first challenge, then deaf to the legacy
// handshake): each login step waits a bounded time, and the attempt ends
// with the step that went unanswered. The secure login, left behind in the
// proxy that the legacy layer replaced, does not end it first.
TEST_F(ConnectWindowTest, ALoginStepThatIsNeverAnsweredEndsTheAttempt) {
    MuteDevice device;
    linktest::ManualClock clock;
    command(MenuLegacyMode);
    std::string address = "127.0.0.1:" + std::to_string(device.port);
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, address.c_str());
    request.setString(req::REQ_LOGIN, "admin");
    request.setString(req::REQ_PASSWORD, "pw");
    request.setBool(req::REQ_NO_AUTOCONNECT, true);
    LogCapture log;
    connect->setRequest(request);
    connect->getButtons()->click(ButtonConnect);
    EXPECT_TRUE(wgui::pump([&] { return text(connect->statusText()) == "Logging in..."; }));
    clock.advance(1);
    EXPECT_NE(std::string::npos, log.text().find("startKeyExchange"));
    // No first challenge within 3 s: the legacy layer takes over.
    clock.advance(3000);
    EXPECT_NE(std::string::npos, log.text().find("kex failed"));
    EXPECT_NE(std::string::npos, log.text().find("sending first handshake"));
    // Past the secure login's own time-out: the legacy step still waits.
    clock.advance(login::ANSWER_TIMEOUT_MS - 1);
    wgui::pumpFor(50);
    EXPECT_EQ("Logging in...", text(connect->statusText()));
    clock.advance(1);
    EXPECT_EQ("ERROR: the device did not answer the Legacy Mode login",
              text(connect->statusText()));
    EXPECT_NE(std::string::npos, log.text().find("disconnect"));
    EXPECT_TRUE(device.closedByProgram());
}

// The Pelux Agent field names a saved device by its address: an unknown one
// ends the attempt before any link; a known one is connected with that
// record's address, and its failure names the form's address.
TEST_F(ConnectWindowTest, PeluxAgentIsLookedUpAmongSavedDevices) {
    kx::message agent;
    agent.setString(kx::string_id(0x20000001), "127.0.0.1:1"); // nothing listens there
    agent.setString(kx::string_id(0x20000002), "relay");
    addRecord(ListManaged, 5, agent);
    ConnectForm form;
    form.address = "127.0.0.1:2";
    form.login = "admin";
    form.pelux = "127.0.0.9";
    connect->writeForm(form);
    LogCapture log;
    connect->getButtons()->click(ButtonConnect);
    EXPECT_EQ("ERROR: Pelux Agent not found. Add it to Managed List", text(connect->statusText()));
    EXPECT_EQ(std::string::npos, log.text().find("Connecting"));

    form.pelux = " 127.0.0.1:1 ";
    connect->writeForm(form);
    connect->getButtons()->click(ButtonConnect);
    EXPECT_EQ("Connecting to 127.0.0.1:1...", text(connect->statusText()));
    EXPECT_TRUE(wgui::pump([&] { return text(connect->statusText()).find("ERROR") == 0; }));
    EXPECT_EQ("ERROR: could not connect to 127.0.0.1:2", text(connect->statusText()));
}

// A session name that is not a full path lies in the sessions folder: one
// that would leave it is refused before any link, whether it is typed, given
// on the command line (which connects by itself) or kept in the saved
// record of a Pelux agent; a full path, as Browse... gives, is taken.
TEST_F(ConnectWindowTest, ASessionNameThatLeavesTheSessionsFolderIsRefused) {
    std::string refusal =
        "ERROR: The session ..\\..\\..\\..\\evilsess would leave the sessions "
        "folder: a name that is not a full path (C:\\folder\\name) stays inside it";
    LogCapture log;
    ConnectForm form;
    form.address = "127.0.0.1:1";
    form.login = "admin";
    form.session = "..\\..\\..\\..\\evilsess";
    connect->writeForm(form);
    connect->getButtons()->click(ButtonConnect);
    EXPECT_EQ(refusal, text(connect->statusText()));
    EXPECT_EQ(std::string::npos, log.text().find("Connecting")) << log.text();

    kx::message request;
    request.setString(req::REQ_CONNECT_TO, "127.0.0.1:1");
    request.setString(req::REQ_LOGIN, "admin");
    request.setString(req::REQ_PASSWORD, "pw");
    request.setString(req::REQ_SESSION, "C:evilsess");
    connect->setRequest(request); // connects by itself
    EXPECT_TRUE(wgui::pump(
        [&] { return text(connect->statusText()).find("C:evilsess") != std::string::npos; }, 2000));
    EXPECT_EQ("ERROR: The session C:evilsess names a drive without its folder: give a full path "
              "(C:\\folder\\name) or a name inside the sessions folder",
              text(connect->statusText()));
    EXPECT_EQ(std::string::npos, log.text().find("Connecting")) << log.text();

    kx::message agent;
    agent.setString(book::ADDRESS, "127.0.0.1:1");
    agent.setString(book::LOGIN, "relay");
    agent.setString(book::SESSION, "\\\\server\\evilsess");
    addRecord(ListManaged, 5, agent);
    form.session = "C:\\work\\lab";
    form.pelux = "127.0.0.1:1";
    connect->writeForm(form);
    connect->getButtons()->click(ButtonConnect);
    EXPECT_EQ("ERROR: Pelux Agent 127.0.0.1:1: The session \\\\server\\evilsess starts at a "
              "root or on a server: give a full path (C:\\folder\\name) or a name inside the "
              "sessions folder",
              text(connect->statusText()));
    EXPECT_EQ(std::string::npos, log.text().find("Connecting")) << log.text();

    // A full path is the user's own choice.
    form.pelux = "";
    connect->writeForm(form);
    connect->getButtons()->click(ButtonConnect);
    EXPECT_EQ("Connecting to 127.0.0.1:1...", text(connect->statusText()));
    EXPECT_TRUE(wgui::pump([&] { return text(connect->statusText()).find("ERROR") == 0; }));
}

// What the window shows: the texts of its shown captions, fields and
// buttons (those laid out with a size), its check boxes' states and the
// selected tab.
struct ConnectScene {
    std::set<std::string> captions, fields, buttons;
    std::vector<bool> checks;
    std::string selectedTab;
};

ConnectScene sceneOf(IWindow* window) {
    ConnectScene scene;
    vector<IWindow*> shown;
    window->getVisibleChildren(shown);
    for (unsigned int i = 0; i < shown.size(); ++i) {
        IWindow* w = shown[i];
        if (w->getBounds().isEmpty())
            continue;
        if (ICheckBox* box = static_cast<ICheckBox*>(w->cast(ICheckBox::ID))) {
            scene.checks.push_back(box->isChecked());
        } else if (w->cast(IDefaultButton::ID)) {
            ToolbarButton* button = static_cast<ToolbarButton*>(w);
            if (button->hasText())
                scene.buttons.insert(text(button->buttonText()));
        } else if (w->cast(ITextEdit::ID)) {
            scene.fields.insert(text(w->getText()));
        } else if (w->cast(IStatic::ID) && !w->getText().empty()) {
            scene.captions.insert(text(w->getText()));
        } else if (ITabbedPane* tabs = static_cast<ITabbedPane*>(w->cast(ITabbedPane::ID))) {
            for (char const* title : {"Managed", "Neighbors", "Pelux Neighbors"})
                if (tabs->findTab(title) == tabs->getSelected())
                    scene.selectedTab = title;
        }
    }
    return scene;
}

TEST_F(ConnectWindowTest, Screenshots) {
    ConnectForm form;
    form.address = "192.168.88.1";
    form.login = "admin";
    form.password = "secret";
    connect->writeForm(form);
    shot("connect-simple.png");
    std::set<std::string> const simpleCaptions = {"Connect To:", "Login:", "Password:"};
    std::set<std::string> const advancedCaptions = {
        "Connect To:", "Login:", "Password:", "Session:", "Note:", "Group:", "Pelux Agent:"};
    std::set<std::string> const buttons = {"Add/Set", "Connect To Pelux", "Connect",
                                           "Set Master Password"};
    ConnectScene simple = sceneOf(window);
    EXPECT_EQ(simpleCaptions, simple.captions);
    for (char const* field : {"192.168.88.1", "admin", "secret"})
        EXPECT_EQ(1u, simple.fields.count(field)) << field;
    EXPECT_EQ(std::vector<bool>({true, false}), simple.checks) << "Keep Password, New Window";
    EXPECT_EQ(buttons, simple.buttons);
    EXPECT_EQ("Managed", simple.selectedTab);

    command(MenuAdvancedMode);
    wgui::pumpFor(50);
    shot("connect-advanced.png");
    ConnectScene advanced = sceneOf(window);
    EXPECT_EQ(advancedCaptions, advanced.captions);
    EXPECT_EQ(3u, advanced.checks.size()) << "Autosave Session joins them";
    EXPECT_EQ(1u, advanced.fields.count("192.168.88.1"));
    std::set<std::string> advancedButtons = buttons;
    advancedButtons.insert("Browse..."); // beside the Session field
    EXPECT_EQ(advancedButtons, advanced.buttons);
    EXPECT_EQ("Managed", advanced.selectedTab);
}

TEST_F(ConnectWindowTest, PageDownTypedInLoginMovesTheManagedSelection) {
    addManaged(20);
    Table* managed = table(ListManaged);
    ASSERT_EQ(20u, managed->getRowCount());
    ConnectForm form;
    form.login = "admin";
    connect->writeForm(form);
    // The Login field follows Connect To, the window's first field.
    SetForegroundWindow(hwnd());
    focusFirstChild(window);
    IWindow* address = IWindow::getFocusWindow();
    ASSERT_NE(nullptr, address);
    ASSERT_TRUE(focusNext(window, address));
    IWindow* login = IWindow::getFocusWindow();
    ASSERT_EQ("admin", text(login->getText()));
    int before = managed->getCursorRow();
    // Other programs share the display: the field gets the focus back
    // before each key.
    login->requestFocus();
    wgui::postKey(hwnd(), VK_NEXT);
    wgui::pumpFor(50);
    EXPECT_GT(managed->getCursorRow(), before);
    // The record chosen so fills the form, which waits for its password.
    connect->readForm(form);
    EXPECT_EQ(0u, text(form.address).find("10.0.0."));
    EXPECT_FALSE(login->hasFocus());
    login->requestFocus();
    wgui::postKey(hwnd(), VK_END);
    wgui::postChar(hwnd(), 'x');
    wgui::pumpFor(50);
    connect->readForm(form);
    EXPECT_EQ("adminx", text(form.login)); // other keys type into the field
}

// Whether the user can see the window: it and its parents up to the top
// window are shown and take room on the screen.
bool onScreen(IWindow* w) {
    for (; w && !w->isTopWindow(); w = w->getParent())
        if (!w->isShown() || w->getBounds().isEmpty())
            return false;
    return w != nullptr;
}

// Tab walks the window's tab stops round and back to the first: in both
// modes every stop is one the user sees (a hidden row's button or a hidden
// page's field would take keys unseen).
TEST_F(ConnectWindowTest, TabStopsOnlyAtWhatTheUserSees) {
    for (bool advanced : {false, true}) {
        SCOPED_TRACE(advanced ? "advanced" : "simple");
        if (advanced) {
            command(MenuAdvancedMode);
            wgui::pumpFor(50);
        }
        SetForegroundWindow(hwnd());
        focusFirstChild(window);
        IWindow* first = IWindow::getFocusWindow();
        ASSERT_NE(nullptr, first);
        std::vector<std::string> hidden;
        IWindow* at = first;
        unsigned int stops = 0;
        do {
            if (!onScreen(at))
                hidden.push_back(text(at->getText()) + " (" + std::to_string(stops) + ")");
            ASSERT_TRUE(navigateFocus(window, true, true));
            at = IWindow::getFocusWindow();
            ASSERT_NE(nullptr, at);
        } while (at != first && ++stops < 100);
        EXPECT_LT(stops, 100u) << "Tab comes back to the first field";
        EXPECT_TRUE(hidden.empty()) << ::testing::PrintToString(hidden);
    }
}

TEST_F(ConnectWindowTest, EachModeKeepsItsColumnWidths) {
    Table* managed = table(ListManaged);
    unsigned int const user = 4 + ManagedUser; // after the built-in columns
    auto width = [&] { return managed->getColumns()[user]->width; };
    // What dragging the column's edge does (setColumnWidth sets the default).
    auto drag = [&](int w) {
        ColumnEntry* entry = managed->getColumns()[user];
        entry->width = w;
        entry->widthPx = dpiScale(w);
    };
    auto visible = [&](int column) { return managed->getColumns()[4 + column]->visible; };
    EXPECT_TRUE(visible(ManagedAddress));
    EXPECT_FALSE(visible(ManagedSession));
    EXPECT_FALSE(visible(ManagedNote));
    drag(150);
    command(MenuAdvancedMode);
    EXPECT_TRUE(visible(ManagedSession));
    EXPECT_TRUE(visible(ManagedAgent));
    drag(70);
    command(MenuAdvancedMode);
    EXPECT_EQ(150, width());
    EXPECT_FALSE(visible(ManagedGroup));
    command(MenuAdvancedMode);
    EXPECT_EQ(70, width());
}

// Connected to a Pelux agent, the window remembers the agent, not the
// neighbour typed in the form; with a target pending, the form.
TEST_F(ConnectWindowTest, PeluxModeStoresTheAgentsRequest) {
    ConnectForm typed;
    typed.address = "AA:BB:CC:00:11:22";
    typed.login = "admin";
    connect->writeForm(typed);
    kx::message agent;
    agent.setString(req::REQ_CONNECT_TO, "10.8.8.8");
    agent.setString(req::REQ_LOGIN, "agent-admin");
    struct Case {
        bool pending;
        char const* addr;
    };
    Case const cases[] = {{false, "10.8.8.8"}, {true, "AA:BB:CC:00:11:22"}};
    for (Case const& c : cases) {
        connect->setPeluxMode(true, agent, c.pending);
        Reference<IMessage> record = createMessage();
        connect->getPersistent()->store(record, 0);
        EXPECT_EQ(c.addr, text(*record->get("addr"))) << c.pending;
    }
    // Pelux mode shows the agent's neighbours and the Pelux Agent column.
    Table* managed = table(ListManaged);
    EXPECT_TRUE(managed->getColumns()[4 + ManagedAgent]->visible);
    connect->setPeluxMode(false, kx::message(), false);
    EXPECT_FALSE(managed->getColumns()[4 + ManagedAgent]->visible);
}

TEST_F(ConnectWindowTest, InactivePeluxNeighboursStayOutOfTheTable) {
    ObjectMap* pelux = list(ListPeluxNeighbours);
    ASSERT_NE(nullptr, pelux);
    ITabbedPane* tabs = nullptr;
    for (IWindow* w = table(ListPeluxNeighbours); w && !tabs; w = w->getParent())
        tabs = static_cast<ITabbedPane*>(w->cast(ITabbedPane::ID));
    ASSERT_NE(nullptr, tabs);
    tabs->select(2);
    wgui::pumpFor(50);
    for (unsigned int i = 1; i <= 3; ++i) {
        kx::message record;
        record.setString(kx::string_id(0x20000006), ("node" + std::to_string(i)).c_str());
        record.setBool(kx::bool_id(0x00000008), i != 2);
        addRecord(ListPeluxNeighbours, i, record);
    }
    wgui::pumpFor(50);
    EXPECT_EQ(3u, pelux->getTotal());
    EXPECT_EQ(2u, table(ListPeluxNeighbours)->getRowCount());
}

TEST_F(ConnectWindowTest, SetMasterPasswordPanelAgreesBeforeOk) {
    IPasswordPanel* panel = connect->getPasswordPanel(true);
    IToolbar* tools = static_cast<IToolbar*>(connect->getList(ListManaged)->cast(IToolbar::ID));
    ASSERT_NE(nullptr, tools);
    SetForegroundWindow(hwnd()); // the fields' focus decides the default button
    // "Set Master Password" is the first automatic id of the tab's toolbar.
    tools->click(IToolbar::FirstAutomaticID);
    wgui::pumpFor(50);
    EXPECT_TRUE(panel->getWindow()->isVisible());
    // The table stays in view under the panel, with its rows.
    IWindow* managed = connect->getList(ListManaged)->getTable();
    EXPECT_TRUE(managed->isVisible());
    EXPECT_GE(managed->getBounds().height(), 3 * asTable(managed)->getRowHeight())
        << "the table keeps room for rows";
    // While a password field has the focus, Enter presses OK; elsewhere
    // the panel has no default button.
    EXPECT_TRUE(panel->getButtons()->hasDefaultButton());
    SetForegroundWindow(hwnd());
    focusFirstChild(window); // the Connect To field
    wgui::pumpFor(20);
    EXPECT_FALSE(panel->getButtons()->hasDefaultButton());
    panel->setTexts("one", "two");
    panel->press(0); // different texts: nothing happens
    wgui::pumpFor(20);
    EXPECT_TRUE(panel->getWindow()->isVisible());
    shot("master-password.png");
    panel->setTexts("", "");
    panel->press(0); // two empty texts agree: an empty password, not cancelled
    wgui::pumpFor(20);
    EXPECT_FALSE(panel->getWindow()->isVisible());
    EXPECT_TRUE(connect->getList(ListManaged)->getTable()->isVisible());
    EXPECT_EQ("", text(connect->listStateText()));
    ConnectForm form;
    connect->readForm(form);
    EXPECT_TRUE(form.keepPassword);
}

TEST_F(ConnectWindowTest, EnterConnectsThroughTheDefaultButton) {
    IDefaultButton* enter = static_cast<IDefaultButton*>(window->cast(IDefaultButton::ID));
    ASSERT_NE(nullptr, enter);
    connect->setIdleState(); // Connect becomes the default button
    EXPECT_TRUE(enter->isDefault());
    LogCapture log;
    // What the loop's keyboard navigation does with Enter in the window.
    MSG m = {};
    m.hwnd = hwnd();
    m.message = WM_KEYDOWN;
    m.wParam = VK_RETURN;
    EXPECT_TRUE(processKeyNavigation(&m));
    EXPECT_NE(std::string::npos, log.text().find("ConnectWindow::onConnect"));
}

TEST_F(ConnectWindowTest, ProgramResourcesHoldTheIconAndTheCredits) {
    EXPECT_NE(nullptr, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100)));
    HRSRC credits = FindResourceA(nullptr, MAKEINTRESOURCEA(102), "STRING");
    ASSERT_NE(nullptr, credits);
    char const* bytes = static_cast<char const*>(LockResource(LoadResource(nullptr, credits)));
    std::string notices(bytes, SizeofResource(nullptr, credits));
    EXPECT_NE(std::string::npos, notices.find("==== zlib ===="));
}

// A reply of the in-process handlers, awaited by pumping the loop.
class ReplyWait : public EventListener {
public:
    void onEvent(IBase* event) override {
        reply = asMessageEvent(event)->getMessage();
        arrived = true;
    }
    kx::message reply;
    bool arrived = false;
};

kx::message askAddressBook(unsigned int command, kx::message m) {
    unsigned int const path[] = {0, ADDRESS_BOOK_ID, 0xFFFFFFFFu};
    Reference<ReplyWait> wait(new ReplyWait);
    getGlobalHandler()->request(command, path, m, wait, 0);
    EXPECT_TRUE(wgui::pump([&] { return wait->arrived; }));
    return wait->reply;
}

// An address list under a master password: the prompt stands in for the
// table until the right password opens it.
TEST_F(ConnectWindowTest, EncryptedListAsksForItsMasterPassword) {
    // As at the program's start: the handlers first, then the window.
    releaseSettingsManager();
    window->destroy();
    window = nullptr; // its handlers go with it
    wgui::pump();
    releaseLooper();
    createLocalHandlers();
    open();
    window->setVisible(true);
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    std::string file =
        std::string(folder) + "tlvx-locked-" + std::to_string(GetCurrentProcessId()) + ".cdb";
    DeleteFileA(file.c_str());
    kx::message open;
    open.setString(kx::string_id(0x20000001), file.c_str());
    askAddressBook(book::CMD_OPEN, open);
    kx::message lock;
    lock.setString(kx::string_id(0x20000003), "pw");
    EXPECT_FALSE(isError(askAddressBook(book::CMD_SET_PASSWORD, lock), nullptr, nullptr));

    kx::message request;
    request.setString(req::REQ_OPEN_FILE, file.c_str());
    connect->setRequest(request);
    IPasswordPanel* prompt = connect->getPasswordPanel(false);
    IWindow* managed = connect->getList(ListManaged)->getTable();
    EXPECT_TRUE(wgui::pump([&] { return prompt->getWindow()->isVisible(); }));
    EXPECT_FALSE(managed->isVisible());
    EXPECT_EQ("Encrypted", text(connect->listStateText()));
    EXPECT_FALSE(menuEnabled(MenuSaveAs));
    EXPECT_FALSE(menuEnabled(MenuExport));

    prompt->setTexts("wrong", "");
    prompt->press(0);
    EXPECT_TRUE(wgui::pump([&] { return text(connect->listStateText()) == "Bad password"; }));
    EXPECT_TRUE(prompt->getWindow()->isVisible()); // the prompt stays

    prompt->setTexts("pw", "");
    prompt->press(0);
    EXPECT_TRUE(wgui::pump([&] { return managed->isVisible(); }));
    EXPECT_FALSE(prompt->getWindow()->isVisible());
    EXPECT_EQ("Encrypted", text(connect->listStateText()));
    EXPECT_TRUE(menuEnabled(MenuSaveAs));

    DeleteFileA(file.c_str());
    withLocalHandlers = true; // released once the window is gone
}

// In Pelux mode the agent's request is stored, and its password follows the
// same rule as a typed one: kept only while no master password guards the
// address list, whose devices' passwords it would otherwise sit beside
// outside that guard.
TEST_F(ConnectWindowTest, PeluxAgentsPasswordIsNotKeptUnderAMasterPassword) {
    releaseSettingsManager();
    window->destroy();
    window = nullptr;
    wgui::pump();
    releaseLooper();
    createLocalHandlers();
    open();
    window->setVisible(true);
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    std::string file =
        std::string(folder) + "tlvx-pelux-" + std::to_string(GetCurrentProcessId()) + ".cdb";
    DeleteFileA(file.c_str());
    kx::message list;
    list.setString(kx::string_id(0x20000001), file.c_str());
    askAddressBook(book::CMD_OPEN, list);
    kx::message agent;
    agent.setString(req::REQ_CONNECT_TO, "10.8.8.8");
    agent.setString(req::REQ_LOGIN, "agent-admin");
    agent.setString(req::REQ_PASSWORD, "agent-secret");
    agent.setBool(req::REQ_KEEP_PASSWORD, true);
    connect->setPeluxMode(true, agent, false);
    auto storedPassword = [&] {
        Reference<IMessage> record = createMessage();
        connect->getPersistent()->store(record, 0);
        string const* pwd = record->get("pwd");
        return pwd ? text(*pwd) : std::string();
    };
    EXPECT_NE("", storedPassword()); // sealed for the user

    IPasswordPanel* panel = connect->getPasswordPanel(true);
    IToolbar* tools = static_cast<IToolbar*>(connect->getList(ListManaged)->cast(IToolbar::ID));
    ASSERT_NE(nullptr, tools);
    tools->click(IToolbar::FirstAutomaticID); // Set Master Password
    wgui::pumpFor(50);
    panel->setTexts("master", "master");
    panel->press(0);
    EXPECT_TRUE(wgui::pump([&] { return text(connect->listStateText()) == "Encrypted"; }));
    EXPECT_EQ("", storedPassword());
    connect->setPeluxMode(false, kx::message(), false);
    DeleteFileA(file.c_str());
    withLocalHandlers = true; // released once the window is gone
}

// A stand-in for the updater handler (fixed id 4): it reports a change log,
// a status text and an offered upgrade to its first subscriber, and keeps
// the commands it receives.
class FakeUpdater : public LocalHandler {
public:
    FakeUpdater() : LocalHandler(4) {}
    void onFirstSubscriber() override {
        kx::message found;
        found.setString(kx::string_id(0x20000003),
                        "3.25\r\n- Tables load faster\r\n- The terminal keeps its size\r\n"
                        "- Address lists are saved beside their file");
        found.setString(kx::string_id(0x20000005), "There is a new version - 3.25");
        found.setBool(kx::bool_id(0x00000004), true);
        notify(found);
    }
    kx::message onCommand(unsigned int command, kx::message const&) override {
        commands.push_back(command);
        return kx::message();
    }
    void report(char const* status) {
        kx::message changed;
        changed.setString(kx::string_id(0x20000005), status);
        notify(changed);
    }
    std::vector<unsigned int> commands;
};

TEST_F(ConnectWindowTest, CheckForUpdatesShowsTheChangeLogAndOffersUpgrade) {
    releaseSettingsManager();
    window->destroy();
    window = nullptr;
    wgui::pump();
    releaseLooper();
    Reference<FakeUpdater> updater(new FakeUpdater);
    open();
    window->setVisible(true);
    IToolbar* buttons = connect->getButtons();
    LogCapture log;
    command(MenuCheckForUpdates);
    EXPECT_TRUE(
        wgui::pump([&] { return text(connect->statusText()) == "There is a new version - 3.25"; }));
    shot("update.png");
    buttons->click(ButtonConnect); // hidden while the update view shows
    EXPECT_EQ(std::string::npos, log.text().find("ConnectWindow::onConnect"));
    buttons->click(ButtonUpgrade); // offered by the updater's report
    EXPECT_TRUE(wgui::pump([&] { return !updater->commands.empty(); }));
    EXPECT_EQ(1u, updater->commands.empty() ? 0u : updater->commands[0]);
    buttons->click(ButtonCancel); // hidden once Upgrade was pressed
    updater->report("Downloaded 40% (12kiB)");
    EXPECT_TRUE(
        wgui::pump([&] { return text(connect->statusText()) == "Downloaded 40% (12kiB)"; }));
    buttons->click(ButtonCancel); // still hidden while the download runs
    wgui::pumpFor(50);
    EXPECT_EQ(1u, updater->subscriberCount());
    // A failed upgrade offers Cancel again, which leaves the update view.
    updater->report("failed: Not Found");
    EXPECT_TRUE(wgui::pump([&] { return text(connect->statusText()) == "failed: Not Found"; }));
    buttons->click(ButtonCancel);
    EXPECT_TRUE(wgui::pump([&] { return updater->subscriberCount() == 0; }));
    // The window's end ends the check.
    releaseSettingsManager();
    window->destroy();
    window = nullptr;
    wgui::pump();
    EXPECT_TRUE(wgui::pump([&] { return updater->subscriberCount() == 0; }));
    updater = nullptr;
    releaseLooper();
    open(); // for the fixture's tear-down
}

} // namespace
