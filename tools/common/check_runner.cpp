// The shared run of the end-to-end check programs: one connection, one
// login, one case, a watchdog, and the outcome line with the exit code the
// e2e scripts read.
#include <winsock2.h>
#include <windows.h>

#include "common/check_runner.h"

#include "app/startup.h"
#include "base/stream.h"
#include "link/login_event.h"
#include "data/login_info.h"
#include "link/connection.h"
#include "uik/app.h"
#include "uik/timer.h"

#include <string.h>

namespace {

// Set once by runChecks before anything else runs; every helper here dereferences it without a
// null check, so runChecks must be the entry point.
CheckProgram const* g_program = nullptr;
LoginOptions g_login;
char const* g_case = "";
// Lets finishCheck act only once, since the watchdog, a refused login and the closed-connection
// timer can each call it.
bool g_finished = false;

// A linear search by exact name that returns the first match when names repeat, and null when none
// matches.
CheckCase const* findCase(char const* name) {
    for (unsigned int i = 0; i < g_program->caseCount; ++i)
        if (!strcmp(g_program->cases[i].name, name))
            return &g_program->cases[i];
    return nullptr;
}

// A refused login ends the run with code 1. Otherwise a program without a case table gets its own
// start, and a program with one gets the case named by --case, which parse has already checked
// exists.
void onLogin(IBase* event) {
    if (!asLoginEvent(event)->ok()) {
        finishCheck(1, "failed: login refused");
        return;
    }
    logStream << "login ok" << endl;
    if (!g_program->cases) {
        g_program->start();
        return;
    }
    if (CheckCase const* c = findCase(g_case))
        c->start();
}

void onConnectionState(IBase* event) {
    ConnectionEvent* state = asConnectionEvent(event);
    if (state->getState() == CONNECTION_UP) {
        // Queues the login on a zero-delay timer rather than calling it from inside the
        // connection's listener.
        addTimer(0, new Call([](IBase*) {
                     getLogin()->login(g_login.user, g_login.password, new Call(onLogin));
                 }),
                 nullptr, false);
        return;
    }
    // Any state other than CONNECTION_UP counts as the connection going down. A program's onClosed
    // then takes over completely, so if it never calls finishCheck, only the watchdog ends the
    // run.
    if (g_program->onClosed) {
        g_program->onClosed(state->getText());
        return;
    }
    logStream << "connection closed: " << state->getText() << endl;
    // The models heard of it first; give their listeners a turn to finish.
    addTimer(0, new Call([](IBase*) { finishCheck(1, "failed: the case did not end"); }), nullptr,
             false);
}

// Each argument is tried in turn: first --case (only with a case table), then the program's own
// options, then the login options. An argument none of them takes fails the parse. For example,
// "--case x HOST USER PASSWORD" sets g_case to "x" and fills all three positionals.
bool parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (g_program->cases && !strcmp(argv[i], "--case") && i + 1 < argc)
            g_case = argv[++i];
        else if (g_program->takeOption && g_program->takeOption(argc, argv, i))
            continue;
        else if (!g_login.take(argc, argv, i))
            return false;
    }
    // With a case table, a name that matches a case is required, so leaving out --case fails
    // unless a case is named "".
    if (g_program->cases && !findCase(g_case))
        return false;
    if (g_program->optionsComplete && !g_program->optionsComplete())
        return false;
    return g_login.complete();
}

} // namespace

LoginOptions const& checkLogin() {
    return g_login;
}

char const* checkCase() {
    return g_case;
}

bool checkFinished() {
    return g_finished;
}

// Later calls are ignored. PostQuitMessage queues WM_QUIT carrying code as the exit code, after
// cleanUp has run.
void finishCheck(int code, string const& line) {
    if (g_finished)
        return;
    g_finished = true;
    logStream << line << endl;
    if (g_program->cleanUp)
        g_program->cleanUp();
    PostQuitMessage(code);
}

// The watchdog is armed before connecting, so a connection that never comes up still ends with
// code 1. Only a bad command line returns; the loop below has no exit of its own.
int runChecks(int argc, char** argv, CheckProgram const& program) {
    g_program = &program;
    if (!parse(argc, argv)) {
        logStream << program.usage << endl;
        return 1;
    }
    startProgramServices();
    if (program.beforeConnect)
        program.beforeConnect();
    addTimer(program.watchdogMs,
             new Call([](IBase*) { finishCheck(1, "failed: no outcome in time"); }), nullptr,
             false);
    Connection* connection = createConnection(false);
    connection->addListener(new Call(onConnectionState));
    connection->connect(g_login.host, g_login.port);
    for (;;)
        processNextMessage();
}
