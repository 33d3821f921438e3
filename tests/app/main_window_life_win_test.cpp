// The main window's session life over a logged-in link to the simulated
// device: the after-login sequence (title from the identity and resource
// objects, dashboard items and menu, the device clock), Undo refused by
// the device, Safe Mode entered and left, Exit in safe mode answered both
// ways, Disconnect and a lost connection restarting the program in a child
// (the child's request is recorded here), a link that ends inside the
// after-login sequence or during a modal loop (the session ends only after
// them), the default configuration's three buttons, the system note, and a
// refused login.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "app/connect_request.h"
#include "app/file_transfer.h"
#include "app/lost_link_report.h"
#include "app/main_window.h"
#include "app/hand_over.h"
#include "app/main_window_private.h"
#include "app/uptime_tracker.h"
#include "data/login_info.h"
#include "data/map_registry.h"
#include "data/object_holder.h"
#include "devsim/core/announcement_service.h"
#include "devsim/core/device_info_service.h"
#include "devsim/core/file_transfer_service.h"
#include "devsim/core/history_service.h"
#include "devsim/core/system_service.h"
#include "gen/container_map.h"
#include "gen/container_query.h"
#include "gen/jsparser.h"
#include "gen/service.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "link/looper.h"
#include "log_capture.h"
#include "objwin/object_window.h"
#include "objwin/unanswered_commits.h"
#include "uik/modal_loop.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "values/convertor.h"
#include "values/age_convertor.h"
#include "values/device_clock.h"
#include "widgets/graph_model.h"
#include "widgets/message_box.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<kx::message> g_children;

// The window's end posts the quit message that ends the process; the test
// process turns it into a null message and remembers it was asked.
bool g_quitAsked = false;

LRESULT CALLBACK swallowQuit(int code, WPARAM how, LPARAM message) {
    MSG* m = reinterpret_cast<MSG*>(message);
    if (code >= 0 && (how & PM_REMOVE) && m->message == WM_QUIT) {
        m->message = WM_NULL;
        g_quitAsked = true;
    }
    return CallNextHookEx(nullptr, code, how, message);
}

bool recordChild(kx::message const& request) {
    g_children.push_back(request);
    return true;
}

std::string readText(std::string const& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf() << ' ';
    return all.str();
}

// The window of the tree whose text is the label, or null.
IWindow* findByText(IWindow* window, char const* label) {
    if (window->getText() == label)
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = findByText(child, label))
            return found;
    return nullptr;
}

// Whether a window of the tree shows a text holding the part.
bool showsText(IWindow* window, char const* part) {
    if (std::string(window->getText().c_str()).find(part) != std::string::npos)
        return true;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (showsText(child, part))
            return true;
    return false;
}

// The button row of a message box.
IToolbar* buttonsOf(IWindow* window) {
    if (IToolbar* toolbar = static_cast<IToolbar*>(window->cast(IToolbar::ID)))
        return toolbar;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IToolbar* found = buttonsOf(child))
            return found;
    return nullptr;
}

// One device file, "down.bin" of 100,000 bytes, as the file table lists it.
class FileRowsStandIn : public IFileRows {
public:
    bool find(unsigned int id, FileRow& row) override {
        if (id != 1)
            return false;
        row.name = "down.bin";
        row.basename = "down.bin";
        row.size = 100000;
        return true;
    }
    void indexChildren(FileChildren& children) override { children.insert(NO_FILE_ROW, 1); }
};

// The names of a folder's files.
std::vector<std::string> listFiles(std::string const& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

// A form as the lost link finds it: its title, what it holds and the edits
// it tells.
class FormStandIn : public ObjectWindow {
public:
    FormStandIn(char const* title, FormInFlight state, std::vector<char const*> edits = {})
        : ObjectWindow(nullptr), m_title(title), m_state(state), m_edits(edits) {}
    FormInFlight inFlight() override { return m_state; }
    string title() override { return m_title; }
    void describeEdits(vector<string>& out) override {
        for (char const* edit : m_edits)
            out.push_back(edit);
    }
    void press(unsigned int) override {}

private:
    string m_title;
    FormInFlight m_state;
    std::vector<char const*> m_edits;
};

// A link that ends inside a send, as a transport does that closes at once
// on a send the socket refuses, from the first send of the after-login
// sequence on (the login is through, the window not yet logged in).
class LinkEndingInAfterLogin : public linktest::DeviceLink {
public:
    explicit LinkEndingInAfterLogin(devsim::DeviceConfig const& config) : DeviceLink(config) {}
    void send(unsigned int channel, unsigned char const* data, unsigned int length) override {
        MainWindow* window = getMainWindowObject();
        if (!closed && window && window->phase() == PhaseWaitingForLogin &&
            getLogin()->isLoggedIn()) {
            close(false, "connection was reset");
            return;
        }
        DeviceLink::send(channel, data, length);
    }
};

// Button ids of the boxes: the standard ones, then the added ones in order.
int const BOX_OK = 1;
int const BOX_YES = 4;
int const BOX_NO = 8;
int const BOX_FIRST_ADDED = 16;

class MainWindowLife : public ::testing::Test {
protected:
    void SetUp() override {
        installMessageBoxes();
        quitHook = SetWindowsHookExA(WH_GETMESSAGE, swallowQuit, nullptr, GetCurrentThreadId());
        g_quitAsked = false;
        setChildSpawner(recordChild);
        g_children.clear();
        servicesBefore = serviceCount();
    }
    void TearDown() override {
        endSession();
        setChildSpawner(nullptr);
        UnhookWindowsHookEx(quitHook);
    }
    // Ends the window and its session's link, holders and services.
    void endSession() {
        if (MainWindow* window = getMainWindowObject())
            window->destroy();
        wgui::pumpFor(30);
        // The device objects' holders outlive the services while a window
        // part still holds them: close them so that none polls into the
        // next test.
        for (unsigned int second : {0u, 1u, 2u}) {
            unsigned int path[] = {24, second, PATH_END};
            if (IObjectHolder* holder = static_cast<IObjectHolder*>(getObjectHolder(path)))
                holder->close();
        }
        releaseLooper();
        releaseConnection();
        releaseLogin();
        releaseSettingsManager();
        dropServicesAfter(servicesBefore);
        link = nullptr;
        window = nullptr;
    }

    // Starts the session as session start does, over a device with the
    // given password and announcements, and waits for the login's outcome.
    void start(char const* password = "pw", devsim::AnnouncementConfig announce = {},
               std::string const& sessionFile = std::string(), unsigned int policy = 0xFFFFFFFFu,
               std::string const& descriptors = std::string()) {
        loadDescriptors(descriptors.empty() ? readText(std::string(TOLVEX_SOURCE_DIR) +
                                                       "/tests/fixtures/descriptors/main_window.jg")
                                            : descriptors);
        releaseLooper();
        releaseLogin();
        devsim::DeviceConfig device;
        device.user = "admin";
        device.password = "pw";
        device.identity.defaultConfiguration = !announce.defaultConfigText.empty();
        device.identity.policy = policy;
        link =
            endInAfterLogin ? new LinkEndingInAfterLogin(device) : new linktest::DeviceLink(device);
        history = new devsim::HistoryService;
        link->device.addService(history);
        link->device.addService(new devsim::DeviceInfoService);
        link->device.addService(new devsim::SystemService(deviceUptimeAtStart));
        link->device.addService(new devsim::AnnouncementService(announce));
        setCurrentConnection(link);
        getLooper()->getProxy();
        kx::message request;
        request.setString(req::REQ_LOGIN, "admin");
        request.setString(req::REQ_PASSWORD, password);
        request.setString(req::REQ_CONNECT_TO, "127.0.0.1:8291");
        if (!sessionFile.empty())
            request.setString(req::REQ_SESSION_FILE, sessionFile.c_str());
        initApplication(request);
        window = getMainWindowObject();
        ASSERT_NE(window, nullptr);
        pumpUntil([&] {
            return getMainWindowObject() != window || window->phase() != PhaseWaitingForLogin;
        });
    }
    // Makes the services of a descriptor text, as the descriptor load does.
    void loadDescriptors(std::string const& descriptors) {
        // A session started again parses its descriptors anew, as the
        // program does.
        texts.push_back(descriptors + " ");
        std::string const& text = texts.back();
        parsers.emplace_back();
        JSParser& parser = parsers.back();
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        JSNode* root = parser.result();
        ASSERT_NE(root, nullptr);
        for (JSNode* node = root->firstChild(); node; node = node->next)
            CService service(node);
    }
    // Moves the link's traffic and the window messages until the condition
    // holds or two seconds pass.
    bool pumpUntil(std::function<bool()> condition) {
        return wgui::pump(
            [&] {
                for (int i = 0; i < 8 && link && !link->closed; ++i)
                    link->pump();
                return condition();
            },
            2000);
    }
    void settle() {
        pumpUntil([] { return false; });
    }
    void settleBriefly() {
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 8 && link && !link->closed; ++j)
                link->pump();
            wgui::pumpFor(20);
        }
    }
    bool deviceSaid(std::string const& line) {
        for (std::string const& said : link->deviceLog())
            deviceLog.push_back(said);
        return std::find(deviceLog.begin(), deviceLog.end(), line) != deviceLog.end();
    }
    HWND waitForBox(char const* title) {
        HWND box = nullptr;
        pumpUntil([&] { return (box = wgui::findOwnWindow(nullptr, title)) != nullptr; });
        return box;
    }
    // Clicks the button of that id in the box.
    void press(HWND box, int button) {
        IToolbar* buttons = buttonsOf(IWindow::findWindow(box));
        ASSERT_NE(buttons, nullptr);
        buttons->click(button);
        pumpUntil([&] { return !IsWindow(box); });
        settleBriefly();
    }
    void answerQuit(bool yes) {
        HWND box = waitForBox("Tolvex");
        ASSERT_NE(box, nullptr);
        EXPECT_NE(findByText(IWindow::findWindow(box),
                             "You are in Safe Mode.  Quitting will unroll changes. Quit?"),
                  nullptr);
        press(box, yes ? BOX_YES : BOX_NO);
    }
    // Flips the Safe Mode button as a click on it does.
    void toggleSafeMode() {
        IToolbar* toolbar = window->toolbar();
        toolbar->setChecked(ToolSafeMode, !toolbar->isChecked(ToolSafeMode));
        toolbar->click(ToolSafeMode);
    }
    std::string title() {
        char text[256] = {0};
        GetWindowTextA(window->getHandle(), text, sizeof text);
        return text;
    }
    void enterSafeMode() {
        toggleSafeMode();
        ASSERT_TRUE(pumpUntil([&] { return window->safeModeId() != NOT_IN_SAFE_MODE; }));
    }
    // An upload and a download of 100,000 bytes each, which the device stops
    // answering after their first piece; their folders and files go with it.
    struct StalledTransfers {
        explicit StalledTransfers(char const* name)
            : root(linktest::tempPath(name)), deviceFolder(root + "\\device"),
              into(root + "\\into") {
            for (std::string const& folder : {root, deviceFolder, into})
                CreateDirectoryA(folder.c_str(), nullptr);
            std::vector<unsigned char> bytes(100000, 'b');
            linktest::writeFile(root + "\\up.bin", bytes);
            linktest::writeFile(deviceFolder + "\\down.bin", bytes);
        }
        ~StalledTransfers() {
            for (char const* name : {"\\up.bin", "\\device\\down.bin"})
                remove((root + name).c_str());
            for (std::string const& folder : {into, deviceFolder, root})
                RemoveDirectoryA(folder.c_str());
        }
        std::string root, deviceFolder, into;
        Reference<UploadJob> upload;
        Reference<FileRowsStandIn> rows;
        Reference<DownloadJob> download;
    };
    // Starts both in the session and waits until the device stopped
    // answering each.
    void startStalled(StalledTransfers& t) {
        devsim::TransferConfig config;
        config.folder = t.deviceFolder;
        config.silentFromPiece = 2;
        link->device.addService(new devsim::FileTransferService(config));
        t.upload = createUploadJob();
        vector<string> paths(1, (t.root + "\\up.bin").c_str());
        ASSERT_TRUE(t.upload->prepareUpload("", paths));
        t.upload->start();
        t.rows = new FileRowsStandIn;
        t.download = createDownloadJob(t.rows);
        vector<unsigned int> ids(1, 1);
        vector<string> top;
        t.download->prepareDownload(ids, top, t.into.c_str());
        t.download->start();
        ASSERT_TRUE(pumpUntil([&] {
            deviceSaid("");
            return std::count(deviceLog.begin(), deviceLog.end(), "transfer silent at piece 2") ==
                   2;
        }));
    }

    HHOOK quitHook = nullptr;
    unsigned int servicesBefore = 0;
    // The next start's link ends inside the after-login sequence.
    bool endInAfterLogin = false;
    // How long the device has been up when the session starts, in seconds.
    unsigned int deviceUptimeAtStart = 0;
    std::list<std::string> texts;
    std::list<JSParser> parsers;
    Reference<linktest::DeviceLink> link;
    devsim::HistoryService* history = nullptr; // owned by the device session
    MainWindow* window = nullptr;
    std::vector<std::string> deviceLog;
};

TEST_F(MainWindowLife, AfterLoginTheTitleDashboardAndClockComeFromTheDevice) {
    LogCapture log;
    start();
    ASSERT_EQ(window->phase(), PhaseLoggedIn);
    pumpUntil([&] { return title().find(" on ") != std::string::npos; });
    EXPECT_EQ(title(), "admin@127.0.0.1:8291 (devsim) - Tolvex v7.14.2 on QL-1100 (mipsbe)");
    HMENU bar = GetMenu(window->getHandle());
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    char name[32] = {0};
    GetMenuStringA(bar, 2, name, sizeof name, MF_BYPOSITION);
    EXPECT_STREQ(name, "Dashboard");
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 2)), 5) << "Time, Date, CPU, Memory, Uptime";
    ASSERT_NE(getUptimeTracker(), nullptr);
    EXPECT_TRUE(getUptimeTracker()->hasJiffies());
    for (char const* line : {"loading all settings", "startServices", "startServices done"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_TRUE(deviceSaid("system note read"));
    EXPECT_FALSE(deviceSaid("default configuration read")) << "the login announced none";
    HMENU settings = GetSubMenu(bar, 1);
    EXPECT_FALSE(GetMenuState(settings, MainMenuHidePasswords, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(IsWindowVisible(window->getHandle()));
    // The Dashboard menu's first entry shows the Time applet.
    SendMessageA(window->getHandle(), WM_COMMAND, DASHBOARD_FIRST_APPLET, 0);
    SendMessageA(window->getHandle(), WM_COMMAND, DASHBOARD_FIRST_APPLET + 4, 0);
    settleBriefly();
    RedrawWindow(window->getHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wgui::pumpFor(50);
    EXPECT_TRUE(
        wgui::saveClientPNG(window->getHandle(), wgui::screenshotDir() + "/main-dashboard.png"));
}

namespace {

long long const PINNED_NOW = 1700000000; // 2023-11-14 22:13:20 UTC
long long pinnedNow() {
    return PINNED_NOW;
}
int utcZone(long long) {
    return 0;
}

} // namespace

// The values layer's device clock is the session's: an age shown from a
// device stamp and a graph's sample time follow the device's uptime, and
// the clock reads 0 again once the session ends.
TEST_F(MainWindowLife, TheDeviceClockIsTheSessionsUptimeUntilTheWindowEnds) {
    unsigned int const UP = 90000; // a day and an hour
    deviceUptimeAtStart = UP;
    start();
    ASSERT_EQ(window->phase(), PhaseLoggedIn);
    ASSERT_TRUE(pumpUntil([] { return deviceUptime() >= UP; })) << deviceUptime();
    EXPECT_EQ(deviceUptime(), getDeviceUptime());
    EXPECT_LT(deviceUptime(), UP + 10);
    EXPECT_EQ(deviceBootTime(), getDeviceBootTime());

    Reference<IConvertor> age(ageConvertor(1));
    unsigned int stamp = UP - 3600;
    EXPECT_EQ(std::string(age->toString(&stamp).c_str()).substr(0, 7), "01:00:0")
        << "an hour before the session's start";

    setWallClock(pinnedNow);
    setZoneOffsetSource(utcZone);
    Reference<IGraphModel> graph(createSlidingGraphModel(1, string()));
    EXPECT_EQ(std::string(graph->formatTime(deviceUptime() - 60).c_str()), "22:12:20")
        << "a sample a minute old";
    setWallClock(nullptr);
    setZoneOffsetSource(nullptr);

    endSession();
    EXPECT_EQ(deviceUptime(), 0u);
    EXPECT_EQ(std::string(age->toString(&stamp).c_str()), "1d 00:00:00") << "no session: uptime 0";
}

// The dashboard's shown applets from the left, by title.
std::vector<std::string> shownApplets(IDashboard* dashboard) {
    std::vector<IWindow*> applets;
    for (IWindow* child = dashboard->getChild(nullptr); child; child = dashboard->getChild(child))
        applets.push_back(child);
    std::sort(applets.begin(), applets.end(),
              [](IWindow* a, IWindow* b) { return a->getBounds().left < b->getBounds().left; });
    std::vector<std::string> titles;
    for (IWindow* applet : applets)
        titles.push_back(applet->getText().c_str());
    return titles;
}

// Which items of the Dashboard menu are greyed as it opens.
std::vector<bool> greyedDashboardItems(MainWindow* window) {
    HMENU menu = GetSubMenu(GetMenu(window->getHandle()), 2);
    SendMessageA(window->getHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 2);
    std::vector<bool> greyed;
    for (unsigned int i = 0; i < 5; ++i)
        greyed.push_back(
            (GetMenuState(menu, DASHBOARD_FIRST_APPLET + i, MF_BYCOMMAND) & MF_GRAYED) != 0);
    return greyed;
}

TEST_F(MainWindowLife, AFirstLoginShowsTheFiveValuesAndASavedDashboardKeepsItsOwn) {
    std::string session = linktest::tempPath("dashboard_session");
    remove((session + ".zef").c_str());
    start("pw", {}, session + ".zef");
    ASSERT_EQ(window->phase(), PhaseLoggedIn);
    std::vector<std::string> five = {"Time:", "Date:", "CPU:", "Memory:", "Uptime:"};
    EXPECT_EQ(shownApplets(window->dashboard()), five);
    EXPECT_EQ(greyedDashboardItems(window), std::vector<bool>(5, true)) << "all shown";
    // The user keeps only the processor load; the session saves that.
    window->dashboard()->clear();
    window->dashboard()->show(2);
    // The Dashboard menu offers the others only, and its CPU item, chosen
    // all the same, adds no second copy.
    EXPECT_EQ(greyedDashboardItems(window), (std::vector<bool>{false, false, true, false, false}));
    SendMessageA(window->getHandle(), WM_COMMAND, DASHBOARD_FIRST_APPLET + 2, 0);
    EXPECT_EQ(shownApplets(window->dashboard()), std::vector<std::string>{"CPU:"});
    window->saveSession();
    endSession();
    start("pw", {}, session + ".zef");
    ASSERT_EQ(window->phase(), PhaseLoggedIn);
    EXPECT_EQ(shownApplets(window->dashboard()), std::vector<std::string>{"CPU:"});
    // A session that emptied its dashboard keeps it empty.
    window->dashboard()->clear();
    window->saveSession();
    endSession();
    start("pw", {}, session + ".zef");
    EXPECT_TRUE(shownApplets(window->dashboard()).empty());
    remove((session + ".zef").c_str());
}

TEST_F(MainWindowLife, DescriptorsWithoutTheClockOrASlotGiveTheOtherItemsAndLogLines) {
    LogCapture log;
    // Only the resource object, without "CPU Load"; no clock, no identity.
    start("pw", {}, std::string(), 0xFFFFFFFFu & ~0x4000u,
          "[{name: 'Resources', group: 'System', title: 'Resources', prio: 200, c: ["
          "{type: 'item', title: 'Resources', path: [24, 2], c: ["
          "{type: 'interval', name: 'Uptime', id: 'u3', ro: 1, scale: 1000},"
          "{type: 'kbytes', name: 'Free Memory', id: 'u2', ro: 1}]}]}]");
    ASSERT_EQ(window->phase(), PhaseLoggedIn);
    for (char const* line :
         {"no device object at {24,0}", "no device object at {24,1}",
          "dashboard: no slot \"Time\" for Time", "dashboard: no slot \"CPU Load\" for CPU"})
        EXPECT_TRUE(log.contains(line)) << line;
    HMENU bar = GetMenu(window->getHandle());
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 2)), 2) << "Memory and Uptime";
    ASSERT_NE(getUptimeTracker(), nullptr);
    EXPECT_FALSE(getUptimeTracker()->hasJiffies());
    EXPECT_EQ(title(), "admin@127.0.0.1:8291 - Tolvex") << "no identity: the first title stays";
    // A user without the password policy: Hide Passwords is forced on, greyed.
    UINT state = GetMenuState(GetSubMenu(bar, 1), MainMenuHidePasswords, MF_BYCOMMAND);
    EXPECT_TRUE(state & MF_CHECKED);
    EXPECT_TRUE(state & MF_GRAYED);
}

// The start gives the device's traffic query its drill-down before the
// services initialise.
TEST_F(MainWindowLife, TheStartAddsTheDrillDownToTheTrafficQuery) {
    std::string descriptors =
        readText(std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/main_window.jg");
    descriptors.erase(descriptors.rfind(']'));
    descriptors += ", {name: 'Glarix', group: 'Tools', title: 'Traffic Monitor', c: ["
                   "{type: 'query', title: 'Glarix', path: [0x7c, 1], c: ["
                   "{type: 'number', name: 'VLAN Id', id: 'u14', width: 50}]}]}]";
    start("pw", {}, std::string(), 0xFFFFFFFFu, descriptors);
    DescriptorService* service = getService("Tools", "Glarix");
    ASSERT_NE(service, nullptr);
    CQuery* query = service->findContainer("Glarix")->asQuery();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->results()->slotCount(), 2u) << "the VLAN column and the drill-down";
}

TEST_F(MainWindowLife, UndoWithNothingLeftShowsTheDevicesRefusal) {
    start();
    window->toolbar()->click(ToolUndo);
    HWND box = waitForBox("Dalmarth Tolvex Error");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(findByText(IWindow::findWindow(box), "Could not Undo - nothing to undo (6)"),
              nullptr);
    EXPECT_TRUE(deviceSaid("undo refused: nothing to undo"));
    press(box, BOX_OK);
}

TEST_F(MainWindowLife, SafeModeIsEnteredAndLeftWithTheDevicesId) {
    start();
    enterSafeMode();
    EXPECT_EQ(window->safeModeId(), 1u);
    EXPECT_TRUE(window->toolbar()->isChecked(ToolSafeMode));
    toggleSafeMode();
    settleBriefly();
    EXPECT_EQ(window->safeModeId(), NOT_IN_SAFE_MODE);
    EXPECT_TRUE(deviceSaid("safe mode 1 left"));
    EXPECT_FALSE(history->inSafeMode());
}

TEST_F(MainWindowLife, ExitInSafeModeAsksAndNoKeepsTheSessionYesLetsTheDeviceUnroll) {
    start();
    enterSafeMode();
    window->postMessage(WM_COMMAND, MainMenuExit, 0);
    answerQuit(false);
    EXPECT_EQ(window->phase(), PhaseLoggedIn);
    EXPECT_FALSE(link->closed);
    window->postMessage(WM_COMMAND, MainMenuExit, 0);
    answerQuit(true);
    EXPECT_TRUE(link->closed);
    EXPECT_EQ(getMainWindowObject(), nullptr);
    EXPECT_TRUE(g_children.empty()) << "Exit restarts nothing";
    EXPECT_TRUE(g_quitAsked) << "the process ends";
    link->device.end(); // the device sees its connection end
    EXPECT_TRUE(deviceSaid("safe mode 1 unrolled: 0 changes"));
    EXPECT_FALSE(deviceSaid("safe mode 1 left"));
}

TEST_F(MainWindowLife, DisconnectAnsweredNoIsForgottenAndAfterwardsRestartsWithoutConnecting) {
    start();
    enterSafeMode();
    window->postMessage(WM_COMMAND, MainMenuDisconnect, 0);
    answerQuit(false);
    EXPECT_EQ(window->phase(), PhaseLoggedIn);
    toggleSafeMode(); // leaves safe mode
    settleBriefly();
    window->postMessage(WM_COMMAND, MainMenuDisconnect, 0);
    ASSERT_TRUE(pumpUntil([&] { return !g_children.empty(); }));
    kx::message const& child = g_children.front();
    EXPECT_TRUE(child.getBool(req::REQ_NO_AUTOCONNECT, false));
    EXPECT_FALSE(child.getBool(req::REQ_RECONNECT_NOTICE, false));
    EXPECT_TRUE(child.hasU32(req::REQ_POS_X));
    EXPECT_STREQ(child.getString(req::REQ_LOGIN).c_str(), "admin");
    EXPECT_EQ(getMainWindowObject(), nullptr);
}

TEST_F(MainWindowLife, ALostConnectionSavesTheSessionAndStartsTheReconnectNotice) {
    std::string session = linktest::tempPath("lost_session");
    remove((session + ".zef").c_str());
    start("pw", {}, session + ".zef");
    LogCapture log;
    link->close(false, "peer closed connection");
    ASSERT_TRUE(pumpUntil([&] { return !g_children.empty(); }));
    kx::message const& child = g_children.front();
    EXPECT_TRUE(child.getBool(req::REQ_RECONNECT_NOTICE, false));
    EXPECT_FALSE(child.getBool(req::REQ_NO_AUTOCONNECT, true));
    EXPECT_FALSE(linktest::readFile(session + ".zef").empty()) << "saved before the child";
    EXPECT_EQ(g_children.size(), 1u);
    EXPECT_EQ(wgui::findOwnWindow(nullptr, "Could not connect"), nullptr);
    remove((session + ".zef").c_str());
}

// The link ends inside a send of the after-login sequence: the sequence
// runs to its end with the window whole, and only then does the lost link
// end the session, once, with the reconnect notice.
TEST_F(MainWindowLife, ALinkEndingInsideTheAfterLoginSequenceEndsTheSessionAfterIt) {
    LogCapture log;
    endInAfterLogin = true;
    start();
    ASSERT_TRUE(pumpUntil([&] { return !g_children.empty(); }));
    std::vector<std::string> lines = log.lines();
    auto at = [&](char const* line) {
        return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    };
    ASSERT_LT(at("startServices done"), lines.size());
    EXPECT_LT(at("startServices done"), at("MainWindow::destroyed"));
    EXPECT_EQ(link->closes, std::vector<std::string>{"connection was reset"});
    EXPECT_EQ(g_children.size(), 1u);
    EXPECT_TRUE(g_children.front().getBool(req::REQ_RECONNECT_NOTICE, false));
    EXPECT_EQ(getMainWindowObject(), nullptr);
    EXPECT_EQ(wgui::findOwnWindow(nullptr, "Could not connect"), nullptr);
}

// The link ends while a modal loop of the program runs (a file dialog, a
// popup menu: its caller is on the stack): the session ends once it is over.
TEST_F(MainWindowLife, ALinkLostDuringAModalLoopEndsTheSessionAfterTheLoop) {
    start();
    ASSERT_EQ(window->phase(), PhaseLoggedIn);
    {
        ModalLoop modal;
        link->close(false, "connection was reset");
        settleBriefly();
        EXPECT_EQ(getMainWindowObject(), window);
        EXPECT_TRUE(g_children.empty());
    }
    ASSERT_TRUE(pumpUntil([&] { return !g_children.empty(); }));
    EXPECT_EQ(getMainWindowObject(), nullptr);
}

// Another copy of the program saved the session file after this one read
// it: Exit keeps that file and asks; No stays, Yes leaves without saving.
TEST_F(MainWindowLife, ExitOverASessionFileAnotherCopySavedKeepsItAndAsks) {
    std::string session = linktest::tempPath("kept_session");
    remove((session + ".zef").c_str());
    start("pw", {}, session + ".zef");
    // Another copy's file: message 0 with a record of its own.
    std::vector<unsigned char> theirs = {7, 0,   2,   'i', 'd', 0,   0,   0,   0, 8, 0,
                                         6, 't', 'h', 'e', 'i', 'r', 's', '1', 0, 0};
    linktest::writeFile(session + ".zef", theirs);
    for (bool leave : {false, true}) {
        window->postMessage(WM_COMMAND, MainMenuExit, 0);
        HWND box = waitForBox("Session Not Saved");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(showsText(IWindow::findWindow(box), "changed since it was read"));
        press(box, leave ? BOX_YES : BOX_NO);
        EXPECT_EQ(theirs, linktest::readFile(session + ".zef"));
    }
    EXPECT_EQ(getMainWindowObject(), nullptr);
    EXPECT_TRUE(g_quitAsked);
    remove((session + ".zef").c_str());
}

// The save at a lost link fails (the session's folder is a file): the box
// says why before the child starts, which then reads no older file unasked.
TEST_F(MainWindowLife, ALostConnectionWhoseSaveFailsSaysSoBeforeTheChildStarts) {
    std::string blocker = linktest::tempPath("not_a_folder");
    linktest::writeFile(blocker, {1});
    start("pw", {}, blocker + "\\session.zef");
    link->close(false, "peer closed connection");
    HWND box = waitForBox("Session Not Saved");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(showsText(IWindow::findWindow(box), "Could not save"));
    EXPECT_TRUE(g_children.empty()) << "the child waits for the answer";
    press(box, BOX_OK);
    ASSERT_TRUE(pumpUntil([&] { return !g_children.empty(); }));
    EXPECT_TRUE(g_children.front().getBool(req::REQ_RECONNECT_NOTICE, false));
    remove(blocker.c_str());
}

// A closed report as a transport gives it.
class ClosedReport : public ConnectionEvent {
public:
    explicit ClosedReport(char const* text) : m_text(text) {}
    int getState() override { return CONNECTION_CLOSED; }
    string getText() override { return m_text; }

private:
    string m_text;
};

// The link is lost while the save's question is up, and a second report of
// its end follows (the keep-alive's, 30 s later): it changes nothing. No
// "Could not connect" box, no quit; the answer then starts the child with
// the reconnect notice.
TEST_F(MainWindowLife, ALateReportOfTheLinksEndChangesNothing) {
    std::string blocker = linktest::tempPath("late_report_not_a_folder");
    linktest::writeFile(blocker, {1});
    start("pw", {}, blocker + "\\session.zef");
    link->close(false, "connection was reset");
    HWND box = waitForBox("Session Not Saved");
    ASSERT_NE(box, nullptr);
    Reference<IBase> late(new ClosedReport("other end is not responding"));
    window->onConnectionState(late);
    settleBriefly();
    EXPECT_EQ(wgui::findOwnWindow(nullptr, "Could not connect"), nullptr);
    EXPECT_EQ(getMainWindowObject(), window);
    EXPECT_FALSE(g_quitAsked);
    EXPECT_TRUE(g_children.empty());
    press(box, BOX_OK);
    ASSERT_TRUE(pumpUntil([&] { return !g_children.empty(); }));
    EXPECT_EQ(1u, g_children.size());
    EXPECT_TRUE(g_children.front().getBool(req::REQ_RECONNECT_NOTICE, false));
    EXPECT_EQ("connection was reset", std::string(lostLinkOf(g_children.front()).reason.c_str()));
    EXPECT_EQ(wgui::findOwnWindow(nullptr, "Could not connect"), nullptr);
    remove(blocker.c_str());
}

// Exit while an upload and a download wait on the device: the question
// names them; No keeps them, Yes aborts the upload on the device and
// deletes the download's temporary file before the session ends.
TEST_F(MainWindowLife, ExitDuringFileTransfersAsksThenEndsThemCleanly) {
    StalledTransfers transfers("exit_transfers");
    start();
    startStalled(transfers);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(1u, listFiles(transfers.into).size()) << "the download's temporary file";

    window->postMessage(WM_COMMAND, MainMenuExit, 0);
    HWND box = waitForBox("File Transfers");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(showsText(IWindow::findWindow(box), "2 file transfers are running"));
    press(box, BOX_NO);
    EXPECT_EQ(2u, runningTransfers());
    EXPECT_EQ(window->phase(), PhaseLoggedIn);

    window->postMessage(WM_COMMAND, MainMenuExit, 0);
    box = waitForBox("File Transfers");
    ASSERT_NE(box, nullptr);
    press(box, BOX_YES);
    EXPECT_EQ(0u, runningTransfers());
    EXPECT_EQ(getMainWindowObject(), nullptr);
    link->device.end();
    deviceSaid("");
    EXPECT_EQ(2, std::count_if(deviceLog.begin(), deviceLog.end(),
                               [](std::string const& line) {
                                   return line.compare(0, 13, "transfer end ") == 0;
                               }))
        << "both transfers aborted on the device";
    EXPECT_TRUE(listFiles(transfers.into).empty()) << "no temporary file left";
}

// The link goes dead while forms hold edits, an Apply waits for its answer
// and two transfers run: the child's notice learns why the link ended,
// which forms held what, and how far each transfer got.
TEST_F(MainWindowLife, ALostLinkTellsTheReconnectNoticeWhatItCut) {
    StalledTransfers transfers("lost_transfers");
    start();
    startStalled(transfers);
    ASSERT_FALSE(HasFatalFailure());
    Reference<FormStandIn> edited(
        new FormStandIn("ether1", FORM_UNAPPLIED, {"MTU: 1500", "Password: (a new password)"}));
    Reference<FormStandIn> untouched(new FormStandIn("bridge1", FORM_SETTLED));
    // An Apply whose form has closed since: only its commit is left.
    vector<string> stale;
    takeUnansweredCommits(stale);
    noteCommitSent("vlan10 (MTU: 1111)");

    link->close(false, "other end is not responding");
    ASSERT_TRUE(pumpUntil([&] { return !g_children.empty(); }));
    LostLinkReport report = lostLinkOf(g_children.front());
    EXPECT_EQ("other end is not responding", std::string(report.reason.c_str()));
    // A form is told with its edits, as a commit would be.
    ASSERT_EQ(1u, report.unapplied.size());
    EXPECT_EQ("ether1 (MTU: 1500; Password: (a new password))",
              std::string(report.unapplied[0].c_str()));
    ASSERT_EQ(1u, report.unanswered.size());
    EXPECT_EQ("vlan10 (MTU: 1111)", std::string(report.unanswered[0].c_str()));
    // One piece of each confirmed, the second never answered.
    ASSERT_EQ(2u, report.transfers.size());
    EXPECT_EQ("Upload of up.bin stopped at 31.4 KiB of 97.7 KiB",
              std::string(report.transfers[0].c_str()));
    EXPECT_EQ("Download of down.bin stopped at 31.4 KiB of 97.7 KiB",
              std::string(report.transfers[1].c_str()));
    EXPECT_EQ(0u, runningTransfers());
}

TEST_F(MainWindowLife, DefaultConfigurationButtonsAndTheSystemNote) {
    devsim::AnnouncementConfig announce = devsim::withDefaultConfiguration({});
    announce.systemNote = "Maintenance at 22:00";
    start("pw", announce);
    HWND note = waitForBox("System Note");
    ASSERT_NE(note, nullptr);
    press(note, BOX_OK);
    struct Case {
        char const* label;
        int button;
        char const* deviceLine;
        bool scriptShown;
    } const cases[] = {
        {"OK", BOX_OK, "default configuration kept", false},
        {"Remove Configuration", BOX_FIRST_ADDED, "default configuration removed", false},
        {"Show Script...", BOX_FIRST_ADDED + 1, nullptr, true},
    };
    bool first = true;
    for (Case const& c : cases) {
        if (!first)
            window->onWindowsRestored(); // asks for both announcements again
        HWND box = waitForBox("Dalmarth Default Configuration");
        ASSERT_NE(box, nullptr) << c.label;
        if (first) {
            EXPECT_TRUE(
                wgui::saveClientPNG(box, wgui::screenshotDir() + "/default-configuration.png"));
        } else if (HWND again = waitForBox("System Note")) {
            press(again, BOX_OK);
        }
        first = false;
        deviceSaid("");
        deviceLog.clear();
        press(box, c.button);
        if (c.deviceLine) {
            EXPECT_TRUE(deviceSaid(c.deviceLine)) << c.label;
        }
        HWND script = wgui::findOwnWindow(nullptr, "Dalmarth Default Configuration Script");
        EXPECT_EQ(script != nullptr, c.scriptShown) << c.label;
        if (!script)
            continue;
        EXPECT_FALSE(deviceSaid("default configuration kept"));
        EXPECT_FALSE(deviceSaid("default configuration removed"));
        press(script, BOX_OK);
    }
}

TEST_F(MainWindowLife, ARefusedLoginShowsItsBoxOnceAndEndsTheWindow) {
    start("wrong");
    EXPECT_EQ(window->phase(), PhaseOver);
    HWND box = waitForBox("Dalmarth Tolvex Error");
    ASSERT_NE(box, nullptr);
    // The device ends the refused connection itself.
    if (!link->closed)
        link->close(false, "peer closed connection");
    settleBriefly();
    EXPECT_EQ(wgui::findOwnWindow(nullptr, "Could not connect"), nullptr);
    press(box, BOX_OK);
    EXPECT_EQ(getMainWindowObject(), nullptr);
    EXPECT_TRUE(g_children.empty());
}

} // namespace
