// faultcheck: a Windows program that logs in to a device, so that the crash
// report has a link to go to, and then faults on purpose inside one kind of
// window message handling, for the end-to-end tests of the crash reporter:
// a fault there must end the process with the report, however the window
// system calls the handler, never leave a handler half done.
//
//   faultcheck --case destroy_handling|timer_callback|window_message|window_resize|
//                     stack_overflow [--port N] HOST USER PASSWORD
//
// The process ends with the fault's code when the reporter catches it; a
// fault that the handling swallowed ends the case with code 1 and a line
// that says so.
#include <winsock2.h>
#include <windows.h>

#include "base/stream.h"
#include "uik/timer.h"
#include "uik/window.h"

#include "common/check_runner.h"

namespace {

unsigned int const WATCHDOG_MS = 60000;
// How long a swallowed fault has to show that it was not swallowed.
unsigned int const SWALLOWED_AFTER_MS = 5000;
unsigned int const FAULT_MESSAGE = WM_APP + 5;

// Null, but the compiler cannot know it: a write through it is a real
// fault, never turned into a trap that would end faultHere early.
int* volatile g_nowhere = nullptr;

// Kept out of line, so that the report's backtrace names it and the
// handler it faulted in (the end-to-end cases look for both).
[[gnu::noinline]] void faultHere(char const* where) {
    logStream << "faulting in " << where << endl;
    *g_nowhere = 1;
    logStream << "the handling went on after the fault in " << where << endl;
}

// Calls itself until the stack runs out; the limit only keeps the compiler
// from calling it endless.
[[gnu::noinline]] int recurse(int depth) {
    char volatile block[512];
    block[0] = static_cast<char>(depth);
    return depth < 100000000 ? recurse(depth + 1) + block[0] : 0;
}

// The handling a case faults in.
enum Armed { NOTHING, DESTROY, MESSAGE, RESIZE, OVERFLOW };

// A top-level window that faults in the handling its case armed.
class FaultyWindow : public IWindow {
public:
    Armed armed = NOTHING;

    void realize(IWindow* parent) override {
        createCanvas(parent, WS_OVERLAPPEDWINDOW, 0, false, nullptr);
    }

    void destroyed() override {
        if (armed == DESTROY)
            faultHere("destroy handling");
    }

    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override {
        if (msg == FAULT_MESSAGE && armed == MESSAGE)
            faultHere("a window message");
        if (msg == WM_SIZE && armed == RESIZE)
            faultHere("a resize the window system sent");
        if (msg == FAULT_MESSAGE && armed == OVERFLOW) {
            logStream << "overflowing the stack in a window message" << endl;
            int calls = recurse(0);
            logStream << "the handling went on after " << calls << " calls" << endl;
        }
        return IWindow::onMsg(msg, wParam, lParam, result);
    }
};

Reference<FaultyWindow> g_window;

FaultyWindow* makeWindow(Armed armed) {
    g_window = new FaultyWindow();
    g_window->setBounds(nullptr, Rect(40, 40, 240, 200), 0);
    g_window->create(nullptr);
    g_window->armed = armed;
    return g_window;
}

void swallowed(IBase*) {
    finishCheck(1, "failed: the fault was swallowed");
}

void destroyHandling() {
    makeWindow(DESTROY)->destroy();
    swallowed(nullptr);
}

void onFaultTimer(IBase*) {
    faultHere("a timer callback");
}

void timerCallback() {
    addTimer(10, new Call(onFaultTimer), nullptr, false);
    addTimer(SWALLOWED_AFTER_MS, new Call(swallowed), nullptr, false);
}

// The window gets the fault's message from the loop.
void postedMessage(Armed armed) {
    makeWindow(armed)->postMessage(FAULT_MESSAGE, 0, 0);
    addTimer(SWALLOWED_AFTER_MS, new Call(swallowed), nullptr, false);
}

void windowMessage() {
    postedMessage(MESSAGE);
}

void stackOverflow() {
    postedMessage(OVERFLOW);
}

// The window system sends the resize while it moves the window.
void windowResize() {
    makeWindow(RESIZE)->setBounds(nullptr, Rect(40, 40, 300, 260), 0);
    swallowed(nullptr);
}

void cleanUp() {
    if (g_window) {
        g_window->armed = NOTHING;
        g_window->destroy();
    }
    g_window = nullptr;
}

CheckCase const CASES[] = {
    {"destroy_handling", destroyHandling}, {"timer_callback", timerCallback},
    {"window_message", windowMessage},     {"window_resize", windowResize},
    {"stack_overflow", stackOverflow},
};

} // namespace

int main(int argc, char** argv) {
    CheckProgram program = {};
    program.usage = "usage: faultcheck --case destroy_handling|timer_callback|window_message|"
                    "window_resize|stack_overflow [--port N] HOST USER PASSWORD";
    program.cases = CASES;
    program.caseCount = sizeof CASES / sizeof CASES[0];
    program.watchdogMs = WATCHDOG_MS;
    program.cleanUp = cleanUp;
    return runChecks(argc, argv, program);
}
