// The connect window under Wine: the keys it claims, the zoom items at the
// ends of the DPI range, a restart that restores every settings key, the
// error line, the disconnect notice ticking until Cancel, and screenshots
// of the simple, advanced and notice views.
#include <windows.h>

#include "app/connect_request.h"
#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "uik/dpi.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "widgets/widget_gui.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <string>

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
        releaseSettingsManager();
        setDPI(savedDPI);
    }
    // A new window, registered for settings as the program's entry does.
    void open() {
        window = createConnectWindow();
        connect = static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID));
        registerPersistent(window.get(), connect->getPersistent());
    }
    HWND hwnd() { return window->getHandle(); }
    bool menuEnabled(unsigned int id) {
        return (GetMenuState(GetMenu(hwnd()), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    bool menuChecked(unsigned int id) {
        return (GetMenuState(GetMenu(hwnd()), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    void command(unsigned int id) { SendMessageA(hwnd(), WM_COMMAND, id, 0); }
    void shot(char const* name) {
        wgui::pumpFor(100);
        RECT r;
        GetWindowRect(hwnd(), &r);
        std::string path = wgui::screenshotDir() + "/" + name;
        EXPECT_TRUE(wgui::saveScreenPNG(Rect(r.left, r.top, r.right, r.bottom), path)) << path;
    }

    unsigned int savedDPI = 96;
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
    Reference<IMessage> record = createMessage();
    connect->getPersistent()->store(record, 0);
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
}

TEST_F(ConnectWindowTest, ShowCreditsOpensTheCreditsBox) {
    command(MenuShowCredits);
    HWND box = nullptr;
    EXPECT_TRUE(
        wgui::pump([&] { return (box = FindWindowA(nullptr, "Dalmarth Credits")) != nullptr; }));
    if (box) {
        SendMessageA(box, WM_CLOSE, 0, 0);
        wgui::pump();
    }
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
        request.setString(req::REQ_CONNECT_TO, "10.9.9.9");
        request.setString(req::REQ_LOGIN, "admin");
        if (c.withPassword)
            request.setString(req::REQ_PASSWORD, ""); // present, though empty
        if (c.noAutoConnect)
            request.setBool(req::REQ_NO_AUTOCONNECT, true);
        LogCapture log;
        connect->setRequest(request);
        ConnectForm form;
        connect->readForm(form);
        EXPECT_EQ("10.9.9.9", text(form.address)); // the form is filled either way
        EXPECT_EQ(std::string::npos, log.text().find("ConnectWindow::onConnect")); // not at once
        wgui::pumpFor(300);
        EXPECT_EQ(c.connects, log.text().find("ConnectWindow::onConnect") != std::string::npos);
    }
}

TEST_F(ConnectWindowTest, ReconnectNoticeRequestStartsTheTicker) {
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, "10.1.1.1");
    request.setString(req::REQ_LOGIN, "admin");
    request.setString(req::REQ_PASSWORD, "x");
    request.setBool(req::REQ_RECONNECT_NOTICE, true);
    LogCapture log;
    connect->setRequest(request);
    EXPECT_EQ("Router 10.1.1.1 has been disconnected 00:00:00 ago", text(connect->statusText()));
    wgui::pumpFor(300);
    EXPECT_EQ(std::string::npos,
              log.text().find("ConnectWindow::onConnect")); // waits for Reconnect
    connect->getButtons()->click(ButtonReconnect);
    EXPECT_NE(std::string::npos, log.text().find("ConnectWindow::onConnect"));
}

TEST_F(ConnectWindowTest, Screenshots) {
    ConnectForm form;
    form.address = "192.168.88.1";
    form.login = "admin";
    form.password = "secret";
    connect->writeForm(form);
    shot("connect-simple.png");
    command(MenuAdvancedMode);
    wgui::pumpFor(50);
    shot("connect-advanced.png");
}

} // namespace
