// The program started as a parent's child ("tolvex -") with a live
// connection in its request: it takes the socket over and starts the session
// without the connect window, or, when its descriptors cannot be loaded,
// says "Could not start plugins", closes the connection and ends with 1.
// The proxy state it restores is logged without its key bytes.
#include <winsock2.h>
#include <windows.h>

#include "app/connect_request.h"
#include "app/request.h"
#include "common/test_support_win.h"
#include "link/connection.h"
#include "link/handover.h"
#include "link/session_proxy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using wintest::readFile;

std::string programPath() {
    return wintest::windowsPath(TOLVEX_BINARY_DIR "/tolvex.exe");
}

bool has(std::string const& text, char const* part) {
    return text.find(part) != std::string::npos;
}

// A loopback TCP link: the device's end stays here, the program's end is
// shared with the child as a parent's hand-over shares it.
class Link {
public:
    Link() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(listener, 1);
        int size = sizeof at;
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
        program = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        connect(program, reinterpret_cast<sockaddr*>(&at), sizeof at);
        device = accept(listener, nullptr, nullptr);
        closesocket(listener);
    }
    ~Link() {
        if (program != INVALID_SOCKET)
            closesocket(program);
        closesocket(device);
    }
    // The connection's description for the child of that process id.
    kx::message describeFor(DWORD child) {
        kx::message d;
        d.setString(conn::CONN_ADDRESS, "127.0.0.1");
        d.setU32(conn::CONN_PORT, port);
        d.setU64(conn::CONN_SOCKET, program);
        WSAPROTOCOL_INFOA info;
        EXPECT_EQ(0, WSADuplicateSocketA(program, child, &info));
        unsigned char const* bytes = reinterpret_cast<unsigned char const*>(&info);
        d.setRaw(conn::CONN_SHARED_SOCKET, vector<unsigned char>(bytes, bytes + sizeof info));
        return d;
    }
    // Lets the child hold the only handle of the program's end.
    void letGo() {
        closesocket(program);
        program = INVALID_SOCKET;
    }
    // True once the program's end is closed (waits up to the limit).
    bool closedByProgram(int limitMs) {
        DWORD timeout = static_cast<DWORD>(limitMs);
        setsockopt(device, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char const*>(&timeout),
                   sizeof timeout);
        char buf[4096];
        for (;;) {
            int n = recv(device, buf, sizeof buf, 0);
            if (n == 0)
                return true;
            if (n < 0)
                return false;
        }
    }
    unsigned int port = 0;
    SOCKET program = INVALID_SOCKET;
    SOCKET device = INVALID_SOCKET;
};

struct Child {
    PROCESS_INFORMATION process = {};
    std::string log;
    HANDLE input = nullptr;
};

// Starts "tolvex -" with a pipe for its request and its output in a file.
bool startChild(Child& child, char const* name) {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    child.log = std::string(base) + "tlvx-session-" + name + "-" +
                std::to_string(GetCurrentProcessId()) + ".txt";
    return wintest::startPiped(programPath(), "tolvex -", child.log, child.process, child.input);
}

void writeRequest(Child& child, kx::message const& request) {
    std::string record = wintest::requestRecord(request);
    DWORD wrote = 0;
    WriteFile(child.input, record.data(), record.size(), &wrote, nullptr);
    CloseHandle(child.input);
}

kx::message sessionRequest(Link& link, Child& child, char const* descriptors) {
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, "127.0.0.1");
    request.setString(req::REQ_LOGIN, "admin");
    request.setString(req::REQ_PASSWORD, "pw-secret");
    request.setMessage(req::REQ_CONNECTION, link.describeFor(child.process.dwProcessId));
    vector<string> files;
    files.push_back(descriptors);
    request.setStringArray(req::REQ_DESCRIPTORS, files);
    return request;
}

void endChild(Child& child) {
    if (WaitForSingleObject(child.process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(child.process.hProcess, 99);
        WaitForSingleObject(child.process.hProcess, 5000);
    }
    CloseHandle(child.process.hProcess);
    CloseHandle(child.process.hThread);
}

TEST(ChildSessionStart, DescriptorsThatDoNotLoadEndTheChildAndItsLink) {
    Link link;
    Child child;
    ASSERT_TRUE(startChild(child, "fails"));
    kx::message request = sessionRequest(link, child, "Z:\\nowhere\\missing.jg");
    // The proxy's keys go to the log only as their length.
    kx::message state;
    state.setRaw(proxy::PROXY_RECV_KEY, vector<unsigned char>(16, 'K'));
    request.setMessage(handover::SESSION_PROXY_STATE, state);
    writeRequest(child, request);
    link.letGo();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.process.hProcess, 30000));
    DWORD code = 0;
    GetExitCodeProcess(child.process.hProcess, &code);
    EXPECT_EQ(1u, code);
    std::string out = readFile(child.log);
    EXPECT_TRUE(has(out, "Could not start plugins")) << out;
    EXPECT_FALSE(has(out, "ConnectWindow")) << out;
    EXPECT_FALSE(has(out, "pw-secret")) << out;
    EXPECT_FALSE(has(out, "KKKK")) << out;
    EXPECT_FALSE(has(out, "4b 4b")) << out;
    EXPECT_TRUE(link.closedByProgram(5000));
    endChild(child);
}

// Needs the descriptor loader and the main window: the session runs in the
// child on the handed-over link. A session file handed over that is not a
// full path (it would be written relative to wherever the child
// started) is refused: the session runs without a file.
TEST(ChildSessionStart, HandedOverLinkReachesTheMainWindow) {
    Link link;
    Child child;
    ASSERT_TRUE(startChild(child, "runs"));
    std::string fixture = TOLVEX_SOURCE_DIR "/tests/fixtures/descriptors/model/services.jg";
    kx::message request = sessionRequest(link, child, fixture.c_str());
    request.setString(req::REQ_SESSION_FILE, "..\\..\\evilsess.zef");
    writeRequest(child, request);
    link.letGo();
    HWND main = nullptr;
    for (int i = 0; i < 300 && !main; ++i) {
        for (HWND w = FindWindowA("dalmarth_main", nullptr); w && !main;
             w = FindWindowExA(nullptr, w, "dalmarth_main", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == child.process.dwProcessId)
                main = w;
        }
        if (!main && WaitForSingleObject(child.process.hProcess, 100) == WAIT_OBJECT_0)
            break;
    }
    std::string out = readFile(child.log);
    EXPECT_NE(nullptr, main) << out;
    EXPECT_TRUE(has(out, "\nrun")) << out;
    EXPECT_FALSE(has(out, "ConnectWindow")) << out;
    EXPECT_FALSE(has(out, "Could not start plugins")) << out;
    EXPECT_TRUE(has(out, "ERROR: The session file ..\\..\\evilsess.zef is not a full path")) << out;
    endChild(child);
}

} // namespace
