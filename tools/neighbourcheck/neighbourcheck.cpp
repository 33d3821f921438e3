// neighbourcheck: the program's connect window with neighbour discovery
// running, for the discovery end-to-end test. It runs inside a network
// namespace (with a wineserver of its own there) whose other end holds the
// simulated neighbour, and reports what it saw line by line; the test
// script judges. Stages:
//
//   start      a refresh starts discovery before any window subscribes,
//              while the port is held; the window's subscription then
//              restarts it rather than starting a second cycle beside it
//              (which would keep the port bound for good). The Neighbors
//              tab says that another program holds the port ("start:
//              status ...", with a screenshot when asked), and says nothing
//              once the port is free ("listening: status ...")
//   listening  rows appear while discovery's port 5678 is held; each row is
//              printed with how many different uptimes it showed under its
//              one id ("row ... seen=N")
//   waiting    once the port is free (discovery closed its sockets), the
//              rows stay as they are for a while though the neighbour keeps
//              announcing ("waiting: port free", "waiting: rows unchanged")
//   refresh    the table's "Refresh" button empties the table and rescans at
//              once: the rows come back under new ids within the listening
//              period ("refresh: ...")
//   click      a click in the IP Address column of each row, and in the MAC
//              Address column of the IPv4 row, fills Address and Note
//              ("click ...: address=... note=...")
//
//   loopback   (alone, with --loopback) discovery kept to the loopback
//              interface finds the neighbour beside it ("loopback: rows N",
//              then each row)
//
//   neighbourcheck [--shot PATH] [--taken-shot PATH] | --loopback
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "app/discovery.h"
#include "app/program_steps.h"
#include "data/object.h"
#include "data/object_map.h"
#include "gen/ctype.h"
#include "gen/slot.h"
#include "link/handler.h"
#include "link/address_book.h"
#include "link/looper.h"
#include "objwincheck/window_probe.h"
#include "objwin/table_pane.h"
#include "uik/dpi.h"
#include "uik/settings_manager.h"
#include "uik/tabs.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widgets/status_bar.h"
#include "widget_gui.h"
#include "widgets/table.h"
#include "widgets/table_column.h"

#include <stdio.h>
#include <string.h>

#include <map>
#include <set>
#include <string>

namespace {

int const kHoldMs = 1300;
int const kWaitRowsMs = 15000;
int const kListenLimitMs = 6000;
int const kStillMs = 3000;
int const kRefreshLimitMs = 2400;

std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

void say(std::string const& line) {
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// A socket of the family bound to port 5678, or INVALID_SOCKET while
// another holds it.
SOCKET bindPort(int family) {
    SOCKET s = socket(family, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET)
        return s;
    sockaddr_in6 any;
    memset(&any, 0, sizeof any);
    any.sin6_family = static_cast<short>(family);
    any.sin6_port = htons(5678); // at the same offset in both layouts
    int size = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    if (bind(s, reinterpret_cast<sockaddr*>(&any), size) == 0)
        return s;
    closesocket(s);
    return INVALID_SOCKET;
}

// Whether a plain bind to the port succeeds in the family.
bool portFree(int family) {
    SOCKET s = bindPort(family);
    if (s == INVALID_SOCKET)
        return false;
    closesocket(s);
    return true;
}

// Discovery has closed both its listening sockets.
bool portFree() {
    return portFree(AF_INET) && portFree(AF_INET6);
}

class Check {
public:
    // Holds the port while a refresh and then the window start discovery:
    // its bind fails and is retried until the port is let go.
    void open(std::string const& takenShot) {
        SOCKET held = bindPort(AF_INET);
        say(held != INVALID_SOCKET ? "start: port taken first" : "start: port busy");
        setDPI(96);
        createLocalHandlers();
        createDiscovery();
        m_client = createHandler(nullptr, NO_HANDLER_ID);
        unsigned int const path[] = {0, DISCOVERY_ID, PATH_END};
        kx::message refresh;
        m_client->request(discovery::CMD_REFRESH, path, refresh,
                          createMemberListener(this, &Check::onRefreshed), 0);
        say(wgui::pump([&] { return m_refreshed; }) ? "start: refreshed before any subscriber"
                                                    : "start: no reply to the refresh");
        openWindow();
        wgui::pumpFor(kHoldMs);
        say("start: rows " + std::to_string(rowCount()) + " while the port was taken");
        say("start: status " + statusText());
        if (!takenShot.empty())
            shot(takenShot);
        closesocket(held);
    }

    // Discovery kept to the loopback interface finds the neighbour beside
    // it, under its loopback address.
    void loopback() {
        setDPI(96);
        createLocalHandlers();
        createDiscovery();
        openWindow();
        bool found = wgui::pump(
            [&] {
                sample();
                return rowCount() >= 1;
            },
            kWaitRowsMs);
        say(found ? "loopback: rows " + std::to_string(rowCount()) : "loopback: no row");
        for (auto const& row : m_rows)
            say("row " + std::to_string(row.first) + " " + row.second);
    }

    void openWindow() {
        m_window = createConnectWindow();
        m_connect = static_cast<IConnectWindow*>(m_window->cast(IConnectWindow::ID));
        m_pane = m_connect->getList(ListNeighbours);
        m_table = asTable(m_pane->getTable());
        m_list = asObjectMap(m_pane->getContainer());
        Point size = m_window->computeSize(-1, -1);
        SetWindowPos(m_window->getHandle(), nullptr, 20, 20, size.x + 260, size.y + 60,
                     SWP_NOZORDER);
        m_window->setVisible(true);
        ITabbedPane* tabs = nullptr;
        for (IWindow* w = m_table; w && !tabs; w = w->getParent())
            tabs = static_cast<ITabbedPane*>(w->cast(ITabbedPane::ID));
        if (tabs)
            tabs->select(tabs->findTab("Neighbors"));
    }

    void close() {
        releaseSettingsManager();
        m_window->destroy();
        m_window = nullptr;
        wgui::pump();
        m_client = nullptr;
        releaseDiscovery();
        releaseLocalHandlers();
        releaseLooper();
    }

    std::string field(IObject* row, char const* slot) {
        CType* type = row->getCType();
        Slot* s = type ? type->slot(slot) : nullptr;
        return s ? text(s->toString(CType::recordOf(row))) : std::string("?");
    }

    // id -> "MAC IP Type Identity" and the uptimes seen under it.
    void sample() {
        vector<unsigned int> ids;
        m_list->getIDs(ids);
        for (unsigned int id : ids) {
            IObject* row = m_list->find(id);
            if (!row)
                continue;
            m_rows[id] = "mac=" + field(row, "MAC Address") + " ip=" + field(row, "IP Address") +
                         " type=" + field(row, "Type") + " identity=" + field(row, "Identity");
            m_uptimes[id].insert(field(row, "Uptime"));
        }
    }

    // The Neighbors table's status bar: its error field (2), or "none".
    std::string statusText() {
        IStatusBar* bar = static_cast<IStatusBar*>(m_pane->cast(IStatusBar::ID));
        std::string said = bar ? text(bar->getFieldText(2)) : std::string();
        return said.empty() ? "none" : said;
    }

    unsigned int rowCount() {
        vector<unsigned int> ids;
        m_list->getIDs(ids);
        return ids.size();
    }

    std::string idList() {
        std::string all;
        vector<unsigned int> ids;
        m_list->getIDs(ids);
        for (unsigned int id : ids)
            all += std::to_string(id) + " ";
        return all;
    }

    std::string snapshot() {
        std::string all;
        vector<unsigned int> ids;
        m_list->getIDs(ids);
        for (unsigned int id : ids)
            if (IObject* row = m_list->find(id))
                all += std::to_string(id) + ":" + field(row, "Uptime") + ";";
        return all;
    }

    void listening() {
        bool two = wgui::pump(
            [&] {
                sample();
                return rowCount() >= 2;
            },
            kWaitRowsMs);
        say(two ? "listening: two rows" : "listening: rows " + std::to_string(rowCount()));
        say("listening: status " + statusText());
        say(portFree(AF_INET) ? "listening: port free" : "listening: port held");
        say(portFree(AF_INET6) ? "listening: IPv6 port free" : "listening: IPv6 port held");
        // On to the end of the listening period, sampling every row.
        bool ended = wgui::pump(
            [&] {
                sample();
                return portFree();
            },
            kListenLimitMs);
        say(ended ? "waiting: port free" : "waiting: port still held");
        sample();
        say("rows: " + std::to_string(rowCount()));
        for (auto const& row : m_rows)
            say("row " + std::to_string(row.first) + " " + row.second +
                " seen=" + std::to_string(m_uptimes[row.first].size()));
    }

    void waiting() {
        std::string before = snapshot();
        wgui::pumpFor(kStillMs);
        bool free = portFree();
        say(before == snapshot() ? "waiting: rows unchanged" : "waiting: rows changed");
        say(free ? "waiting: port still free" : "waiting: port taken again");
    }

    void refresh() {
        IToolbar* toolbar = static_cast<IToolbar*>(m_pane->cast(IToolbar::ID));
        ToolbarButton* button = findButton(windowOfToolbar(toolbar), "Refresh");
        if (!button) {
            say("refresh: no button");
            return;
        }
        // The toolbar's own press (visible and enabled buttons only).
        toolbar->click(button->getId());
        // The rows go and come back heard anew, under new ids (a row
        // replaced in place would keep its id); the table may be refilled
        // before it was ever seen empty.
        std::string before = idList();
        DWORD start = GetTickCount();
        bool back =
            wgui::pump([&] { return rowCount() >= 2 && idList() != before; }, kRefreshLimitMs);
        say(back ? "refresh: rows back under new ids" : "refresh: rows " + idList());
        say("refresh: took " + std::to_string(GetTickCount() - start) + " ms");
    }

    void clicks() {
        wgui::pumpFor(200);
        for (unsigned int i = 0; i < m_table->getRowCount(); ++i) {
            IObject* row = m_list->find(m_table->getRowKey(i));
            if (!row)
                continue;
            std::string type = field(row, "Type") == "IPv4 only" ? "v4" : "v6";
            clickCell(i, "IP Address");
            sayForm("click " + type + " ip");
            if (type == "v4") {
                clickCell(i, "MAC Address");
                sayForm("click v4 mac");
            }
        }
    }

    void shot(std::string const& path) {
        HWND hwnd = m_window->getHandle();
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        wgui::pumpFor(200);
        RECT r;
        GetWindowRect(hwnd, &r);
        say(wgui::saveScreenPNG(Rect(r.left, r.top, r.right, r.bottom), path) ? "shot: saved"
                                                                              : "shot: not saved");
        SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

private:
    void onRefreshed(IBase*) { m_refreshed = true; }

    static IWindow* windowOfToolbar(IToolbar* toolbar) {
        return toolbar ? static_cast<IWindow*>(toolbar->cast(IWindow::ID)) : nullptr;
    }

    static ToolbarButton* findButton(IWindow* toolbar, char const* title) {
        if (!toolbar)
            return nullptr;
        vector<IWindow*> all;
        collect(toolbar, all);
        for (IWindow* window : all)
            if (ToolbarButton* button = buttonOf(window))
                if (text(button->buttonText()) == title)
                    return button;
        return nullptr;
    }

    // A posted click at a point of the window, through its native host.
    static void clickAt(IWindow* window, Point const& local) {
        IWindow* native = window;
        while (native && native->isLightweight())
            native = native->getParent();
        if (!native)
            return;
        Point screen = window->toScreen(local);
        POINT p = {screen.x, screen.y};
        ScreenToClient(native->getHandle(), &p);
        wgui::postClick(native->getHandle(), Point(p.x, p.y));
        wgui::pumpFor(100);
    }

    // The middle of the row in the column with that title.
    void clickCell(unsigned int row, char const* title) {
        int x = 0;
        ColumnEntries const& columns = m_table->getColumns();
        for (unsigned int i = 0; i < columns.size(); ++i) {
            ColumnEntry* c = columns[i];
            if (!c->visible)
                continue;
            if (text(c->title) == title) {
                x += c->widthPx / 2;
                break;
            }
            x += c->widthPx;
        }
        clickAt(m_table, Point(x, rowClickY(m_table, row)));
    }

    void sayForm(std::string const& what) {
        ConnectForm form;
        m_connect->readForm(form);
        say(what + ": address=" + text(form.address) + " note=" + text(form.note));
    }

    Reference<IWindow> m_window;
    Reference<Handler> m_client;
    bool m_refreshed = false;
    IConnectWindow* m_connect = nullptr;
    ITablePane* m_pane = nullptr;
    Table* m_table = nullptr;
    ObjectMap* m_list = nullptr;
    std::map<unsigned int, std::string> m_rows;
    std::map<unsigned int, std::set<std::string>> m_uptimes;
};

} // namespace

int main(int argc, char** argv) {
    std::string shot, takenShot;
    bool loopback = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--loopback")
            loopback = true;
        else if (i + 1 >= argc)
            break;
        else if (std::string(argv[i]) == "--shot")
            shot = argv[++i];
        else if (std::string(argv[i]) == "--taken-shot")
            takenShot = argv[++i];
    }
    WSADATA winsock;
    WSAStartup(MAKEWORD(2, 2), &winsock);
    Check check;
    if (loopback) {
        check.loopback();
        check.close();
        say("done");
        return 0;
    }
    check.open(takenShot);
    check.listening();
    check.waiting();
    check.refresh();
    check.clicks();
    if (!shot.empty())
        check.shot(shot);
    check.close();
    say("done");
    return 0;
}
