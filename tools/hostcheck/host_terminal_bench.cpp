// The terminal's echo latency: characters posted one at a time to a terminal
// window against the simulated device's echo on loopback, each timed from
// the post to the end of the paint that shows its echo; beside it the same
// count of 1-byte round trips over a bare Winsock connection to an echo
// thread of this process. Prints SUMMARY lines for tools/bench.sh.
#include <winsock2.h>
#include <windows.h>

#include "host_terminal_bench.h"

#include "app/terminal_window.h"
#include "base/stream.h"
#include "common/check_runner.h"
#include "uik/window.h"

#include <stdio.h>

#include <algorithm>
#include <vector>

namespace {

// The count of characters timed in the terminal and of round trips in the bare echo, so both
// sample sets have the same size when neither run stops early.
int const ROUNDS = 1000;
// How long one character may wait for its echo; the failure text in measureTerminalEcho says 2 s
// to match.
DWORD const ECHO_WAIT_MS = 2000;
// summary marks a goal met only when the terminal's own figure is below it, whatever the bare echo
// shows.
double const MEDIAN_GOAL_MS = 5.0, P99_GOAL_MS = 20.0;

// Set by the terminal's output hook and cleared before each post, so pumpUntilOutput ends on
// output that came after the character just sent.
bool g_output = false;

void onOutput() {
    g_output = true;
}

// Milliseconds from the performance counter; the frequency is queried on the first call only and
// kept in the static.
double nowMs() {
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs the message loop until the terminal wrote output or the time is up.
bool pumpUntilOutput(DWORD ms) {
    DWORD start = GetTickCount();
    MSG msg;
    // Messages are dispatched here, not in the step runner, so the terminal's handling of the
    // character and of its output runs inside the timed span.
    while (!g_output) {
        if (GetTickCount() - start > ms || checkFinished())
            return false;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // With nothing queued, waits up to 1 ms for any input instead of spinning, then checks
            // the time again.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            continue;
        }
        // The quit is posted again so the outer message loop still sees it after this loop gives
        // up.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    // Nearest rank, rounded: with 1000 samples p 0.5 gives index 500 (499.5 + 0.5) and p 0.99
    // gives 989 (989.01 + 0.5, truncated); an empty vector must not be passed.
    size_t index = static_cast<size_t>(p * (samples.size() - 1) + 0.5);
    return samples[index];
}

// Serves a single connection, echoing each byte back until the peer closes or a receive fails.
DWORD WINAPI echoThread(LPVOID param) {
    SOCKET listener = reinterpret_cast<SOCKET>(param);
    SOCKET peer = accept(listener, nullptr, nullptr);
    char byte;
    while (peer != INVALID_SOCKET && recv(peer, &byte, 1, 0) == 1)
        send(peer, &byte, 1, 0);
    closesocket(peer);
    return 0;
}

void noDelay(SOCKET s) {
    BOOL on = TRUE;
    // Turns off Nagle's algorithm so each 1-byte send leaves at once instead of waiting to be
    // coalesced.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char const*>(&on), sizeof on);
}

// 1-byte round trips over loopback to an echo thread; empty on failure.
std::vector<double> bareEcho() {
    std::vector<double> samples;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed port lets bind pick a free one; getsockname writes the chosen port back into
    // address, which connect then uses.
    int length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener);
        return samples;
    }
    HANDLE thread =
        CreateThread(nullptr, 0, echoThread, reinterpret_cast<LPVOID>(listener), 0, nullptr);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        noDelay(client);
        char byte = 'a';
        for (int i = 0; i < ROUNDS; ++i) {
            double start = nowMs();
            // Stops at the first failed send or receive, so fewer than ROUNDS samples may be
            // returned.
            if (send(client, &byte, 1, 0) != 1 || recv(client, &byte, 1, 0) != 1)
                break;
            samples.push_back(nowMs() - start);
        }
    }
    closesocket(client);
    // Closing the client ends the echo thread's receive loop; the wait for it is bounded at 2 s.
    WaitForSingleObject(thread, 2000);
    CloseHandle(thread);
    closesocket(listener);
    return samples;
}

void summary(char const* what, double ours, double bare, double goal) {
    // Tab-separated fields: what, our figure, the bare figure, their ratio (0 when the bare figure
    // is 0), the goal and met or missed.
    printf("SUMMARY\tterminal echo latency, %s\t%.2f ms\t%.2f ms\t%.1fx\t< %.0f ms\t%s\n", what,
           ours, bare, bare > 0 ? ours / bare : 0.0, goal, ours < goal ? "met" : "missed");
    fflush(stdout);
}

} // namespace

void measureTerminalEcho(IWindow* terminal) {
    // The hook is removed both on the failure path and after the loop, so it never outlives the
    // measurement.
    setTerminalOutputHook(onOutput);
    std::vector<double> samples;
    for (int i = 0; i < ROUNDS; ++i) {
        g_output = false;
        double start = nowMs();
        PostMessageA(terminal->getHandle(), WM_CHAR, 'a', 1);
        if (!pumpUntilOutput(ECHO_WAIT_MS)) {
            setTerminalOutputHook(nullptr);
            finishCheck(1, "failed: no echo within 2 s");
            return;
        }
        samples.push_back(nowMs() - start);
    }
    setTerminalOutputHook(nullptr);
    std::vector<double> bare = bareEcho();
    if (bare.empty()) {
        finishCheck(1, "failed: the bare echo did not run");
        return;
    }
    double median = percentile(samples, 0.5), p99 = percentile(samples, 0.99);
    double bareMedian = percentile(bare, 0.5), bareP99 = percentile(bare, 0.99);
    printf("terminal echo: %d characters, median %.3f ms, 99th percentile %.3f ms; bare Winsock "
           "1-byte echo: median %.3f ms, 99th percentile %.3f ms\n",
           ROUNDS, median, p99, bareMedian, bareP99);
    summary("median", median, bareMedian, MEDIAN_GOAL_MS);
    summary("99th percentile", p99, bareP99, P99_GOAL_MS);
    finishCheck(0, "terminal echo measured");
}
