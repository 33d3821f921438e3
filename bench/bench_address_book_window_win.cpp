// A long address book shown in the connect window under Wine: a book file
// of 100,000 entries (each with a sealed password, a note and one of a few
// groups) opened through the book's handler while the window shows its
// Managed list, as opening it from the File menu does. Timed from the open
// to its reply (goal: within a second) and to the moment the list holds
// every entry and counts them (goal: within two seconds), the best of three
// runs. Then the user's own steps, each timed from the user's command:
// File > Open (from OK in its dialog) to the list shown whole (goal: two
// seconds), the first save after opening and a later one (from Add/Set to
// the file written; goal: a second each), and File > New from the long list
// to the new one shown (goal: a second). The machine's
// load average is printed beside the figures: Wine's timers and painting
// slow down on a busy machine.
//
//   bench_address_book_window_win [--once]
// --once opens a small book once, so the program keeps working.
#include <windows.h>

#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "base/files.h"
#include "link/address_book.h"
#include "link/address_book_file.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/password_seal.h"
#include "objwin/table_pane.h"
#include "uik/app.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "widgets/table.h"

#include "address_book_entries.h"

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <string.h>
#include <string>

namespace {

unsigned int const PATH[] = {0, ADDRESS_BOOK_ID, 0xFFFFFFFFu};
unsigned int const BIG = 100000;
unsigned int const ONCE_ENTRIES = 2000;
double const GOAL_OPEN_SECONDS = 1.0;
double const GOAL_SHOWN_SECONDS = 2.0;
double const GOAL_SAVE_SECONDS = 1.0;
double const GOAL_LEAVE_SECONDS = 1.0;
unsigned int const RUNS = 3;
// Past this the list is taken as never filling.
double const GIVE_UP_SECONDS = 300.0;

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

vector<kx::message> sealedEntries(unsigned int n) {
    vector<kx::message> all = longBookEntries(n);
    for (kx::message& e : all)
        sealEntryPassword(e);
    return all;
}

// Notes when the reply came: the book may go on with the list's first
// pages in the same turn, before the loop looks again.
class ReplyFlag : public EventListener {
public:
    void onEvent(IBase*) override {
        arrived = true;
        at = Clock::now();
    }
    bool arrived = false;
    Clock::time_point at;
};

// Works off the window messages until done says so or time runs out.
template <class Done> bool pumpUntil(Done done, double seconds) {
    Clock::time_point start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > seconds)
            return false;
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// The first figure of the load average, read through Wine's view of the
// host's files; negative where there is none.
double loadAverage() {
    FILE* f = fopen("Z:\\proc\\loadavg", "r");
    double load = -1;
    if (f) {
        if (fscanf(f, "%lf", &load) != 1)
            load = -1;
        fclose(f);
    }
    return load;
}

// Writes a book of n sealed entries to the file and shows a connect window
// over fresh local handlers, as a run starts.
Reference<IWindow> showConnectWindow(string const& file, unsigned int n) {
    unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
    writeFileSafely(file, bookBytes(sealedEntries(n), string(), nonce));
    createLocalHandlers();
    Reference<IWindow> window(createConnectWindow());
    setMainWindow(window);
    window->setBounds(nullptr, Rect(Point(20, 20), Point(900, 700)), 0);
    window->setVisible(true);
    pumpUntil([] { return false; }, 0.5);
    return window;
}

// Nothing of a run is kept: no settings file, and the window goes before
// its handlers.
void closeConnectWindow(Reference<IWindow>& window) {
    releaseSettingsManager();
    setMainWindow(nullptr);
    window->destroy();
    window = nullptr;
    pumpUntil([] { return false; }, 0.2);
    releaseLocalHandlers();
    releaseLooper();
}

struct Figures {
    double open;
    double shown;
    unsigned int rows;
};

Figures measure(unsigned int n) {
    string file = makeTempFileName();
    Reference<IWindow> window(showConnectWindow(file, n));
    IConnectWindow* connect = static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID));
    Table* table = asTable(connect->getList(ListManaged)->getTable());
    // As in a new run: the key of the sealed passwords is opened once.
    forgetSealingKeys();
    Reference<ReplyFlag> reply(new ReplyFlag);
    kx::message open;
    open.setString(book::ADDRESS, file);
    Figures figures = {0, 0, 0};
    Clock::time_point start = Clock::now();
    getGlobalHandler()->request(book::CMD_OPEN, PATH, open, reply, 0);
    pumpUntil([&] { return reply->arrived; }, GIVE_UP_SECONDS);
    figures.open = std::chrono::duration<double>(reply->at - start).count();
    pumpUntil([&] { return table->getRowCount() == n; }, GIVE_UP_SECONDS);
    figures.shown = secondsSince(start);
    figures.rows = table->getRowCount();
    printf("run: opened in %.0f ms, %u rows shown in %.0f ms\n", figures.open * 1000, figures.rows,
           figures.shown * 1000);
    closeConnectWindow(window);
    DeleteFileA(file.c_str());
    return figures;
}

// --- the user's own steps: File > Open, a change saved, File > New ---

// Answers the file dialog of that title with the name once it shows, and
// notes when it pressed OK: the user's wait starts there.
struct DialogAnswer {
    std::string title;
    std::string name;
    bool answered = false;
    Clock::time_point at;
};
DialogAnswer g_answer;
// How long the dialogs of a run took to end after OK.
double g_dialogShare = 0;

BOOL CALLBACK answerWindow(HWND w, LPARAM) {
    char title[256] = "", className[64] = "";
    GetWindowTextA(w, title, sizeof title);
    GetClassNameA(w, className, sizeof className);
    if (g_answer.answered || !IsWindowVisible(w) || g_answer.title != title ||
        std::string(className) != "#32770")
        return TRUE;
    HWND nameBox = GetDlgItem(w, 0x47c);
    if (!nameBox)
        nameBox = GetDlgItem(w, 0x480);
    if (!nameBox)
        return TRUE;
    SetWindowTextA(nameBox, g_answer.name.c_str());
    g_answer.answered = true;
    g_answer.at = Clock::now();
    PostMessageA(w, WM_COMMAND, IDOK, 0);
    return TRUE;
}

void CALLBACK answerDialog(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), answerWindow, 0);
}

// Chooses the menu item as the user does and answers its dialog; the time
// OK was pressed.
Clock::time_point chooseFromMenu(IWindow* window, unsigned int item, char const* dialog,
                                 std::string const& name) {
    g_answer = DialogAnswer();
    g_answer.title = dialog;
    g_answer.name = name;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, answerDialog);
    SendMessageA(window->getHandle(), WM_COMMAND, item, 0);
    KillTimer(nullptr, timer);
    // Wine's own dialog takes a while to end after OK, whatever the list:
    // its share is told apart.
    g_dialogShare += g_answer.answered ? secondsSince(g_answer.at) : 0;
    return g_answer.answered ? g_answer.at : Clock::now();
}

struct UserFigures {
    double openShown;
    double firstSave;
    double laterSave;
    double newShown;
};

// A change by Add/Set, until the book has written it.
double saveOneChange(IConnectWindow* connect, char const* address) {
    ConnectForm form;
    form.address = address;
    form.login = "admin";
    connect->writeForm(form);
    unsigned int writes = safeWriteCount();
    Clock::time_point start = Clock::now();
    connect->getButtons()->click(ButtonAddSet);
    pumpUntil([&] { return safeWriteCount() > writes; }, GIVE_UP_SECONDS);
    return secondsSince(start);
}

UserFigures measureUserSteps(unsigned int n) {
    string file = makeTempFileName() + ".cdb";
    string fresh = makeTempFileName() + ".cdb";
    Reference<IWindow> window(showConnectWindow(file, n));
    IConnectWindow* connect = static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID));
    Table* table = asTable(connect->getList(ListManaged)->getTable());
    forgetSealingKeys();
    UserFigures figures = {0, 0, 0, 0};
    g_dialogShare = 0;
    Clock::time_point ok = chooseFromMenu(window, MenuOpen, "Open Addresses List", file.c_str());
    pumpUntil([&] { return table->getRowCount() == n; }, GIVE_UP_SECONDS);
    figures.openShown = secondsSince(ok);
    figures.firstSave = saveOneChange(connect, "10.250.0.1");
    figures.laterSave = saveOneChange(connect, "10.250.0.2");
    ok = chooseFromMenu(window, MenuNew, "New Addresses List", fresh.c_str());
    pumpUntil([&] { return table->getRowCount() == 0; }, GIVE_UP_SECONDS);
    figures.newShown = secondsSince(ok);
    printf("user run: File > Open to %u rows shown %.0f ms, first save %.0f ms, later save %.0f "
           "ms, File > New to an empty list %.0f ms; the two dialogs took %.0f ms of it to end "
           "after OK\n",
           n, figures.openShown * 1000, figures.firstSave * 1000, figures.laterSave * 1000,
           figures.newShown * 1000, g_dialogShare * 1000);
    closeConnectWindow(window);
    DeleteFileA(file.c_str());
    DeleteFileA(fresh.c_str());
    return figures;
}

void summary(char const* what, double seconds, double goal, double load) {
    bool met = seconds <= goal;
    printf("SUMMARY\taddress book in the connect window, %s, %u entries (Wine, load %.1f)\t"
           "%.0f ms\t\t\t<= %.0f ms\t%s\n",
           what, BIG, load, seconds * 1000, goal * 1000, met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    bool once = argc > 1 && !strcmp(argv[1], "--once");
    unsigned int n = once ? ONCE_ENTRIES : BIG;
    double loadBefore = loadAverage();
    // The best of the runs, as the address-book benchmark takes them: the
    // first also loads the platform's protection libraries.
    Figures f = measure(n);
    for (unsigned int run = 1; !once && run < RUNS; ++run) {
        Figures again = measure(n);
        f.open = std::min(f.open, again.open);
        f.shown = again.rows == n ? std::min(f.shown, again.shown) : f.shown;
    }
    // The user's steps, best of the runs as well.
    UserFigures u = measureUserSteps(n);
    for (unsigned int run = 1; !once && run < RUNS; ++run) {
        UserFigures again = measureUserSteps(n);
        u.openShown = std::min(u.openShown, again.openShown);
        u.firstSave = std::min(u.firstSave, again.firstSave);
        u.laterSave = std::min(u.laterSave, again.laterSave);
        u.newShown = std::min(u.newShown, again.newShown);
    }
    double load = loadAverage();
    printf("address book of %u entries in the connect window: opened in %.0f ms, %u rows shown "
           "in %.0f ms (load average %.1f before, %.1f after)\n",
           n, f.open * 1000, f.rows, f.shown * 1000, loadBefore, load);
    if (once)
        return f.rows == n ? 0 : 1;
    summary("open", f.open, GOAL_OPEN_SECONDS, load);
    summary("shown whole and counted", f.rows == n ? f.shown : 1e9, GOAL_SHOWN_SECONDS, load);
    summary("File > Open to the list shown whole", u.openShown, GOAL_SHOWN_SECONDS, load);
    summary("first save after opening", u.firstSave, GOAL_SAVE_SECONDS, load);
    summary("a later save", u.laterSave, GOAL_SAVE_SECONDS, load);
    summary("File > New from it to the new list shown", u.newShown, GOAL_LEAVE_SECONDS, load);
    return 0;
}
