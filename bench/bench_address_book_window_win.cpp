// A long address book in the connect window under Wine, timed as the user
// waits: a book of 100,000 entries (each with a sealed password, a note and
// one of a few groups; about 37 MB), each figure from the user's action to
// the list shown whole or the file written, the best of three runs:
//
// - start: from launching the program (a process of this benchmark that
//   starts as the program's entry does, with the book on its command line)
//   to the list shown whole (goal: 3 s); its own share from its entry is
//   printed beside, the rest being Wine starting a process;
// - File > Open: from OK in the dialog to the list shown whole (goal:
//   1.5 s); the same dialog, shown bare and answered the same way, is timed
//   from OK to its return in the same run and printed beside;
// - every save: Add/Set the first time and later, Save As from OK and Set
//   Master Password from OK, each to the file written (goal: 1 s each);
// - File > New from the long list: from OK to the new list shown (goal: 1 s);
// - unlock: a program started on the book under a master password, from
//   Return in the prompt's field to the list shown whole (goal: 3 s); then
//   Set Master Password with none, a save that seals every password, from
//   OK to the file written (goal: 1 s).
//
// Before those, the book's open alone, through its handler, to its reply
// (goal: 1 s) and to the list holding and counting every entry (goal: 2 s).
// The machine's load average is printed beside the figures: Wine's timers
// and painting slow down on a busy machine.
//
//   bench_address_book_window_win [--once] [--profile] [--only open|user|start]
// --once runs every step once on a small book, so the program keeps
// working. --profile runs each step once and adds, after each, where its
// main thread spent the time (see sampling_profile_win.h; read with
// bench/sampling_profile_report.py). --only takes the figures of one kind:
// the handler's open, the user's steps in one window, or the starts.
//   bench_address_book_window_win --start BOOK ENTRIES LAUNCHED RESULT [PASSWORD] [--profile]
// is the program's start of one run, spawned by the benchmark itself.
#include <windows.h>

#include <commdlg.h>

#include "app/connect_request.h"
#include "app/connect_settings.h"
#include "app/connect_window.h"
#include "app/data_folder.h"
#include "app/master_password_panels.h"
#include "app/program_steps.h"
#include "app/startup.h"
#include "base/files.h"
#include "link/address_book.h"
#include "link/address_book_file.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/password_seal.h"
#include "objwin/table_pane.h"
#include "uik/app.h"
#include "uik/keynav.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "widgets/table.h"

#include "address_book_entries.h"
#include "sampling_profile_win.h"

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

unsigned int const PATH[] = {0, ADDRESS_BOOK_ID, 0xFFFFFFFFu};
unsigned int const BIG = 100000;
unsigned int const ONCE_ENTRIES = 2000;
double const GOAL_OPEN_SECONDS = 1.0;
double const GOAL_SHOWN_SECONDS = 2.0;
double const GOAL_START_SECONDS = 3.0;
double const GOAL_FILE_OPEN_SECONDS = 1.5;
double const GOAL_SAVE_SECONDS = 1.0;
double const GOAL_LEAVE_SECONDS = 1.0;
double const GOAL_UNLOCK_SECONDS = 3.0;
unsigned int const RUNS = 3;
char const* const MASTER_PASSWORD = "master";
// Past this the list is taken as never filling.
double const GIVE_UP_SECONDS = 300.0;
// Never reached: a figure that was not measured.
double const NOT_MEASURED = 1e9;

typedef std::chrono::steady_clock Clock;

bool g_profile = false;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The performance counter: one clock for this process and the ones it
// starts.
long long counterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double counterSeconds(long long from, long long to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to - from) / static_cast<double>(frequency.QuadPart);
}

// A step's profile, when asked for: where the main thread was while it ran.
class StepProfile {
public:
    explicit StepProfile(char const* step) : m_step(step) {
        if (g_profile)
            m_profile.start();
    }
    ~StepProfile() {
        if (!g_profile)
            return;
        m_profile.stop();
        m_profile.print(m_step);
    }

private:
    char const* m_step;
    SamplingProfile m_profile;
};

vector<kx::message> sealedEntries(unsigned int n) {
    vector<kx::message> all = longBookEntries(n);
    for (kx::message& e : all)
        sealEntryPassword(e);
    return all;
}

// A book of n entries: without a password their passwords sealed, under
// one in plain text inside the encrypted file.
void writeBook(string const& file, unsigned int n, string const& password) {
    unsigned char nonce[BOOK_NONCE_LENGTH] = {7};
    vector<kx::message> entries = password.empty() ? sealedEntries(n) : longBookEntries(n);
    writeFileSafely(file, bookBytes(entries, password, nonce));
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

// Works off the window messages as the program's loop does (keyboard
// navigation included) until done says so or time runs out.
template <class Done> bool pumpUntil(Done done, double seconds) {
    Clock::time_point start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > seconds)
            return false;
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            continue;
        }
        processNextMessage();
    }
    return true;
}

void pumpFor(double seconds) {
    pumpUntil([] { return false; }, seconds);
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

IConnectWindow* connectOf(IWindow* window) {
    return static_cast<IConnectWindow*>(window->cast(IConnectWindow::ID));
}

Table* managedTable(IConnectWindow* connect) {
    return asTable(connect->getList(ListManaged)->getTable());
}

// Shows a connect window over fresh local handlers, as a run starts.
Reference<IWindow> showConnectWindow() {
    createLocalHandlers();
    Reference<IWindow> window(createConnectWindow());
    setMainWindow(window);
    IConnectWindow* connect = connectOf(window);
    setMessageHook(connect->getMessageHook());
    window->setBounds(nullptr, Rect(Point(20, 20), Point(900, 700)), 0);
    window->setVisible(true);
    pumpFor(0.5);
    return window;
}

// Nothing of a run is kept: no settings file, and the window goes before
// its handlers.
void closeConnectWindow(Reference<IWindow>& window) {
    releaseSettingsManager();
    clearMessageHook(connectOf(window)->getMessageHook());
    setMainWindow(nullptr);
    window->destroy();
    window = nullptr;
    pumpFor(0.2);
    releaseLocalHandlers();
    releaseLooper();
}

// --- the book's open through its handler ---

struct OpenFigures {
    double open;
    double shown;
    unsigned int rows;
};

OpenFigures measureOpen(unsigned int n) {
    string file = makeTempFileName();
    writeBook(file, n, string());
    Reference<IWindow> window(showConnectWindow());
    Table* table = managedTable(connectOf(window));
    // As in a new run: the key of the sealed passwords is opened once.
    forgetSealingKeys();
    Reference<ReplyFlag> reply(new ReplyFlag);
    kx::message open;
    open.setString(book::ADDRESS, file);
    OpenFigures figures = {0, 0, 0};
    {
        StepProfile profile("the open through the handler");
        Clock::time_point start = Clock::now();
        getGlobalHandler()->request(book::CMD_OPEN, PATH, open, reply, 0);
        pumpUntil([&] { return reply->arrived; }, GIVE_UP_SECONDS);
        figures.open = secondsBetween(start, reply->at);
        pumpUntil([&] { return table->getRowCount() == n; }, GIVE_UP_SECONDS);
        figures.shown = secondsSince(start);
    }
    figures.rows = table->getRowCount();
    printf("run: opened in %.0f ms, %u rows shown in %.0f ms\n", figures.open * 1000, figures.rows,
           figures.shown * 1000);
    closeConnectWindow(window);
    DeleteFileA(file.c_str());
    return figures;
}

// --- the file dialogs, through the window's menu and bare ---

// Answers the file dialog of that title with the name once it shows, and
// notes when it pressed OK: the user's wait starts there.
struct DialogAnswer {
    std::string title;
    std::string name;
    bool answered = false;
    Clock::time_point at;
    // The dialog's window, and when it went.
    HWND window = nullptr;
    bool ended = false;
    Clock::time_point endedAt;
};
DialogAnswer g_answer;

// Notes when the answered dialog's window goes: what follows is the
// program's.
LRESULT CALLBACK noteDialogEnd(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND && g_answer.window &&
        reinterpret_cast<HWND>(wParam) == g_answer.window && !g_answer.ended) {
        g_answer.ended = true;
        g_answer.endedAt = Clock::now();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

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
    g_answer.window = w;
    g_answer.at = Clock::now();
    PostMessageA(w, WM_COMMAND, IDOK, 0);
    return TRUE;
}

void CALLBACK answerDialog(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), answerWindow, 0);
}

void expectDialog(char const* title, std::string const& name) {
    g_answer = DialogAnswer();
    g_answer.title = title;
    g_answer.name = name;
}

// Chooses the menu item as the user does and answers its dialog; the time
// OK was pressed.
Clock::time_point chooseFromMenu(IWindow* window, unsigned int item, char const* dialog,
                                 std::string const& name) {
    expectDialog(dialog, name);
    UINT_PTR timer = SetTimer(nullptr, 0, 50, answerDialog);
    HHOOK hook = SetWindowsHookExA(WH_CBT, noteDialogEnd, nullptr, GetCurrentThreadId());
    SendMessageA(window->getHandle(), WM_COMMAND, item, 0);
    UnhookWindowsHookEx(hook);
    KillTimer(nullptr, timer);
    return g_answer.answered ? g_answer.at : Clock::now();
}

// From the dialog's end to now: the program's share of a wait from OK.
double sinceDialogEnded() {
    return g_answer.ended ? secondsSince(g_answer.endedAt) : NOT_MEASURED;
}

// The same dialog the menu item shows, on its own and answered the same
// way: from OK to its return.
double bareDialog(HWND owner, bool save, char const* title, std::string const& name) {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    char chosen[MAX_PATH] = "";
    OPENFILENAMEA dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = "Tolvex Addresses\0*.CDB\0All Files\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen;
    dialog.nMaxFile = sizeof chosen;
    dialog.lpstrInitialDir = folder;
    dialog.lpstrTitle = title;
    dialog.Flags = save ? 0x802 : 0x1804;
    dialog.lpstrDefExt = "CDB";
    expectDialog(title, name);
    UINT_PTR timer = SetTimer(nullptr, 0, 50, answerDialog);
    if (save)
        GetSaveFileNameA(&dialog);
    else
        GetOpenFileNameA(&dialog);
    KillTimer(nullptr, timer);
    return g_answer.answered ? secondsSince(g_answer.at) : NOT_MEASURED;
}

// --- the user's steps in one window ---

// A name in the temporary folder that no file has.
string unusedListName() {
    string made = makeTempFileName();
    DeleteFileA(made.c_str());
    return made + ".cdb";
}

struct UserFigures {
    double openShown;
    // The part of it after the dialog had gone.
    double openOwn;
    double bareOpenDialog;
    double firstSave;
    double laterSave;
    double saveAs;
    double saveAsShown;
    double bareSaveDialog;
    double masterPasswordSave;
    double newShown;
};

// Pumps until the book has written a file since writes; the time since
// start.
double untilWritten(unsigned int writes, Clock::time_point start) {
    pumpUntil([&] { return safeWriteCount() > writes; }, GIVE_UP_SECONDS);
    return safeWriteCount() > writes ? secondsSince(start) : NOT_MEASURED;
}

// A change by Add/Set, until the book has written it.
double saveOneChange(IConnectWindow* connect, char const* address) {
    ConnectForm form;
    form.address = address;
    form.login = "admin";
    connect->writeForm(form);
    unsigned int writes = safeWriteCount();
    StepProfile profile("Add/Set to the file written");
    Clock::time_point start = Clock::now();
    connect->getButtons()->click(ButtonAddSet);
    return untilWritten(writes, start);
}

// Set Master Password with the password (none: the book is written in the
// clear, each of its passwords sealed now). From OK to the file written.
double setMasterPassword(IConnectWindow* connect, string const& password, char const* step) {
    IPasswordPanel* panel = connect->getPasswordPanel(true);
    panel->setTexts(password, password);
    unsigned int writes = safeWriteCount();
    StepProfile profile(step);
    Clock::time_point ok = Clock::now();
    panel->press(0);
    return untilWritten(writes, ok);
}

UserFigures measureUserSteps(unsigned int n) {
    string file = unusedListName();
    string copy = unusedListName();
    string fresh = unusedListName();
    // The bare Save dialog's, as the Save As's was: no question to replace.
    string unused = unusedListName();
    writeBook(file, n, string());
    Reference<IWindow> window(showConnectWindow());
    IConnectWindow* connect = connectOf(window);
    Table* table = managedTable(connect);
    forgetSealingKeys();
    UserFigures f = {};
    {
        StepProfile profile("File > Open to the list shown whole");
        Clock::time_point ok =
            chooseFromMenu(window, MenuOpen, "Open Addresses List", file.c_str());
        pumpUntil([&] { return table->getRowCount() == n; }, GIVE_UP_SECONDS);
        f.openShown = secondsSince(ok);
        f.openOwn = sinceDialogEnded();
    }
    f.bareOpenDialog = bareDialog(window->getHandle(), false, "Open Addresses List", file.c_str());
    f.firstSave = saveOneChange(connect, "10.250.0.1");
    f.laterSave = saveOneChange(connect, "10.250.0.2");
    unsigned int rows = table->getRowCount();
    {
        unsigned int writes = safeWriteCount();
        StepProfile profile("Save As to the file written");
        Clock::time_point ok =
            chooseFromMenu(window, MenuSaveAs, "Save Addresses As", copy.c_str());
        f.saveAs = untilWritten(writes, ok);
        // The window goes on in the copy: its list, read again, whole.
        pumpUntil([&] { return table->getRowCount() == 0; }, 2);
        pumpUntil([&] { return table->getRowCount() == rows; }, GIVE_UP_SECONDS);
        f.saveAsShown = secondsSince(ok);
    }
    f.bareSaveDialog = bareDialog(window->getHandle(), true, "Save Addresses As", unused.c_str());
    f.masterPasswordSave =
        setMasterPassword(connect, MASTER_PASSWORD, "Set Master Password to the file written");
    {
        StepProfile profile("File > New to the new list shown");
        Clock::time_point ok = chooseFromMenu(window, MenuNew, "New Addresses List", fresh.c_str());
        pumpUntil([&] { return table->getRowCount() == 0; }, GIVE_UP_SECONDS);
        f.newShown = secondsSince(ok);
    }
    printf("user run: File > Open to %u rows shown %.0f ms from OK, %.0f ms after its dialog "
           "went (the bare Open dialog %.0f ms from OK to its return); saves: first %.0f ms, "
           "later %.0f ms, Save As %.0f ms (%.0f ms to the list shown again; the bare Save "
           "dialog %.0f ms), Set Master Password %.0f ms; File > New to an empty list %.0f ms\n",
           n, f.openShown * 1000, f.openOwn * 1000, f.bareOpenDialog * 1000, f.firstSave * 1000,
           f.laterSave * 1000, f.saveAs * 1000, f.saveAsShown * 1000, f.bareSaveDialog * 1000,
           f.masterPasswordSave * 1000, f.newShown * 1000);
    closeConnectWindow(window);
    for (string const& name : {file, copy, fresh, unused})
        DeleteFileA(name.c_str());
    return f;
}

double UserFigures::*const ALL_USER_FIGURES[] = {
    &UserFigures::openShown,   &UserFigures::openOwn,        &UserFigures::bareOpenDialog,
    &UserFigures::firstSave,   &UserFigures::laterSave,      &UserFigures::saveAs,
    &UserFigures::saveAsShown, &UserFigures::bareSaveDialog, &UserFigures::masterPasswordSave,
    &UserFigures::newShown};

UserFigures unmeasuredUserFigures() {
    UserFigures none;
    for (double UserFigures::*figure : ALL_USER_FIGURES)
        none.*figure = NOT_MEASURED;
    return none;
}

void keepBest(UserFigures& best, UserFigures const& run) {
    for (double UserFigures::*figure : ALL_USER_FIGURES)
        best.*figure = std::min(best.*figure, run.*figure);
}

// --- the program's start, in a process of its own ---

struct StartFigures {
    // From the launch to the list shown whole (or to the prompt).
    double shown;
    // The part of it from the process's entry.
    double own;
    // From Return at the prompt to the list shown whole; 0 without one.
    double unlock;
    // Then from OK in Set Master Password with no password to the file
    // written, its passwords sealed; 0 without a prompt.
    double removal;
};

// The figures of a run that gave none.
StartFigures const NO_START_FIGURES = {NOT_MEASURED, NOT_MEASURED, NOT_MEASURED, NOT_MEASURED};

// The start of one run, as the program's entry starts: the book given on
// the command line, no connection by itself. Writes its figures to result
// and ends at once (nothing is saved).
int startRun(int argc, char** argv) {
    long long entered = counterNow();
    string file = argv[2];
    unsigned int n = static_cast<unsigned int>(atoi(argv[3]));
    long long launched = _atoi64(argv[4]);
    char const* result = argv[5];
    string password = argc > 6 && strcmp(argv[6], "--profile") ? argv[6] : "";
    g_profile = !strcmp(argv[argc - 1], "--profile");
    StartFigures f = {NOT_MEASURED, NOT_MEASURED, 0, 0};
    {
        StepProfile profile(password.empty() ? "start to the list shown whole"
                                             : "start to the prompt shown");
        startProgramServices();
        installWindowServices();
        kx::message request;
        request.setString(req::REQ_OPEN_FILE, file);
        request.setBool(req::REQ_NO_AUTOCONNECT, true);
        if (!startConnectWindow(request))
            return 1;
        IConnectWindow* connect = connectOf(getMainWindow());
        Table* table = managedTable(connect);
        IPasswordPanel* prompt = connect->getPasswordPanel(false);
        if (password.empty())
            pumpUntil([&] { return table->getRowCount() == n; }, GIVE_UP_SECONDS);
        else
            pumpUntil([&] { return prompt->getWindow()->isVisible(); }, GIVE_UP_SECONDS);
        long long now = counterNow();
        f.shown = counterSeconds(launched, now);
        f.own = counterSeconds(entered, now);
    }
    if (!password.empty()) {
        IConnectWindow* connect = connectOf(getMainWindow());
        Table* table = managedTable(connect);
        IPasswordPanel* prompt = connect->getPasswordPanel(false);
        prompt->setTexts(password, string());
        pumpFor(0.3);
        HWND typing = GetFocus();
        StepProfile profile("Return at the prompt to the list shown whole");
        Clock::time_point start = Clock::now();
        PostMessageA(typing, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageA(typing, WM_KEYUP, VK_RETURN, 0xC0000001u);
        if (pumpUntil([&] { return table->getRowCount() == n; }, GIVE_UP_SECONDS))
            f.unlock = secondsSince(start);
        else
            f.unlock = NOT_MEASURED;
    }
    if (!password.empty())
        f.removal = setMasterPassword(connectOf(getMainWindow()), string(),
                                      "Set Master Password to none to the file written");
    FILE* out = fopen(result, "w");
    if (out) {
        fprintf(out, "%f %f %f %f\n", f.shown, f.own, f.unlock, f.removal);
        fclose(out);
    }
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

// Launches a start run of this program and waits for its figures.
StartFigures launchStart(string const& file, unsigned int n, string const& password) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    string result = makeTempFileName();
    char launched[32];
    snprintf(launched, sizeof launched, "%lld", counterNow());
    std::string line = std::string("\"") + self + "\" --start \"" + file.c_str() + "\" " +
                       std::to_string(n) + " " + launched + " \"" + result.c_str() + "\"";
    if (!password.empty())
        line += std::string(" ") + password.c_str();
    if (g_profile)
        line += " --profile";
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    StartFigures f = NO_START_FIGURES;
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        printf("could not start a run of the program\n");
        return f;
    }
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(GIVE_UP_SECONDS * 1000)) ==
        WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    FILE* in = fopen(result.c_str(), "r");
    if (in) {
        if (fscanf(in, "%lf %lf %lf %lf", &f.shown, &f.own, &f.unlock, &f.removal) != 4)
            f = NO_START_FIGURES;
        fclose(in);
    }
    DeleteFileA(result.c_str());
    return f;
}

struct StartRuns {
    StartFigures plain;
    StartFigures locked;
};

// The locked book of each run is a fresh copy: a run leaves it in the
// clear.
StartRuns measureStarts(unsigned int n, unsigned int runs) {
    string plain = unusedListName();
    string pristine = unusedListName();
    string locked = unusedListName();
    writeBook(plain, n, string());
    writeBook(pristine, n, MASTER_PASSWORD);
    StartRuns best = {NO_START_FIGURES, NO_START_FIGURES};
    for (unsigned int run = 0; run < runs; ++run) {
        StartFigures p = launchStart(plain, n, string());
        CopyFileA(pristine.c_str(), locked.c_str(), FALSE);
        StartFigures l = launchStart(locked, n, MASTER_PASSWORD);
        printf("start run: list of %u shown whole %.0f ms after the launch (%.0f ms of it from "
               "the program's entry); under a master password the prompt after %.0f ms, Return "
               "to the list shown whole %.0f ms, no master password then to the file written "
               "%.0f ms\n",
               n, p.shown * 1000, p.own * 1000, l.shown * 1000, l.unlock * 1000, l.removal * 1000);
        if (p.shown < best.plain.shown)
            best.plain = p;
        best.locked.unlock = std::min(best.locked.unlock, l.unlock);
        best.locked.removal = std::min(best.locked.removal, l.removal);
    }
    for (string const& name : {plain, pristine, locked})
        DeleteFileA(name.c_str());
    return best;
}

void summary(char const* what, double seconds, double goal, double load,
             std::string const& reference = std::string()) {
    if (seconds >= NOT_MEASURED)
        return;
    bool met = seconds <= goal;
    printf("SUMMARY\taddress book in the connect window, %s, %u entries (Wine, load %.1f)\t"
           "%.0f ms\t%s\t\t<= %.0f ms\t%s\n",
           what, BIG, load, seconds * 1000, reference.c_str(), goal * 1000, met ? "met" : "missed");
}

// A step through a file dialog: the wait from OK, the whole of it held to
// the goal, with the same dialog's own time from OK to its return, shown
// bare in the same run, printed beside (so a slow display can be told from
// the program's own work).
void dialogSummary(char const* what, double seconds, double bare, double goal, double load) {
    if (bare >= NOT_MEASURED)
        return;
    char reference[64];
    snprintf(reference, sizeof reference, "bare dialog %.0f ms", bare * 1000);
    summary(what, seconds, goal, load, reference);
}

} // namespace

int main(int argc, char** argv) {
    // Each line as it comes: a run that hangs shows how far it got.
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc > 5 && !strcmp(argv[1], "--start"))
        return startRun(argc, argv);
    bool once = false;
    // The figures of one kind only (open, user or start), when asked.
    char const* only = "";
    for (int i = 1; i < argc; ++i) {
        once = once || !strcmp(argv[i], "--once");
        g_profile = g_profile || !strcmp(argv[i], "--profile");
        if (!strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
    }
    auto measuring = [&](char const* kind) { return !*only || !strcmp(only, kind); };
    unsigned int n = once ? ONCE_ENTRIES : BIG;
    // A profile is taken of one run of each step.
    unsigned int runs = once || g_profile ? 1 : RUNS;
    // Neighbour discovery of the started runs keeps to the loopback
    // interface, as every test's does.
    SetEnvironmentVariableA("TOLVEX_DISCOVERY_LOOPBACK", "1");
    installKeyNavigation();
    double loadBefore = loadAverage();
    // The best of the runs, as the address-book benchmark takes them: the
    // first also loads the platform's protection libraries.
    OpenFigures o = {NOT_MEASURED, NOT_MEASURED, n};
    for (unsigned int run = 0; measuring("open") && run < runs; ++run) {
        OpenFigures again = measureOpen(n);
        o.open = std::min(o.open, again.open);
        o.shown = again.rows == n ? std::min(o.shown, again.shown) : o.shown;
        o.rows = run ? o.rows : again.rows;
    }
    UserFigures u = unmeasuredUserFigures();
    for (unsigned int run = 0; measuring("user") && run < runs; ++run)
        keepBest(u, measureUserSteps(n));
    StartRuns s = {NO_START_FIGURES, NO_START_FIGURES};
    if (measuring("start"))
        s = measureStarts(n, runs);
    double load = loadAverage();
    printf("address book of %u entries in the connect window: opened in %.0f ms, %u rows shown "
           "in %.0f ms; started and shown whole in %.0f ms, unlocked in %.0f ms (load average "
           "%.1f before, %.1f after)\n",
           n, o.open * 1000, o.rows, o.shown * 1000, s.plain.shown * 1000, s.locked.unlock * 1000,
           loadBefore, load);
    if (once) {
        // Each kind asked for kept working.
        bool opened = !measuring("open") || o.rows == n;
        bool used = !measuring("user") || u.openShown < NOT_MEASURED;
        bool started =
            !measuring("start") || (s.plain.shown < NOT_MEASURED && s.locked.unlock < NOT_MEASURED);
        return opened && used && started ? 0 : 1;
    }
    summary("open", o.open, GOAL_OPEN_SECONDS, load);
    summary("shown whole and counted", o.rows == n ? o.shown : NOT_MEASURED, GOAL_SHOWN_SECONDS,
            load);
    char own[64];
    snprintf(own, sizeof own, "%.0f ms from the entry", s.plain.own * 1000);
    summary("start to the list shown whole", s.plain.shown, GOAL_START_SECONDS, load, own);
    dialogSummary("File > Open (from OK) to the list shown whole", u.openShown, u.bareOpenDialog,
                  GOAL_FILE_OPEN_SECONDS, load);
    summary("Add/Set, the first save after opening", u.firstSave, GOAL_SAVE_SECONDS, load);
    summary("Add/Set, a later save", u.laterSave, GOAL_SAVE_SECONDS, load);
    dialogSummary("Save As (from OK) to the file written", u.saveAs, u.bareSaveDialog,
                  GOAL_SAVE_SECONDS, load);
    summary("Set Master Password (from OK) to the file written", u.masterPasswordSave,
            GOAL_SAVE_SECONDS, load);
    dialogSummary("File > New (from OK) from it to the new list shown", u.newShown,
                  u.bareSaveDialog, GOAL_LEAVE_SECONDS, load);
    summary("Return at the master-password prompt to the list shown whole", s.locked.unlock,
            GOAL_UNLOCK_SECONDS, load);
    summary("Set Master Password to none (from OK) to the file written", s.locked.removal,
            GOAL_SAVE_SECONDS, load);
    return 0;
}
