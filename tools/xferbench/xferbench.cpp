// xferbench: the file transfer benchmark's Windows side. Against the
// simulated device it logs in, uploads a file of SIZE bytes as "bench.bin",
// downloads it back and compares, printing each direction's rate and the
// upload's peak working set above its start. With --raw or --bare it
// measures the references against tools/xferbench/peer.py instead: SIZE
// bytes received on one plain TCP connection, or sent one 32168-byte piece
// at a time, each answered by one byte. With --bare-notices the same pieces
// go out as the program's transport sends them: each on the notice of the
// answer before it, through the window-message loop, so that its rate is the
// bare exchange with the event loop's cost and without crypto and framing.
//
//   xferbench --raw PORT --size N
//   xferbench --bare PORT --size N
//   xferbench --bare-notices PORT --size N
//   xferbench --port N --size N --folder DIR HOST USER PASSWORD
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include "app/file_transfer.h"
#include "app/file_transfer_progress.h"
#include "app/startup.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "link/connection.h"
#include "uik/app.h"
#include "uik/timer.h"

#include "common/login_options.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Ten minutes for the whole login, upload and download before onWatchdog ends the run with code 1.
unsigned int const WATCHDOG_MS = 600000;
// writeSource generates and writes the source file one block of this size at a time, so only one
// block is ever in memory; the last block is shorter when SIZE is not a multiple of it.
unsigned int const WRITE_BLOCK = 1 << 20;

LoginOptions g_login;
// SIZE defaults to 100 MiB (104857600 bytes); being 32 bits, any size given with --size stays
// below 4 GiB.
unsigned int g_size = 100u << 20;
// Each of the three ports is nonzero only when its option was given, and main tries them in the
// order raw, bare, notices, so the first one set picks the mode.
unsigned int g_rawPort = 0;
unsigned int g_barePort = 0;
unsigned int g_noticePort = 0;
string g_folder;
// Set by startClock; upload and download each restart it, so secondsSince(g_started) measures only
// the direction running now.
LARGE_INTEGER g_started;
SIZE_T g_workingSetBefore = 0;
Reference<DownloadJob> g_download;

// Converts performance-counter ticks to seconds: for example 30000000 ticks at a frequency of
// 10000000 per second gives 3.0 s.
double secondsSince(LARGE_INTEGER const& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

void startClock() {
    QueryPerformanceCounter(&g_started);
}

void report(char const* what, double seconds) {
    // The rate is in MiB per second: 104857600 bytes in 2.0 s prints 50.0 MB/s.
    printf("%s: %u bytes in %.3f s = %.1f MB/s\n", what, g_size, seconds,
           g_size / seconds / 1048576.0);
    fflush(stdout);
}

void finish(int code, char const* line) {
    printf("%s\n", line);
    fflush(stdout);
    g_download = nullptr;
    // The exit code travels in the WM_QUIT message; the download job's reference is dropped first.
    PostQuitMessage(code);
}

SOCKET connectLoopback(unsigned int port) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return INVALID_SOCKET;
    BOOL on = TRUE;
    // TCP_NODELAY makes each piece and each one-byte answer go out at once instead of being held
    // back for coalescing, which would add delay to every round.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char const*>(&on), sizeof on);
    return s;
}

int runRaw() {
    SOCKET s = connectLoopback(g_rawPort);
    if (s == INVALID_SOCKET)
        return 1;
    // Static so the 64 KiB buffer is not on the stack; its contents are discarded and only the
    // count matters.
    static char buffer[1 << 16];
    unsigned int got = 0;
    startClock();
    for (;;) {
        int n = recv(s, buffer, sizeof buffer, 0);
        // A return of 0 (peer closed) or less (error) ends the loop; either way the byte count
        // alone decides the outcome.
        if (n <= 0)
            break;
        got += n;
    }
    double seconds = secondsSince(g_started);
    closesocket(s);
    // Only an exact byte count prints a rate; fewer or more bytes return 1 silently.
    if (got != g_size)
        return 1;
    report("raw socket", seconds);
    return 0;
}

// Sends the bare exchange's next piece whole and counts it; false when the
// socket failed. A non-blocking socket without room is tried again.
bool sendPiece(SOCKET s, unsigned int& sent) {
    // As a static array the piece is all zeros; only its length is used.
    static char piece[FILE_PIECE_SIZE];
    // The last piece carries the remainder: with SIZE of two and a half pieces, two full pieces
    // and one half piece go out.
    unsigned int n = g_size - sent < FILE_PIECE_SIZE ? g_size - sent : FILE_PIECE_SIZE;
    for (unsigned int done = 0; done < n;) {
        int w = send(s, piece + done, n - done, 0);
        // The notice mode's socket is non-blocking, so send can report WSAEWOULDBLOCK; Sleep(0)
        // yields and the unsent rest is retried, so a piece always goes out whole before it is
        // counted.
        if (w == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            Sleep(0);
            continue;
        }
        // Any other error, or a zero return, fails without adding to sent.
        if (w <= 0)
            return false;
        done += w;
    }
    sent += n;
    return true;
}

int runBare() {
    SOCKET s = connectLoopback(g_barePort);
    if (s == INVALID_SOCKET)
        return 1;
    unsigned int sent = 0;
    startClock();
    // Each piece waits for its one-byte answer before the next, so the time is a sum of round
    // trips.
    while (sent < g_size) {
        if (!sendPiece(s, sent))
            return 1;
        char ack;
        if (recv(s, &ack, 1, 0) != 1)
            return 1;
    }
    double seconds = secondsSince(g_started);
    closesocket(s);
    report("bare exchange", seconds);
    return 0;
}

// A private message in the WM_APP range that WSAAsyncSelect posts for FD_READ and FD_CLOSE on the
// socket.
unsigned int const NOTICE = WM_APP + 1;
SOCKET g_noticeSocket = INVALID_SOCKET;
unsigned int g_noticeSent = 0;
// Stays 1 unless the handler sees an answer after the last piece.
int g_noticeResult = 1;

// An answer came: the next piece goes, or the exchange is over.
LRESULT CALLBACK noticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != NOTICE)
        return DefWindowProcA(window, message, wParam, lParam);
    char answers[64];
    // Up to 64 answers are read at once, yet each notice sends at most one piece.
    int got = recv(g_noticeSocket, answers, sizeof answers, 0);
    // A notice whose data an earlier recv already took finds nothing to read and is ignored.
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    if (got > 0 && g_noticeSent < g_size && sendPiece(g_noticeSocket, g_noticeSent))
        return 0;
    // All pieces sent and an answer arrived: the rate is printed and the result becomes 0. Every
    // other outcome (peer closed, receive error, failed send) quits with the result left at 1.
    if (got > 0 && g_noticeSent == g_size) {
        report("bare exchange by notices", secondsSince(g_started));
        g_noticeResult = 0;
    }
    PostQuitMessage(0);
    return 0;
}

int runBareByNotices() {
    g_noticeSocket = connectLoopback(g_noticePort);
    if (g_noticeSocket == INVALID_SOCKET)
        return 1;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = noticeWindowProc;
    windowClass.lpszClassName = "xferbench_notices";
    RegisterClassA(&windowClass);
    // HWND_MESSAGE makes a message-only window, never shown, that only receives posted messages.
    HWND window = CreateWindowA(windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
    // WSAAsyncSelect also switches the socket to non-blocking mode, which is why sendPiece and the
    // handler expect WSAEWOULDBLOCK.
    if (!window || WSAAsyncSelect(g_noticeSocket, window, NOTICE, FD_READ | FD_CLOSE) != 0)
        return 1;
    startClock();
    // Only the first piece is sent from here; every later piece is sent by the handler when an
    // answer arrives.
    if (!sendPiece(g_noticeSocket, g_noticeSent))
        return 1;
    MSG message;
    // GetMessageA returns 0 on the handler's WM_QUIT and -1 on error, ending the loop either way.
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    closesocket(g_noticeSocket);
    return g_noticeResult;
}

string localFile(char const* name) {
    return g_folder + "\\" + name;
}

// The file to upload, written in blocks so that the program never holds it.
bool writeSource() {
    HANDLE h = CreateFileA(localFile("bench.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    vector<unsigned char> block;
    block.resize(WRITE_BLOCK);
    // A fixed seed makes every run write the same bytes; each byte is bits 16 to 23 of the
    // generator state.
    unsigned int x = 12345;
    for (unsigned int left = g_size; left > 0;) {
        unsigned int n = left < WRITE_BLOCK ? left : WRITE_BLOCK;
        for (unsigned int i = 0; i < n; ++i) {
            x = x * 1103515245u + 12345u;
            block[i] = static_cast<unsigned char>(x >> 16);
        }
        DWORD wrote = 0;
        // A failed or short write closes the handle and reports failure, leaving a partial file
        // behind.
        if (!WriteFile(h, block.data(), n, &wrote, nullptr) || wrote != n) {
            CloseHandle(h);
            return false;
        }
        left -= n;
    }
    CloseHandle(h);
    return true;
}

// Both files are read in 64 KiB chunks; unequal chunk lengths mean different sizes. The loop ends
// at the first mismatch or when both reach their end together, and a file that cannot be opened
// makes the result false.
bool sameFiles(string const& a, string const& b) {
    FILE* fa = fopen(a.c_str(), "rb");
    FILE* fb = fopen(b.c_str(), "rb");
    bool same = fa && fb;
    static char ba[1 << 16], bb[1 << 16];
    while (same) {
        size_t na = fread(ba, 1, sizeof ba, fa);
        size_t nb = fread(bb, 1, sizeof bb, fb);
        same = na == nb && memcmp(ba, bb, na) == 0;
        if (na == 0)
            break;
    }
    if (fa)
        fclose(fa);
    if (fb)
        fclose(fb);
    return same;
}

// Returns the current or the peak working set in bytes; if GetProcessMemoryInfo fails the zeroed
// counters give 0.
SIZE_T workingSet(bool peak) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

// Answers the download job's lookups with one file: id 1 is bench.bin of SIZE bytes, any other id
// is not found, and there are no children.
class OneRow : public IFileRows {
public:
    bool find(unsigned int id, FileRow& row) override {
        if (id != 1)
            return false;
        row = FileRow();
        row.name = "bench.bin";
        row.basename = "bench.bin";
        row.size = g_size;
        return true;
    }
    void indexChildren(FileChildren&) override {}
};

void onDownloaded(IBase*) {
    // Elapsed time is taken first, so the checks and the file comparison are not timed.
    double seconds = secondsSince(g_started);
    if (!g_download->allCompleted()) {
        finish(1, "failed: download incomplete");
        return;
    }
    report("download", seconds);
    // The download lands in DIR\down\bench.bin next to the source.
    if (!sameFiles(localFile("bench.bin"), localFile("down\\bench.bin"))) {
        finish(1, "failed: the downloaded file differs");
        return;
    }
    finish(0, "round trip ok");
}

void startDownload(IBase*) {
    string into = localFile("down");
    // The result is ignored, so a folder left by an earlier run is reused.
    CreateDirectoryA(into.c_str(), nullptr);
    g_download = createDownloadJob(new OneRow);
    g_download->setDoneListener(new Call(onDownloaded));
    vector<unsigned int> ids;
    ids.push_back(1);
    vector<string> top;
    g_download->prepareDownload(ids, top, into);
    startClock();
    g_download->start();
}

UploadJob* g_upload = nullptr;

void onUploaded(IBase*) {
    double seconds = secondsSince(g_started);
    // The peak covers the process's whole life; the printed figure is that peak less the working
    // set at the upload's start, clamped to zero.
    SIZE_T peak = workingSet(true);
    bool whole = g_upload->completedFiles() == 1;
    g_upload = nullptr;
    if (!whole) {
        finish(1, "failed: upload incomplete");
        return;
    }
    report("upload", seconds);
    printf("upload peak working set: %.1f MB above its start\n",
           double(peak > g_workingSetBefore ? peak - g_workingSetBefore : 0) / 1048576.0);
    fflush(stdout);
    // After the upload's own turn of the message loop.
    addTimer(0, new Call(startDownload), nullptr, false);
}

void startUpload() {
    Reference<UploadJob> job(createUploadJob());
    vector<string> paths;
    paths.push_back(localFile("bench.bin"));
    // A false return from prepareUpload ends the run with code 1 before any timing starts.
    if (!job->prepareUpload("", paths)) {
        finish(1, "failed: nothing to upload");
        return;
    }
    job->setDoneListener(new Call(onUploaded));
    g_upload = job;
    // The working set is sampled just before the clock starts, so both belong to the upload.
    g_workingSetBefore = workingSet(false);
    startClock();
    job->start();
}

void onLogin(IBase* event) {
    if (!asLoginEvent(event)->ok()) {
        finish(1, "failed: login refused");
        return;
    }
    startUpload();
}

void onStartLogin(IBase*) {
    getLogin()->login(g_login.user, g_login.password, new Call(onLogin));
}

void onConnectionState(IBase* event) {
    ConnectionEvent* state = asConnectionEvent(event);
    if (state->getState() == CONNECTION_UP) {
        // Login is started from a zero timer, on a later message-loop turn, not inside the
        // connection's notification.
        addTimer(0, new Call(onStartLogin), nullptr, false);
        return;
    }
    // Any state other than CONNECTION_UP, at any point, ends the run with code 1.
    finish(1, "failed: connection closed");
}

void onWatchdog(IBase*) {
    finish(1, "failed: no outcome in time");
}

bool parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char const* a = argv[i];
        // Options with a value consume the next argument; anything else goes to g_login.take, and
        // a false return fails parsing. strtoul turns a non-numeric port into 0, which leaves that
        // mode unselected.
        if (!strcmp(a, "--size") && i + 1 < argc)
            g_size = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--raw") && i + 1 < argc)
            g_rawPort = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--bare") && i + 1 < argc)
            g_barePort = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--bare-notices") && i + 1 < argc)
            g_noticePort = static_cast<unsigned int>(strtoul(argv[++i], nullptr, 10));
        else if (!strcmp(a, "--folder") && i + 1 < argc)
            g_folder = argv[++i];
        else if (!g_login.take(argc, argv, i))
            return false;
    }
    // Valid when a reference-mode port is set, or when the login is complete and a folder was
    // given.
    return g_rawPort || g_barePort || g_noticePort || (g_login.complete() && !g_folder.empty());
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv)) {
        printf("usage: xferbench --raw PORT | --bare PORT | --bare-notices PORT | --port N "
               "--folder DIR HOST USER PASSWORD [--size N]\n");
        return 1;
    }
    // The reference modes return directly without starting program services.
    if (g_rawPort)
        return runRaw();
    if (g_barePort)
        return runBare();
    if (g_noticePort)
        return runBareByNotices();
    // The source file is written before connecting, so its generation is never timed.
    if (!writeSource()) {
        printf("failed: cannot write %s\n", localFile("bench.bin").c_str());
        return 1;
    }
    startProgramServices();
    addTimer(WATCHDOG_MS, new Call(onWatchdog), nullptr, false);
    Connection* connection = createConnection(false);
    connection->addListener(new Call(onConnectionState));
    connection->connect(g_login.host, g_login.port);
    for (;;)
        processNextMessage();
}
