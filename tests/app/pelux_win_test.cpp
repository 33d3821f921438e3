// The connect window's Pelux connection under Wine against the simulated
// device as a Pelux agent on a loopback port: Connect To Pelux listing the
// agent's active neighbours (choosing one, Refresh, Disconnect From Pelux),
// each of the agent's answers that ends the attempt, targets reached through
// overlay sessions with each failure text, a Pelux Agent field that
// connects the target at once, Reconnect through the agent, and the agent's
// link lost while idle or while a target is being connected.
#include <winsock2.h>
#include <windows.h>

#include "app/connect_request.h"
#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "devsim/core/pelux_agent.h"
#include "link/connection.h"
#include "link/looper.h"
#include "objwin/table_pane.h"
#include "uik/settings_manager.h"
#include "uik/tabs.h"
#include "uik/toolbar.h"
#include "widgets/table.h"
#include "widgets/widget_gui.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

// The simulated device on a loopback port, served from the GUI thread by a
// timer while the test pumps messages: one link at a time, a new session
// (and agent) for each.
class AgentServer {
public:
    // agent false: a device without Pelux.
    explicit AgentServer(devsim::PeluxMode mode, bool agent = true) : m_agent(agent) {
        m_pelux.mode = mode;
        m_pelux.neighbours = devsim::defaultPeluxNeighbours();
        m_device.user = "admin";
        m_device.password = "pw";
        WSADATA data;
        WSAStartup(0x0202, &data);
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof a;
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listener, 2);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        u_long nonBlocking = 1;
        ioctlsocket(m_listener, FIONBIO, &nonBlocking);
        s_current = this;
        m_timer = SetTimer(nullptr, 0, 5, &AgentServer::onTimer);
    }
    ~AgentServer() {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
        closeLink();
        closesocket(m_listener);
        WSACleanup();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    // The device drops the program's link.
    void closeLink() {
        if (m_link != INVALID_SOCKET)
            closesocket(m_link);
        m_link = INVALID_SOCKET;
        if (m_session)
            m_session->end();
        takeLog();
        m_session.reset();
        m_service = nullptr;
    }
    bool linkOpen() const { return m_link != INVALID_SOCKET; }
    bool said(char const* line) const { return m_log.find(line) != std::string::npos; }
    size_t count(char const* line) const {
        size_t n = 0;
        for (size_t at = m_log.find(line); at != std::string::npos; at = m_log.find(line, at + 1))
            ++n;
        return n;
    }
    std::string const& log() const { return m_log; }
    // The neighbour lists the agent of the current link has read out.
    unsigned int listReads() const { return m_service ? m_service->listReads() : 0; }
    unsigned int openLists() const { return m_service ? m_service->openLists() : 0; }

    unsigned int port = 0;

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
        if (s_current)
            s_current->serve();
    }
    void accept() {
        SOCKET link = ::accept(m_listener, nullptr, nullptr);
        if (link == INVALID_SOCKET)
            return;
        u_long nonBlocking = 1;
        ioctlsocket(link, FIONBIO, &nonBlocking);
        m_link = link;
        m_session.reset(new devsim::DeviceSession(m_device));
        m_service = nullptr;
        if (m_agent)
            m_session->addService(m_service = new devsim::PeluxAgent(m_pelux, m_device, nullptr));
        m_log += "link accepted\n";
    }
    void serve() {
        if (m_link == INVALID_SOCKET)
            accept();
        if (m_link == INVALID_SOCKET)
            return;
        char bytes[4096];
        int n;
        while ((n = recv(m_link, bytes, sizeof bytes, 0)) > 0)
            m_session->receive(reinterpret_cast<unsigned char const*>(bytes),
                               static_cast<unsigned int>(n));
        bool closed = n == 0 || (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK);
        m_session->tick();
        vector<unsigned char> out = m_session->takeOutput();
        for (unsigned int sent = 0; sent < out.size();) {
            int k = send(m_link, reinterpret_cast<char const*>(&out[0]) + sent,
                         static_cast<int>(out.size() - sent), 0);
            if (k > 0)
                sent += static_cast<unsigned int>(k);
            else if (WSAGetLastError() == WSAEWOULDBLOCK)
                Sleep(1);
            else
                break;
        }
        takeLog();
        if (closed || m_session->wantsClose()) {
            m_log += "link closed\n";
            closeLink();
        }
    }
    void takeLog() {
        if (!m_session)
            return;
        for (string const& line : m_session->takeLog())
            m_log += text(line) + "\n";
    }

    static AgentServer* s_current;
    bool m_agent;
    devsim::PeluxConfig m_pelux;
    devsim::DeviceConfig m_device;
    SOCKET m_listener = INVALID_SOCKET;
    SOCKET m_link = INVALID_SOCKET;
    UINT_PTR m_timer = 0;
    std::unique_ptr<devsim::DeviceSession> m_session;
    devsim::PeluxAgent* m_service = nullptr;
    std::string m_log;
};

AgentServer* AgentServer::s_current = nullptr;

// While it lives, a child started as this program (a hand-over's) runs
// no test and ends at once, without reading what it was handed.
class ChildRunsNothing {
public:
    ChildRunsNothing() { SetEnvironmentVariableA("GTEST_FILTER", "-*"); }
    ~ChildRunsNothing() { SetEnvironmentVariableA("GTEST_FILTER", nullptr); }
};

char const* const kNorth = "02:00:00:00:00:01";
char const* const kSouth = "02:00:00:00:00:02";
char const* const kWest = "02:00:00:00:00:04";

class PeluxTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = createConnectWindow();
        connect = static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID));
        registerPersistent(window.get(), connect->getPersistent());
        Point size = window->computeSize(-1, -1);
        SetWindowPos(window->getHandle(), nullptr, 20, 20, size.x + 160, size.y + 160,
                     SWP_NOZORDER);
        window->setVisible(true);
        wgui::pumpFor(50);
    }
    void TearDown() override {
        if (IsWindow(window->getHandle())) {
            releaseSettingsManager();
            window->destroy();
        }
        window = nullptr;
        wgui::pump();
        // The window leaves a live link to the process's end: end it here.
        if (Connection* link = getConnection())
            link->close(false, string());
        releaseConnection();
        releaseLooper();
        getLogin()->reset();
        releaseLogin();
        releaseSettingsManager();
    }

    std::string status() { return text(connect->statusText()); }
    bool pumpUntil(std::function<bool()> until, int ms = 8000) { return wgui::pump(until, ms); }
    bool pumpUntilError() {
        return pumpUntil([&] { return status().find("ERROR: ") == 0; });
    }
    Table* peluxTable() { return asTable(connect->getList(ListPeluxNeighbours)->getTable()); }
    ITabbedPane* tabs() {
        for (IWindow* w = peluxTable(); w; w = w->getParent())
            if (ITabbedPane* t = static_cast<ITabbedPane*>(w->cast(ITabbedPane::ID)))
                return t;
        return nullptr;
    }
    // The Pelux Agent field is left as it is unless agent is given.
    void typeForm(std::string const& address, char const* password, char const* agent = nullptr) {
        ConnectForm form;
        connect->readForm(form);
        form.address = address.c_str();
        form.login = "admin";
        form.password = password;
        if (agent)
            form.pelux = agent;
        connect->writeForm(form);
    }
    // The agent's neighbours as the window holds them, inactive ones too.
    unsigned int peluxRecords() {
        ObjectMap* list = asObjectMap(connect->getList(ListPeluxNeighbours)->getContainer());
        Reference<MapIterator> records(list->createIterator());
        unsigned int n = 0;
        while (records->next())
            ++n;
        return n;
    }
    ConnectForm form() {
        ConnectForm f;
        connect->readForm(f);
        return f;
    }
    // Connect To Pelux on the agent; true once its list shows.
    bool enterPeluxMode(AgentServer& agent) {
        typeForm(agent.address(), "pw", "");
        connect->getButtons()->click(ButtonConnectToPelux);
        return pumpUntil([&] { return peluxTable()->getRowCount() == 3; });
    }
    void shot(char const* name) {
        EXPECT_TRUE(wgui::saveWindowScreenshot(window->getHandle(), name)) << name;
    }

    Reference<IWindow> window;
    IConnectWindow* connect = nullptr;
};

TEST_F(PeluxTest, ConnectToPeluxListsTheAgentsActiveNeighbours) {
    AgentServer agent(devsim::PELUX_ON);
    LogCapture log;
    ASSERT_TRUE(enterPeluxMode(agent)) << log.text() << agent.log();
    EXPECT_TRUE(agent.said("first challenge from admin+r")); // the agent's login
    EXPECT_TRUE(log.contains("pelux discovery started"));
    EXPECT_EQ(2, tabs()->getSelected());
    EXPECT_EQ(agent.address(), text(form().pelux)); // the agent is shown
    EXPECT_EQ("", status());
    // The list is read again every second.
    unsigned int reads = agent.listReads();
    EXPECT_TRUE(pumpUntil([&] { return agent.listReads() >= reads + 2; }, 3500));
    shot("pelux-neighbors.png");

    // The first row chosen with the keyboard: its MAC and identity.
    Table* table = peluxTable();
    table->onKeyDown(VK_DOWN, 0);
    table->onKeyDown(VK_RETURN, 0);
    wgui::pumpFor(30);
    std::string chosen = text(form().address), note = text(form().note);
    EXPECT_TRUE((chosen == kNorth && note == "north") || (chosen == kSouth && note == "south") ||
                (chosen == kWest && note == "west"))
        << chosen << " " << note;

    // Refresh ends the agent's list and starts another.
    static_cast<IToolbar*>(connect->getList(ListPeluxNeighbours)->cast(IToolbar::ID))
        ->click(IToolbar::FirstAutomaticID);
    EXPECT_TRUE(pumpUntil([&] { return agent.said("pelux list 2 started"); }));
    EXPECT_TRUE(agent.said("pelux list 1 stopped"));
    EXPECT_TRUE(pumpUntil([&] { return peluxTable()->getRowCount() == 3; }));

    // Disconnect From Pelux: the list ends, the link closes, Pelux mode goes.
    connect->getButtons()->click(ButtonDisconnectFromPelux);
    EXPECT_TRUE(pumpUntil([&] { return !agent.linkOpen(); }));
    EXPECT_TRUE(agent.said("pelux list 2 stopped"));
    EXPECT_EQ(0u, peluxTable()->getRowCount());
    EXPECT_EQ(0u, peluxRecords());
    EXPECT_NE(2, tabs()->getSelected());
    EXPECT_EQ("", text(form().pelux));
    EXPECT_EQ("", status());
}

TEST_F(PeluxTest, AgentAnswersThatEndTheAttempt) {
    struct Case {
        devsim::PeluxMode mode;
        bool agent;
        char const* error;
    };
    Case const cases[] = {
        {devsim::PELUX_FAILED, true, "Pelux is not enabled on the router"},
        {devsim::PELUX_DISABLED, true, "Pelux is not enabled on the router"},
        {devsim::PELUX_NO_SETTINGS, true, "router does not support Pelux"},
        {devsim::PELUX_ON, false, "router does not support Pelux"},
    };
    for (Case const& c : cases) {
        AgentServer agent(c.mode, c.agent);
        LogCapture log;
        typeForm(agent.address(), "pw", "");
        connect->getButtons()->click(ButtonConnectToPelux);
        ASSERT_TRUE(pumpUntilError()) << c.error;
        EXPECT_EQ(std::string("ERROR: ") + c.error, status());
        EXPECT_TRUE(pumpUntil([&] { return !agent.linkOpen(); })) << c.error;
        EXPECT_TRUE(log.contains("disconnect")) << c.error;
        EXPECT_NE(2, tabs()->getSelected()) << c.error;
    }
    // An older agent refuses command 9 but reports Pelux on when asked.
    AgentServer older(devsim::PELUX_OLDER);
    ASSERT_TRUE(enterPeluxMode(older)) << older.log();
    EXPECT_TRUE(older.said("pelux settings asked"));
    EXPECT_EQ("", status());
}

// In Pelux mode each failed target leaves the window idle on its agent with
// the list running again (so the route went back to the agent); good
// targets log in through their overlay sessions, secure or legacy.
TEST_F(PeluxTest, TargetsThroughTheAgent) {
    AgentServer agent(devsim::PELUX_ON);
    ASSERT_TRUE(enterPeluxMode(agent)) << agent.log();
    struct Case {
        char const* address;
        char const* password;
        char const* error;
        char const* deviceSaid;
    };
    Case const cases[] = {
        {"10.0.0.1", "north-pw", "bad PELUX address", nullptr},
        {"02:00:00:00:00:09", "north-pw", "could not start pelux connection",
         "pelux session to unknown 02:00:00:00:00:09"},
        {"02:00:00:00:00:03", "east-pw", "could not start pelux connection", nullptr}, // inactive
        {kNorth, "wrong", "wrong username or password", "refused for admin"},
        // Logged in, but the neighbour has no descriptors to give.
        {kNorth, "north-pw", "could not fetch index", "north: identity request"},
        {kSouth, "south-pw", "could not fetch index", "south: legacy login ok: admin"},
    };
    unsigned int lists = 1;
    for (Case const& c : cases) {
        LogCapture log;
        typeForm(c.address, c.password);
        connect->getButtons()->click(ButtonConnect);
        ASSERT_TRUE(pumpUntilError()) << c.address;
        EXPECT_EQ(std::string("ERROR: ") + c.error, status()) << c.address;
        if (c.deviceSaid) {
            EXPECT_TRUE(agent.said(c.deviceSaid)) << c.deviceSaid << "\n" << agent.log();
        }
        ++lists;
        std::string started = "pelux list " + std::to_string(lists) + " started";
        EXPECT_TRUE(pumpUntil([&] { return agent.said(started.c_str()); })) << c.address;
        EXPECT_TRUE(pumpUntil([&] { return peluxTable()->getRowCount() == 3; })) << c.address;
        EXPECT_TRUE(agent.linkOpen());
        EXPECT_EQ(agent.address(), text(form().pelux));
    }
    EXPECT_EQ(1u, agent.count("link accepted")); // one link to the agent throughout
}

// Every neighbour list the window starts is stopped once it is no longer
// wanted, also when its start reply comes after a new attempt or after a
// newer list was asked for.
TEST_F(PeluxTest, ListsStoppedBeforeTheirStartReplyEnd) {
    AgentServer agent(devsim::PELUX_ON);
    ASSERT_TRUE(enterPeluxMode(agent)) << agent.log();
    IToolbar* listBar =
        static_cast<IToolbar*>(connect->getList(ListPeluxNeighbours)->cast(IToolbar::ID));
    struct Case {
        char const* what;
        std::function<void()> act;
        char const* stoppedLate;
    };
    Case const cases[] = {
        // A failed target starts list 2; the next target comes before its reply.
        {"Connect at once",
         [&] {
             typeForm("10.0.0.1", "north-pw");
             connect->getButtons()->click(ButtonConnect);
             typeForm(kNorth, "wrong");
             connect->getButtons()->click(ButtonConnect);
         },
         "pelux list 2 stopped"},
        // Two starts within one round trip: the first list is not the one kept.
        {"Refresh twice",
         [&] {
             listBar->click(IToolbar::FirstAutomaticID);
             listBar->click(IToolbar::FirstAutomaticID);
         },
         "pelux list 4 stopped"},
    };
    for (Case const& c : cases) {
        c.act();
        EXPECT_TRUE(pumpUntil([&] { return agent.said(c.stoppedLate); })) << c.what << agent.log();
        EXPECT_TRUE(pumpUntil([&] { return peluxTable()->getRowCount() == 3; })) << c.what;
        EXPECT_EQ(1u, agent.openLists()) << c.what;
    }
}

// A Pelux Agent naming a saved device: its record is logged in to, then the
// target follows at once, without the agent's list in between.
TEST_F(PeluxTest, PeluxAgentFieldConnectsTheTargetAtOnce) {
    AgentServer agent(devsim::PELUX_ON);
    ObjectMap* managed = asObjectMap(connect->getList(ListManaged)->getContainer());
    kx::message record;
    record.setString(kx::string_id(0x20000001), agent.address().c_str());
    record.setString(kx::string_id(0x20000002), "admin");
    record.setString(kx::string_id(0x20000003), "pw");
    IObject* object = managed->createObject(record, NO_OBJECT_ID);
    managed->getPacker()->load(record, object);
    managed->addLocal(3, object);
    typeForm(kNorth, "north-pw", agent.address().c_str());
    connect->getButtons()->click(ButtonConnect);
    ASSERT_TRUE(pumpUntilError()) << agent.log();
    EXPECT_EQ("ERROR: could not fetch index", status());
    EXPECT_TRUE(agent.said("north: identity request"));
    std::string const& said = agent.log();
    EXPECT_LT(said.find("pelux session to north"), said.find("pelux list 1 started"));
    // The failed target leaves the window on its agent with the list running.
    EXPECT_TRUE(pumpUntil([&] { return peluxRecords() == 4; }));
    EXPECT_EQ(agent.address(), text(form().pelux));
}

// A session lost through an agent comes back with the disconnect notice;
// Reconnect goes to the agent first, then to the target through it.
TEST_F(PeluxTest, ReconnectGoesThroughTheAgentAgain) {
    AgentServer agent(devsim::PELUX_ON);
    kx::message agentRequest;
    agentRequest.setString(req::REQ_CONNECT_TO, agent.address().c_str());
    agentRequest.setString(req::REQ_LOGIN, "admin");
    agentRequest.setString(req::REQ_PASSWORD, "pw");
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, kNorth);
    request.setString(req::REQ_LOGIN, "admin");
    request.setString(req::REQ_PASSWORD, "north-pw");
    request.setMessage(req::REQ_PELUX_AGENT, agentRequest);
    request.setBool(req::REQ_RECONNECT_NOTICE, true);
    connect->setRequest(request);
    EXPECT_EQ(agent.address(), text(form().pelux));
    connect->getButtons()->click(ButtonReconnect);
    ASSERT_TRUE(pumpUntilError()) << agent.log();
    EXPECT_EQ("ERROR: could not fetch index", status());
    EXPECT_TRUE(agent.said("first challenge from admin+r"));
    EXPECT_TRUE(agent.said("pelux session to north on route"));
    EXPECT_TRUE(agent.said("north: identity request"));
}

// Open In New Window for a target whose session cannot be handed to a child
// (here the request is too large to hand over): only the target ends; the
// window stays on its agent in Pelux mode.
TEST_F(PeluxTest, FailedHandOverStaysOnTheAgent) {
    AgentServer agent(devsim::PELUX_ON);
    // Descriptors given at start: a logged-in target goes straight on to
    // its session, here a child's. The one name is longer than a request
    // field may be.
    kx::message start;
    vector<string> descriptors;
    descriptors.push_back(string(70000, 'd'));
    start.setStringArray(req::REQ_DESCRIPTORS, descriptors);
    connect->setRequest(start);
    ASSERT_TRUE(enterPeluxMode(agent)) << agent.log();
    // The child is this test program: it runs no test and ends.
    ChildRunsNothing child;
    ConnectForm target = form();
    target.address = kNorth;
    target.password = "north-pw";
    target.openInNewWindow = true;
    connect->writeForm(target);
    LogCapture log;
    connect->getButtons()->click(ButtonConnect);
    ASSERT_TRUE(pumpUntilError()) << log.text() << agent.log();
    EXPECT_EQ("ERROR: could not open new window", status());
    EXPECT_TRUE(agent.said("north: identity request"));
    EXPECT_TRUE(pumpUntil([&] { return agent.said("pelux list 2 started"); })) << agent.log();
    EXPECT_TRUE(pumpUntil([&] { return peluxTable()->getRowCount() == 3; }));
    EXPECT_TRUE(agent.linkOpen());
    EXPECT_EQ(agent.address(), text(form().pelux));
    EXPECT_EQ(2, tabs()->getSelected());

    // The next target goes through the same agent.
    typeForm(kNorth, "wrong");
    connect->getButtons()->click(ButtonConnect);
    ASSERT_TRUE(pumpUntilError());
    EXPECT_EQ("ERROR: wrong username or password", status());
    EXPECT_TRUE(agent.said("refused for admin"));
    EXPECT_EQ(1u, agent.count("link accepted"));
}

TEST_F(PeluxTest, LosingTheAgentLeavesPeluxMode) {
    AgentServer agent(devsim::PELUX_ON);
    // While idle.
    ASSERT_TRUE(enterPeluxMode(agent));
    agent.closeLink();
    ASSERT_TRUE(pumpUntilError());
    EXPECT_EQ("ERROR: disconnected from Pelux", status());
    EXPECT_EQ(0u, peluxTable()->getRowCount());
    EXPECT_NE(2, tabs()->getSelected());
    EXPECT_EQ("", text(form().pelux));

    // While a target is being connected (the west neighbour never answers).
    ASSERT_TRUE(enterPeluxMode(agent));
    typeForm(kWest, "west-pw");
    connect->getButtons()->click(ButtonConnect);
    EXPECT_EQ(std::string("Connecting to ") + kWest + "...", status());
    ASSERT_TRUE(pumpUntil([&] { return agent.said("pelux session to west"); }));
    wgui::pumpFor(200);
    EXPECT_EQ(std::string("Connecting to ") + kWest + "...", status());
    agent.closeLink();
    ASSERT_TRUE(pumpUntilError());
    EXPECT_EQ("ERROR: disconnected from Pelux", status());
    EXPECT_NE(2, tabs()->getSelected());
    // Connect To Pelux is offered again.
    EXPECT_TRUE(enterPeluxMode(agent));
}

} // namespace
