// The session's main window under Wine, built by initApplication over a
// link to the simulated device with the admin logged in: its window, top
// bar, toolbar order, menus and layout; the commands (control
// notifications ignored, the Dashboard menu's ids, the keys it claims);
// Autosave, the view options and the zoom items at both ends; the session
// file saved, forgotten and opened again through the Open dialog; the
// built-in launcher entries (New Tolvex, Exit, Manual and its pane); the
// end of the window. The screenshot is main.png.
//
// The tests share one main window (there is one per process) and run in
// the order written.
#include <windows.h>
#include <ole2.h>

#include "app/builtin_services.h"
#include "app/connect_request.h"
#include "app/main_window.h"
#include "app/main_window_private.h"
#include "app/manual_window.h"
#include "base/member.h"
#include "data/login_info.h"
#include "values/hide_passwords.h"
#include "values/text_convertors.h"
#include "objwin/dashboard.h"
#include "objwin/launcher.h"
#include "uik/app.h"
#include "uik/dpi.h"
#include "uik/mdi.h"
#include "uik/provider.h"
#include "uik/settings_files.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/toolbar_button.h"
#include "uik/web_browser.h"
#include "widgets/inline_comments.h"
#include "widgets/status_bar.h"

#include "gen/state_link_win.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace req;

namespace {

linktest::DeviceLink* g_link = nullptr;
// The admin's password: distinct enough to be found in a log line.
char const PASSWORD[] = "Quartz-77";

// A link to a device whose admin has this manual and these policy bits.
linktest::DeviceLink* adminLink(char const* manual, unsigned int policy) {
    releaseLooper();
    releaseLogin();
    devsim::DeviceConfig device;
    device.user = "admin";
    device.password = PASSWORD;
    device.identity.manual = manual;
    device.identity.policy = policy;
    return new linktest::DeviceLink(device);
}

MainWindow* mainWindow() {
    return getMainWindowObject();
}

std::string tempFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    std::string folder = std::string(base) + "tlvx-main-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool fileExists(std::string const& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A menu's items as "id text" lines, separators as "id -".
std::vector<std::string> menuItems(IMenu* menu) {
    std::vector<std::string> out;
    HMENU h = menu->getHandle();
    for (int i = 0; i < GetMenuItemCount(h); ++i) {
        char text[64] = "";
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        GetMenuItemInfoA(h, static_cast<UINT>(i), TRUE, &info);
        out.push_back(std::to_string(info.wID) + " " +
                      ((info.fType & MFT_SEPARATOR) ? std::string("-") : std::string(text)));
    }
    return out;
}

bool isChecked(IMenu* menu, unsigned int id) {
    return (GetMenuState(menu->getHandle(), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool isEnabled(IMenu* menu, unsigned int id) {
    return (GetMenuState(menu->getHandle(), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}

LRESULT command(unsigned int id, unsigned int notification = 0) {
    return SendMessageA(mainWindow()->getHandle(), WM_COMMAND, MAKEWPARAM(id, notification), 0);
}

// The launcher's top-level entries by title.
IMenuEntry* launcherEntry(char const* title) {
    IMenuEntry* root = getLauncherRoot();
    for (unsigned int i = 0; root && i < root->count(); ++i)
        if (root->getEntry(i)->getText() == title)
            return root->getEntry(i);
    return nullptr;
}

unsigned int launcherEntries(char const* title) {
    unsigned int n = 0;
    IMenuEntry* root = getLauncherRoot();
    for (unsigned int i = 0; root && i < root->count(); ++i)
        if (root->getEntry(i)->getText() == title)
            ++n;
    return n;
}

// A dashboard reading: an object whose one text field an applet shows.
class Reading : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
    string text;
};

// An applet kind that counts the windows it was asked for.
class CountingApplet : public IApplet {
public:
    explicit CountingApplet(IApplet* inner) : inner(inner) {}
    IWindow* createWindow(IDashboard* dashboard) override {
        ++made;
        return inner->createWindow(dashboard);
    }
    Reference<IApplet> inner;
    int made = 0;
};

std::vector<Reference<Reading>> g_readings;
std::vector<Reference<CountingApplet>> g_applets;
// The applet kinds registered before these (the login side's own).
unsigned int g_appletBase = 0;

// Four applet kinds over fixed readings, as the after-login side adds them.
void addReadings(IDashboard* dashboard) {
    Reference<IMenu> menu(createMenu());
    g_appletBase = dashboard->fillMenu(menu, true);
    char const* names[] = {"Time", "CPU", "Memory", "Uptime"};
    char const* values[] = {"10:42:07", "3%", "412.5 MiB", "2d 04:11:37"};
    member field;
    Reading probe;
    init(field,
         (unsigned int)(reinterpret_cast<char*>(&probe.text) -
                        reinterpret_cast<char*>(static_cast<IObject*>(&probe))),
         mbr_type_string());
    for (int i = 0; i < 4; ++i) {
        Reference<Reading> reading(new Reading);
        reading->text = values[i];
        g_readings.push_back(reading);
        Reference<CountingApplet> applet(new CountingApplet(
            monitorApplet(string(names[i]) + ":", reading, field, textConvertor(0, 100, false))));
        g_applets.push_back(applet);
        addToDashboard(applet, names[i]);
    }
    destroy(field);
}

// The manual pane's browser: inside the child of its content that is
// neither the toolbar nor the status bar.
IWebBrowserWindow* browserOf(IWindow* pane) {
    for (IWindow* c = pane->getChild(nullptr); c; c = pane->getChild(c)) {
        if (!c->cast(ISurroundedPane::ID))
            continue;
        for (IWindow* w = c->getChild(nullptr); w; w = c->getChild(w))
            if (!w->cast(IToolbar::ID) && !w->cast(IStatusBar::ID))
                return static_cast<IWebBrowserWindow*>(w->getChild(nullptr));
    }
    return nullptr;
}

// A top window that records the WM_CLOSE it is sent.
class CloseRecorder : public wgui::Host {
public:
    CloseRecorder() : wgui::Host(Rect(0, 0, 50, 50)) {}
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override {
        if (msg == WM_CLOSE) {
            ++closes;
            *result = 0;
            return true;
        }
        return wgui::Host::onMsg(msg, wParam, lParam, result);
    }
    int closes = 0;
};

// Fills the file dialog of that title with a file name and presses OK once
// it shows (an empty name: Cancel). A
// dialog still up two seconds later (the name was not taken, and a box
// complains) is cancelled, so the test fails instead of waiting.
std::string g_dialogTitle;
std::string g_openName;
int g_openTicks = 0;

BOOL CALLBACK cancelDialog(HWND window, LPARAM) {
    char name[16];
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "#32770")
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

void CALLBACK answerFileDialog(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = wgui::findOwnWindow(nullptr, g_dialogTitle.c_str());
    if (g_openTicks > 0 && ++g_openTicks > 20) {
        EnumThreadWindows(GetCurrentThreadId(), cancelDialog, 0);
        return;
    }
    if (!dialog || g_openTicks > 0)
        return;
    g_openTicks = 1;
    // The file name field of either dialog style.
    SetDlgItemTextA(dialog, 0x47c, g_openName.c_str());
    SetDlgItemTextA(dialog, 0x480, g_openName.c_str());
    PostMessageA(dialog, WM_COMMAND, g_openName.empty() ? IDCANCEL : IDOK, 0);
}

// Runs a menu command that opens a file dialog, answering it so.
void answerDialog(char const* title, std::string const& name, unsigned int id) {
    g_dialogTitle = title;
    g_openName = name;
    g_openTicks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, answerFileDialog);
    command(id);
    KillTimer(nullptr, timer);
    wgui::pumpFor(50);
}

// Logs the admin in over a new link (the main window keeps its own).
void logInWith(char const* manual, unsigned int policy = 0xFFFFFFFFu) {
    linktest::DeviceLink* link = adminLink(manual, policy);
    setCurrentConnection(link);
    getLooper()->getProxy();
    linktest::LogCapture quiet;
    getLogin()->login("admin", PASSWORD, nullptr);
    pumpLink(link);
}

class MainWindowGui : public ::testing::Test {
protected:
    static std::string sessionBase() { return tempFolder() + "\\router%8291"; }
};

// The window as construction leaves it, before the login's answer.
void expectFreshWindow() {
    HWND hwnd = mainWindow()->getHandle();
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "hidden until the login places it";
    char text[128];
    GetWindowTextA(hwnd, text, sizeof text);
    EXPECT_STREQ("admin@127.0.0.1 - Tolvex", text);
    GetClassNameA(hwnd, text, sizeof text);
    EXPECT_STREQ("dalmarth_main", text);
    EXPECT_EQ(nullptr, GetParent(hwnd));
    EXPECT_EQ(static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN),
              GetWindowLongA(hwnd, GWL_STYLE) &
                  static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(static_cast<int>(PhaseWaitingForLogin), mainWindow()->phase());
    EXPECT_EQ(NOT_IN_SAFE_MODE, mainWindow()->safeModeId());
    EXPECT_TRUE(hidePasswords());
    EXPECT_FALSE(inlineComments());

    std::vector<std::string> session = {
        "113 New", "100 Open...",           "101 Save", "102 Save As...",
        "103 -",   "104 Autosave on Close", "110 -",    "115 Close All Windows",
        "114 -",   "112 Disconnect",        "111 Exit"};
    std::vector<std::string> settings = {"105 Inline Comments", "106 Hide Passwords", "107 -",
                                         "108 Zoom In", "109 Zoom Out"};
    EXPECT_EQ(session, menuItems(mainWindow()->sessionMenu()));
    EXPECT_EQ(settings, menuItems(mainWindow()->settingsMenu()));
    HMENU bar = mainWindow()->menuBar()->getHandle();
    EXPECT_EQ(bar, GetMenu(hwnd));
    ASSERT_EQ(2, GetMenuItemCount(bar)) << "Dashboard comes with the login";
    GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("Session", text);
    GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("Settings", text);
    EXPECT_TRUE(isChecked(mainWindow()->sessionMenu(), MainMenuAutosave));
    EXPECT_TRUE(isChecked(mainWindow()->settingsMenu(), MainMenuHidePasswords));
    EXPECT_FALSE(isChecked(mainWindow()->settingsMenu(), MainMenuInlineComments));
}

TEST_F(MainWindowGui, InitApplicationBuildsTheHiddenWindowAndLogsIn) {
    releaseSettingsManager();
    DeleteFileA((sessionBase() + ".zef").c_str());
    g_link = adminLink("", 0xFFFFFFFFu);
    setCurrentConnection(g_link);
    getLooper()->getProxy();
    kx::message request;
    request.setString(REQ_LOGIN, "admin");
    request.setString(REQ_PASSWORD, PASSWORD);
    request.setString(REQ_CONNECT_TO, "127.0.0.1");
    request.setString(REQ_SESSION_FILE, (sessionBase() + ".ZEF").c_str());
    {
        LogCapture log;
        initApplication(request);
        ASSERT_NE(nullptr, mainWindow());
        expectFreshWindow();
        pumpLink(g_link);
        EXPECT_TRUE(log.contains("MainWindow::start")) << log.text();
        EXPECT_FALSE(log.contains(PASSWORD)) << "the password stays out of the log";
    }
    ASSERT_NE(nullptr, mainWindow());
    EXPECT_TRUE(getLogin()->isLoggedIn()) << "the window logged in with the request's login";
    EXPECT_EQ(static_cast<IWindow*>(mainWindow()), getMainWindow());
    EXPECT_EQ(static_cast<IWindow*>(mainWindow()), getSessionMainWindow());
    EXPECT_EQ(std::string(sessionBase().c_str()), mainWindow()->sessionPath().c_str())
        << "the extension is stripped whatever its case";
    EXPECT_STREQ("router:8291", mainWindow()->sessionBox()->getText().c_str());
}

TEST_F(MainWindowGui, ShownItLaysOutTopBarLauncherAndWorkspace) {
    addReadings(mainWindow()->dashboard());
    // What the login does once it succeeds: place, show and restore.
    loadAllSettings(Point(40, 30));
    wgui::pumpFor(50);
    ASSERT_TRUE(IsWindowVisible(mainWindow()->getHandle()));

    Rect client = mainWindow()->getClientAreaBounds();
    IWindow* top = mainWindow()->getChild(nullptr);
    ASSERT_NE(nullptr, top);
    Rect topBounds = top->getBounds();
    Point topSize = top->computeSize(0, 0);
    EXPECT_EQ(0, topBounds.left);
    EXPECT_EQ(0, topBounds.top);
    EXPECT_EQ(std::max(client.width(), topSize.x), topBounds.width());
    EXPECT_EQ(topSize.y, topBounds.height());

    Rect side = mainWindow()->launcher()->getBounds();
    Point sideSize = mainWindow()->launcher()->computeSize(0, 0);
    EXPECT_EQ(0, side.left);
    EXPECT_EQ(topBounds.bottom, side.top);
    EXPECT_EQ(sideSize.x, side.width());
    EXPECT_EQ(std::max(client.height() - topSize.y, sideSize.y), side.height());

    Rect work = mainWindow()->getWorkspace()->getBounds();
    EXPECT_EQ(side.right, work.left);
    EXPECT_EQ(topBounds.bottom, work.top);
    EXPECT_EQ(client.width() - sideSize.x, work.width());
    EXPECT_EQ(client.height() - topSize.y, work.height());
    EXPECT_EQ(Rect(0, 0, work.width(), work.height()), mainWindow()->getWorkArea());

    // Added 3, 4, 1, 2: shown Undo, Redo, spacer, Safe Mode, none a tab stop.
    std::vector<int> order;
    std::vector<ToolbarButton*> buttons;
    IToolbar* toolbar = mainWindow()->toolbar();
    for (IWindow* c = toolbar->getChild(nullptr); c; c = toolbar->getChild(c))
        buttons.push_back(static_cast<ToolbarButton*>(c));
    std::sort(buttons.begin(), buttons.end(), [](ToolbarButton* a, ToolbarButton* b) {
        return a->getBounds().left < b->getBounds().left;
    });
    for (ToolbarButton* b : buttons) {
        order.push_back(b->getId());
        EXPECT_FALSE(b->hasTabStop()) << b->getId();
    }
    EXPECT_EQ((std::vector<int>{ToolUndo, ToolRedo, ToolSpacer, ToolSafeMode}), order);
}

TEST_F(MainWindowGui, CommandsAndClaimedKeys) {
    // A control's notification is left alone: Inline Comments stays.
    bool comments = inlineComments();
    bool hide = hidePasswords();
    EXPECT_EQ(0, command(MainMenuInlineComments, 1));
    EXPECT_EQ(comments, inlineComments());

    command(MainMenuInlineComments);
    EXPECT_EQ(!comments, inlineComments());
    EXPECT_EQ(!comments, isChecked(mainWindow()->settingsMenu(), MainMenuInlineComments));
    command(MainMenuHidePasswords);
    EXPECT_EQ(!hide, hidePasswords());
    EXPECT_EQ(!hide, isChecked(mainWindow()->settingsMenu(), MainMenuHidePasswords));

    // Dashboard menu ids from 10002: 10005 opens the fourth applet kind
    // (counted after those the login side registered).
    int fourth = g_applets[3]->made;
    int first = g_applets[0]->made;
    command(10005 + g_appletBase);
    EXPECT_EQ(fourth + 1, g_applets[3]->made);
    EXPECT_EQ(first, g_applets[0]->made);
    // Ids between the menus' and the dashboard's do nothing.
    command(9999);

    struct {
        UINT message;
        WPARAM key;
        bool claimed;
    } const keys[] = {
        {WM_KEYDOWN, VK_ESCAPE, true},
        {WM_KEYDOWN, VK_F4, true},
        {WM_KEYDOWN, 'A', false},
        {WM_KEYUP, VK_ESCAPE, false},
    };
    for (auto const& k : keys) {
        MSG msg = {};
        msg.hwnd = mainWindow()->getHandle();
        msg.message = k.message;
        msg.wParam = k.key;
        LRESULT code = SendMessageA(mainWindow()->getHandle(), WM_GETDLGCODE, k.key,
                                    reinterpret_cast<LPARAM>(&msg));
        EXPECT_EQ(k.claimed, (code & DLGC_WANTALLKEYS) != 0) << k.key << " " << k.message;
    }
}

TEST_F(MainWindowGui, ZoomItemsDisabledAtTheEnds) {
    IMenu* settings = mainWindow()->settingsMenu();
    unsigned int start = getDPI();
    for (int i = 0; i < 6; ++i)
        command(MainMenuZoomIn);
    EXPECT_EQ(192u, getDPI());
    EXPECT_FALSE(isEnabled(settings, MainMenuZoomIn));
    EXPECT_TRUE(isEnabled(settings, MainMenuZoomOut));
    command(MainMenuZoomOut);
    EXPECT_EQ(144u, getDPI());
    EXPECT_TRUE(isEnabled(settings, MainMenuZoomIn));
    for (int i = 0; i < 6; ++i)
        command(MainMenuZoomOut);
    EXPECT_EQ(72u, getDPI());
    EXPECT_FALSE(isEnabled(settings, MainMenuZoomOut));
    EXPECT_TRUE(isEnabled(settings, MainMenuZoomIn));
    mainWindow()->setZoom(start);
    EXPECT_TRUE(isEnabled(settings, MainMenuZoomIn) || start == 192u);
}

TEST_F(MainWindowGui, SessionSavedForgottenAndOpenedAgain) {
    std::string file = sessionBase() + ".zef";
    DeleteFileA(file.c_str());
    // Options as the session will keep them: comments on, passwords shown,
    // one zoom step above the monitor.
    mainWindow()->setInlineComments(true);
    mainWindow()->setHidePasswords(false);
    unsigned int monitor = static_cast<unsigned int>(nextZoomDPI(queryWindowDPI(mainWindow())));
    mainWindow()->setZoom(static_cast<unsigned int>(nextZoomDPI(static_cast<int>(monitor) + 1)));
    unsigned int saved = getDPI();
    {
        LogCapture log;
        command(MainMenuSave);
        EXPECT_TRUE(log.contains("MainWindow::saveSettings"));
    }
    ASSERT_TRUE(fileExists(file)) << "Save with a session file writes it without asking";
    IMessage* main = getSettings(0, nullptr, 0);
    ASSERT_NE(nullptr, main);
    ASSERT_NE(nullptr, main->get("zoom"));
    EXPECT_EQ(std::string("\1\0\0\0", 4), std::string(main->get("zoom")->data(), 4));
    EXPECT_EQ(std::string("\0", 1), std::string(main->get("hpwd")->data(), 1));
    EXPECT_EQ(std::string("\1", 1), std::string(main->get("inlc")->data(), 1));
    EXPECT_NE(nullptr, main->get("dboard"));
    EXPECT_NE(nullptr, main->get("winsize"));

    // Autosave toggles; New forgets the file and disables it.
    IMenu* session = mainWindow()->sessionMenu();
    command(MainMenuAutosave);
    EXPECT_FALSE(mainWindow()->autosave());
    EXPECT_FALSE(isChecked(session, MainMenuAutosave));
    command(MainMenuAutosave);
    EXPECT_TRUE(isChecked(session, MainMenuAutosave));
    command(MainMenuNew);
    EXPECT_TRUE(mainWindow()->sessionPath().empty());
    EXPECT_STREQ("", mainWindow()->sessionBox()->getText().c_str());
    EXPECT_FALSE(isEnabled(session, MainMenuAutosave));
    EXPECT_FALSE(isChecked(session, MainMenuAutosave));
    EXPECT_TRUE(getSettingsManager()->getFileName().empty());
    DeleteFileA((tempFolder() + "\\nothing.zef").c_str());
    EXPECT_FALSE(getSettingsManager()->saveSettings("")) << "no file after New";

    // Save without a file asks for one; cancelled, nothing changes.
    {
        LogCapture log;
        answerDialog("Save Session As", "", MainMenuSave);
        EXPECT_TRUE(log.contains("GetSaveFileName failed")) << log.text();
        EXPECT_TRUE(mainWindow()->sessionPath().empty());
    }
    // Save As names the file and writes it.
    std::string other = tempFolder() + "\\lab%22";
    DeleteFileA((other + ".zef").c_str());
    answerDialog("Save Session As", other + ".zef", MainMenuSaveAs);
    EXPECT_TRUE(fileExists(other + ".zef"));
    EXPECT_EQ(std::string(other.c_str()), mainWindow()->sessionPath().c_str());
    EXPECT_STREQ("lab:22", mainWindow()->sessionBox()->getText().c_str());
    EXPECT_TRUE(isEnabled(session, MainMenuAutosave));

    // Back to defaults, then Open restores what was saved.
    mainWindow()->setInlineComments(false);
    mainWindow()->setHidePasswords(true);
    mainWindow()->setZoom(monitor);
    answerDialog("Open Session", file, MainMenuOpen);
    EXPECT_EQ(std::string(sessionBase().c_str()), mainWindow()->sessionPath().c_str());
    EXPECT_STREQ("router:8291", mainWindow()->sessionBox()->getText().c_str());
    EXPECT_TRUE(inlineComments());
    EXPECT_FALSE(hidePasswords()) << "the admin may see passwords";
    EXPECT_EQ(saved, getDPI());
    EXPECT_TRUE(isEnabled(session, MainMenuAutosave));
    EXPECT_EQ(std::string(file.c_str()), getSettingsManager()->getFileName().c_str());
    mainWindow()->setZoom(monitor);
    mainWindow()->setHidePasswords(true);
}

// The platform's settings files whose replacing move fails while set.
class ReplaceFails : public ISettingsFiles {
public:
    string folderOf(string const& name) override { return real->folderOf(name); }
    bool createFolder(string const& folder) override { return real->createFolder(folder); }
    string makeTemporaryFile(string const& folder) override {
        return real->makeTemporaryFile(folder);
    }
    FILE* open(string const& path, char const* mode) override { return real->open(path, mode); }
    bool flush(FILE* file) override { return real->flush(file); }
    bool close(FILE* file) override { return real->close(file); }
    void removeEmptyFolder(string const& path) override { real->removeEmptyFolder(path); }
    bool replace(string const&, string const&) override { return false; }
    bool rename(string const& source, string const& target) override {
        return real->rename(source, target);
    }
    void remove(string const& path) override { real->remove(path); }
    bool exists(string const& path) override { return real->exists(path); }
    unsigned int lastError() override { return ERROR_ACCESS_DENIED; }
    bool isHeldByAnother(unsigned int code) override { return real->isHeldByAnother(code); }
    string errorText(unsigned int code) override { return real->errorText(code); }
    void pause(unsigned int milliseconds) override { real->pause(milliseconds); }
    ISettingsFiles* real = getPlatformSettingsFiles();
};

// Whether a window of the tree shows a text holding the part.
bool showsText(IWindow* window, char const* part) {
    if (std::string(window->getText().c_str()).find(part) != std::string::npos)
        return true;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (showsText(child, part))
            return true;
    return false;
}

// Presses a button of the shown box of that title; false when none shows.
bool answerBox(char const* title, int button, char const* saying = "") {
    HWND box = nullptr;
    wgui::pump([&] { return (box = wgui::findOwnWindow("dalmarth_mbox", title)) != nullptr; },
               2000);
    IWindow* window = box ? IWindow::findWindow(box) : nullptr;
    if (!window)
        return false;
    // A question shows its text in lines, broken at spaces.
    std::string lines;
    for (IWindow* c = window->getChild(nullptr); c; c = window->getChild(c))
        if (!c->cast(IToolbar::ID))
            lines += (lines.empty() ? "" : " ") + std::string(c->getText().c_str());
    EXPECT_TRUE(showsText(window, saying) || lines.find(saying) != std::string::npos)
        << title << ": " << saying << " in " << lines;
    for (IWindow* c = window->getChild(nullptr); c; c = window->getChild(c))
        if (IToolbar* buttons = static_cast<IToolbar*>(c->cast(IToolbar::ID)))
            buttons->click(button);
    wgui::pump([&] { return !IsWindow(box); }, 2000);
    return !IsWindow(box);
}

int const BOX_OK = 1;
int const BOX_YES = 4;
int const BOX_NO = 8;

bool fileHolds(std::string const& path, std::string const& part) {
    std::vector<unsigned char> bytes = linktest::readFile(path);
    return std::string(bytes.begin(), bytes.end()).find(part) != std::string::npos;
}

// Save and Save As that cannot write say why and keep the session's name;
// the save stays pending until one writes.
TEST_F(MainWindowGui, AFailedSaveIsShownAndTheSessionKeepsItsName) {
    std::string file = sessionBase() + ".zef";
    ASSERT_EQ(std::string(file.c_str()), getSettingsManager()->getFileName().c_str());
    std::string other = tempFolder() + "\\failed%1";
    DeleteFileA((other + ".zef").c_str());
    ReplaceFails failing;
    setSettingsFiles(&failing);
    LogCapture quiet;
    command(MainMenuSave);
    EXPECT_TRUE(answerBox("Session Not Saved", BOX_OK, "Could not save"));
    EXPECT_TRUE(mainWindow()->savePending());
    answerDialog("Save Session As", other + ".zef", MainMenuSaveAs);
    EXPECT_TRUE(answerBox("Session Not Saved", BOX_OK, "failed%1.zef"));
    EXPECT_FALSE(fileExists(other + ".zef"));
    EXPECT_EQ(std::string(sessionBase().c_str()), mainWindow()->sessionPath().c_str());
    EXPECT_STREQ("router:8291", mainWindow()->sessionBox()->getText().c_str());
    EXPECT_EQ(std::string(file.c_str()), getSettingsManager()->getFileName().c_str());
    setSettingsFiles(nullptr);
    command(MainMenuSave);
    EXPECT_FALSE(mainWindow()->savePending());
}

// A setting too large for the file is left out of a save that still
// writes: Save names it and nothing stays pending, and leaving the session
// (New, with Autosave on Close) goes on without a question.
TEST_F(MainWindowGui, ASaveWithoutATooLargeSettingCountsAsWritten) {
    std::string file = sessionBase() + ".zef";
    ASSERT_EQ(std::string(file.c_str()), getSettingsManager()->getFileName().c_str());
    ASSERT_TRUE(mainWindow()->autosave());
    IMessage* main = getSettings(0, nullptr, 0);
    LogCapture quiet;
    main->set("big", string(MaxSettingsEntryLength, 'x'));
    mainWindow()->setInlineComments(true);
    command(MainMenuSave);
    EXPECT_TRUE(answerBox("Session Saved", BOX_OK, "was saved without the setting \"big\""));
    EXPECT_FALSE(mainWindow()->savePending());
    EXPECT_TRUE(fileHolds(file, std::string("\x06\x00\x04inlc\x01", 7)));
    mainWindow()->setInlineComments(false);
    command(MainMenuNew);
    EXPECT_EQ(nullptr, wgui::findOwnWindow("dalmarth_mbox", "Session Not Saved"));
    EXPECT_TRUE(mainWindow()->sessionPath().empty()) << "left without a question";
    EXPECT_TRUE(fileHolds(file, std::string("\x06\x00\x04inlc\x00", 7)));
    answerDialog("Open Session", file, MainMenuOpen);
    EXPECT_EQ(std::string(sessionBase().c_str()), mainWindow()->sessionPath().c_str());
}

// With Autosave on Close, New and Open save the session they leave; where
// that fails, the user is asked, and No keeps the session as it is.
TEST_F(MainWindowGui, NewAndOpenSaveTheSessionFirstOrAsk) {
    std::string file = sessionBase() + ".zef";
    ASSERT_TRUE(mainWindow()->autosave());
    mainWindow()->setInlineComments(true);
    command(MainMenuNew);
    EXPECT_TRUE(fileHolds(file, std::string("\x06\x00\x04inlc\x01", 7))) << "saved before New";
    EXPECT_TRUE(mainWindow()->sessionPath().empty());

    answerDialog("Open Session", file, MainMenuOpen);
    ASSERT_EQ(std::string(sessionBase().c_str()), mainWindow()->sessionPath().c_str());
    mainWindow()->setInlineComments(false);
    ReplaceFails failing;
    setSettingsFiles(&failing);
    LogCapture quiet;
    command(MainMenuNew);
    EXPECT_TRUE(answerBox("Session Not Saved", BOX_NO, "Close the session anyway?"));
    EXPECT_EQ(std::string(sessionBase().c_str()), mainWindow()->sessionPath().c_str());
    command(MainMenuOpen);
    EXPECT_TRUE(answerBox("Session Not Saved", BOX_NO, "Could not save"));
    setSettingsFiles(nullptr);
    EXPECT_TRUE(fileHolds(file, std::string("\x06\x00\x04inlc\x01", 7))) << "left as it was";
    EXPECT_TRUE(mainWindow()->savePending());
    // Written once the cause has passed.
    answerDialog("Open Session", file, MainMenuOpen);
    EXPECT_FALSE(mainWindow()->savePending());
    EXPECT_FALSE(inlineComments()) << "the session saved before Open, then read again";
}

TEST_F(MainWindowGui, BuiltInEntriesInTheLauncherAndTheManualPane) {
    // What the after-login side starts, unless the login has done so.
    if (!launcherEntry("Exit")) {
        mainWindow()->manualService()->init();
        mainWindow()->newInstanceService()->start();
        mainWindow()->exitService()->start();
    }
    wgui::pumpFor(30);
    IMenuEntry* manual = launcherEntry("Manual");
    ASSERT_NE(nullptr, manual);
    EXPECT_NE(nullptr, launcherEntry("New Tolvex"));
    EXPECT_NE(nullptr, launcherEntry("Exit"));
    EXPECT_EQ(mainWindow()->manualService(), mainWindow()->manualService()->getProducer("man"));
    EXPECT_EQ(nullptr, mainWindow()->manualService()->getProducer("tlvx"));
    EXPECT_EQ(mainWindow()->exitService(), mainWindow()->exitService()->cast(110));

    // Each click opens a manual pane at the start address in the workspace.
    IMDIWorkspace* workspace = getMDIWorkspace();
    unsigned int panes = workspace->getPaneCount();
    manual->activate();
    wgui::pumpFor(100);
    ASSERT_EQ(panes + 1, workspace->getPaneCount());
    IWindow* pane = workspace->getPane(0);
    EXPECT_STREQ("Manual", pane->getText().c_str());
    IWebBrowserWindow* browser = browserOf(pane);
    ASSERT_NE(nullptr, browser);
    EXPECT_STREQ("https://wiki.quillane.example/wiki/Manual:TOC",
                 browser->getStartAddress().c_str());
    // The toolbar's buttons do nothing harmful without a browser.
    browser->goBack(nullptr);
    browser->goHome(nullptr);

    // The window with launcher, dashboard and an open tool window.
    for (unsigned int id = 10002; id < 10005; ++id)
        command(id + g_appletBase);
    wgui::pumpFor(200);
    EXPECT_TRUE(
        wgui::saveClientPNG(mainWindow()->getHandle(), wgui::screenshotDir() + "/main.png"));

    // Kept in the session, the pane comes back through the "manual" provider.
    Reference<IMessage> record(createMessage());
    mainWindow()->store(record, 0);
    closeAllWindows();
    wgui::pumpFor(30);
    ASSERT_EQ(panes, workspace->getPaneCount());
    mainWindow()->restore(record);
    wgui::pumpFor(100);
    ASSERT_EQ(panes + 1, workspace->getPaneCount());
    EXPECT_STREQ("Manual", workspace->getPane(0)->getText().c_str());
}

TEST_F(MainWindowGui, ManualProviderAndDisabledManual) {
    // The provider answers every key with the service.
    struct Consumer : IObjectConsumer {
        void consume(IBase* object) override { got = object; }
        IBase* got = nullptr;
    };
    Reference<Consumer> consumer(new Consumer);
    lookupObject("manual", "man", 0, consumer);
    EXPECT_EQ(static_cast<IBase*>(mainWindow()->manualService()), consumer->got);

    // A device whose manual is "disabled": no entry, the provider stays.
    logInWith("disabled");
    ASSERT_STREQ("disabled", getLogin()->getManualAddress().c_str());
    unsigned int entries = launcherEntries("Manual");
    Reference<BuiltinService> other(createManualService());
    mainWindow()->manualService()->reset();
    other->init();
    EXPECT_EQ(entries, launcherEntries("Manual"));
    consumer->got = nullptr;
    lookupObject("manual", "x", 0, consumer);
    EXPECT_EQ(static_cast<IBase*>(other.get()), consumer->got);
    other->reset();

    // Another scheme than http(s) opens the contents page, with a warning.
    logInWith("file:///C:/windows/win.ini");
    Reference<BuiltinService> local(createManualService());
    LogCapture log;
    local->init();
    local->reset();
    EXPECT_TRUE(log.contains("WARNING")) << log.text();
    EXPECT_EQ(entries + 1, launcherEntries("Manual"));
}

TEST_F(MainWindowGui, OddSessionRecordsKeepTheOptions) {
    unsigned int dpi = getDPI();
    mainWindow()->setInlineComments(true);
    mainWindow()->setHidePasswords(true);
    struct {
        char const* what;
        char const* key;
        std::string value;
        bool inlineComments;
        bool hidePasswords;
        unsigned int dpi;
    } const cases[] = {
        {"empty flags", "inlc", "", true, true, dpi},
        {"short zoom", "zoom", std::string("\1\0", 2), true, true, dpi},
        {"zoom 0", "zoom", std::string(4, '\0'), true, true, dpi},
        {"huge zoom", "zoom", "\xff\xff\xff\x7f", true, true, 192u},
        {"inline comments off", "inlc", std::string(1, '\0'), false, true, dpi},
        {"passwords shown", "hpwd", std::string(1, '\0'), true, false, dpi},
    };
    for (auto const& c : cases) {
        mainWindow()->setZoom(dpi);
        mainWindow()->setInlineComments(true);
        mainWindow()->setHidePasswords(true);
        Reference<IMessage> record(createMessage());
        record->set(c.key, string(c.value.data(), c.value.size()));
        mainWindow()->restore(record);
        EXPECT_EQ(c.inlineComments, inlineComments()) << c.what;
        EXPECT_EQ(c.hidePasswords, hidePasswords()) << c.what;
        EXPECT_EQ(c.dpi, getDPI()) << c.what;
    }
    mainWindow()->setZoom(dpi);

    // A user without the right to see passwords: the session cannot show them.
    logInWith("", 0);
    mainWindow()->setHidePasswords(true);
    Reference<IMessage> record(createMessage());
    record->set("hpwd", string("\0", 1));
    mainWindow()->restore(record);
    EXPECT_TRUE(hidePasswords());
}

TEST_F(MainWindowGui, ExitClosesAndNewTolvexStartsAProcess) {
    Reference<CloseRecorder> host(new CloseRecorder);
    wgui::open(host);
    Reference<BuiltinService> exit(createExitService(host));
    EXPECT_EQ(nullptr, exit->produce());
    EXPECT_EQ(1, host->closes);
    host->destroy();

    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    Reference<BuiltinService> harmless(
        createNewInstanceServiceFor((std::string(system) + "\\hostname.exe").c_str()));
    {
        LogCapture log;
        EXPECT_EQ(nullptr, harmless->produce());
        EXPECT_TRUE(log.contains("started new instance")) << log.text();
    }
    Reference<BuiltinService> missing(
        createNewInstanceServiceFor((tempFolder() + "\\no-such-program.exe").c_str()));
    LogCapture log;
    EXPECT_EQ(nullptr, missing->produce());
    EXPECT_TRUE(log.contains("ERROR: ")) << log.text();
}

// Sees the messages sent to the main window's procedure.
HWND g_watched = nullptr;
int g_closesSeen = 0;
LRESULT CALLBACK watchSent(int code, WPARAM wParam, LPARAM lParam) {
    CWPSTRUCT* sent = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->hwnd == g_watched && sent->message == WM_CLOSE)
        ++g_closesSeen;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(MainWindowGui, ExitEntryClosesAndDestroyedEndsTheSession) {
    ASSERT_NE(nullptr, mainWindow());
    IMenuEntry* exit = launcherEntry("Exit");
    ASSERT_NE(nullptr, exit);
    // A connection that tells nobody of its close: the close that Exit
    // starts then ends the window here, not inside the click.
    setCurrentConnection(new linktest::FakeConnection);
    g_watched = mainWindow()->getHandle();
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, watchSent, nullptr, GetCurrentThreadId());
    // The click sends the close at once, as Session > Exit does.
    exit->activate();
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(1, g_closesSeen);
    command(MainMenuExit);
    EXPECT_EQ(1, g_closesSeen) << "the hook is gone";

    // The window goes (the login side's close may have begun it), and the
    // window manager held the last reference, as the host of its windows.
    {
        LogCapture log;
        if (mainWindow() && mainWindow()->isRealized())
            mainWindow()->destroy();
        EXPECT_TRUE(log.contains("MainWindow::destroyed")) << log.text();
        MSG quit;
        EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            << "the loop is told to end the process";
        EXPECT_EQ(nullptr, getMainWindow());
        EXPECT_EQ(nullptr, getConnection());
        EXPECT_FALSE(getLogin()->isLoggedIn());
        EXPECT_FALSE(inlineComments());
        stopWindowManager();
        EXPECT_TRUE(log.contains("~MainWindow done")) << log.text();
    }
    EXPECT_EQ(nullptr, getMainWindowObject());
    g_link = nullptr;
    releaseSettingsManager();
}

} // namespace
