// HttpFetch over WinINet (see http_fetch_win.h). The steps of a transfer:
// get opens the session on first use, splits the URL, connects to port 80
// and sends the request; each completion WinINet reports arrives here as
// message 0x8001 on the event window and moves the state on: the first one
// checks the response status, later ones deliver what a read brought and
// start the next read, until a read of 0 bytes ends the body.
//
// The event window is one for all fetches, and its handle is all that
// WinINet's thread reads. A callback may still run, or its message still wait
// in the queue, after the transfer it reports was closed, replaced by the
// next get, or its fetch destroyed: each transfer gets a tag of its own
// (unique in the process) as WinINet's context, the message carries it, and
// only the fetch whose current transfer has that tag takes the completion.
#include "app/http_fetch_win.h"

#include "app/http_fetch_rules.h"
#include "base/stream.h"
#include "uik/event.h"
#include "uik/window.h"

namespace {

unsigned int const COMPLETION_MESSAGE = 0x8001;
INTERNET_PORT const HTTP_PORT = 80;
unsigned int const TEXT_BUFFER = 256;

char const WRITE_FAILED[] = "failed: couldn't write file to disk";
char const NO_SESSION[] = "could not open internet session";
char const CUT_SHORT[] = "connection closed before the whole body arrived";

// The event window of all fetches, made with the first session and kept
// while a fetch lives; WinINet's thread reads only the handle.
// A plain pointer: a fetch in a global may end after this file's globals.
IWindow* g_eventWindow = nullptr;
HWND volatile g_eventTarget = nullptr;
// The last transfer tag handed out (main thread only); 0 is never a tag.
unsigned int g_lastTransfer = 0;

unsigned int nextTransfer() {
    if (++g_lastTransfer == 0)
        ++g_lastTransfer;
    return g_lastTransfer;
}

} // namespace

HttpFetch* HttpFetch::s_live = nullptr;

HttpFetch::HttpFetch(HttpFetchListener* owner)
    : m_nextLive(s_live), m_transfer(0), m_state(IDLE), m_session(nullptr), m_connection(nullptr),
      m_request(nullptr), m_owner(owner), m_outputFile(INVALID_HANDLE_VALUE), m_received(0) {
    ZeroMemory(&m_readDescriptor, sizeof m_readDescriptor);
    s_live = this;
}

HttpFetch::~HttpFetch() {
    close();
    closeHandle(m_session);
    HttpFetch** link = &s_live;
    while (*link != this)
        link = &(*link)->m_nextLive;
    *link = m_nextLive;
    if (s_live || !g_eventWindow)
        return;
    g_eventTarget = nullptr;
    g_eventWindow->destroy();
    g_eventWindow->release();
    g_eventWindow = nullptr;
}

void HttpFetch::onComplete(string) {}

void HttpFetch::onData(unsigned char const* data, unsigned int count) {
    if (count > 0) {
        if (m_outputFile == INVALID_HANDLE_VALUE) {
            m_body.append(reinterpret_cast<char const*>(data), count);
            return;
        }
        DWORD written = 0;
        if (!WriteFile(m_outputFile, data, count, &written, nullptr) || written != count) {
            m_owner->onStatus(WRITE_FAILED, -1);
            close();
        }
        return;
    }
    string body = m_body;
    close();
    onComplete(body);
}

void HttpFetch::get(string const& url, HANDLE file) {
    if (m_state != IDLE)
        return;
    m_body.clear();
    m_outputFile = file;
    m_received = 0;
    if (!m_session && !openSession()) {
        failWith(NO_SESSION);
        return;
    }
    status("connecting...");
    URL_COMPONENTSA parts;
    ZeroMemory(&parts, sizeof parts);
    parts.dwStructSize = sizeof parts;
    // Non-zero lengths with null pointers ask for pointers into the URL.
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    if (!InternetCrackUrlA(url.c_str(), 0, 0, &parts)) {
        fail(GetLastError());
        return;
    }
    string host(parts.lpszHostName ? parts.lpszHostName : "", parts.dwHostNameLength);
    string path(parts.lpszUrlPath ? parts.lpszUrlPath : "", parts.dwUrlPathLength);
    m_state = REQUEST_SENT;
    m_transfer = nextTransfer();
    DWORD_PTR context = m_transfer;
    // Port 80 whatever the URL names: the update server is reached there.
    m_connection = InternetConnectA(m_session, host.c_str(), HTTP_PORT, nullptr, nullptr,
                                    INTERNET_SERVICE_HTTP, 0, context);
    if (m_connection)
        m_request = HttpOpenRequestA(m_connection, "GET", path.c_str(), nullptr, nullptr, nullptr,
                                     INTERNET_FLAG_RELOAD, context);
    if (!m_request) {
        fail(GetLastError());
        return;
    }
    if (HttpSendRequestA(m_request, nullptr, static_cast<DWORD>(-1), nullptr, 0)) {
        onCompletion(1, 0);
        return;
    }
    DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING)
        fail(error);
}

void HttpFetch::close() {
    closeHandle(m_request);
    closeHandle(m_connection);
    m_transfer = 0; // whatever the closed transfer still reports is dropped
    m_state = IDLE;
}

unsigned int HttpFetch::contentLength() {
    if (!m_request)
        return 0;
    DWORD length = 0;
    DWORD size = sizeof length;
    if (!HttpQueryInfoA(m_request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length,
                        &size, nullptr))
        return 0;
    return length;
}

void CALLBACK HttpFetch::httpStatusCallback(HINTERNET, DWORD_PTR context, DWORD status, void* info,
                                            DWORD) {
    if (status != INTERNET_STATUS_REQUEST_COMPLETE || !context || !info)
        return;
    INTERNET_ASYNC_RESULT const* result = static_cast<INTERNET_ASYNC_RESULT const*>(info);
    HWND target = g_eventTarget;
    if (target)
        PostMessageA(target, COMPLETION_MESSAGE, context,
                     packCompletion(result->dwResult != 0, result->dwError));
}

bool HttpFetch::openSession() {
    m_session = InternetOpenA("Tolvex", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                              INTERNET_FLAG_ASYNC);
    if (!m_session) {
        logStream << "InternetOpen failed error=" << static_cast<unsigned int>(GetLastError())
                  << endl;
        return false;
    }
    InternetSetStatusCallback(m_session, httpStatusCallback);
    if (!g_eventWindow) {
        g_eventWindow = createNullWindow(COMPLETION_MESSAGE, new FunctionListener(routeCompletion));
        g_eventWindow->addRef();
        g_eventTarget = g_eventWindow->getHandle();
    }
    return true;
}

void HttpFetch::routeCompletion(IBase* event) {
    IMsgEvent* msg = asMsgEvent(event);
    unsigned int transfer = static_cast<unsigned int>(msg->getWParam());
    unsigned int packed = static_cast<unsigned int>(msg->getLParam());
    for (HttpFetch* fetch = s_live; fetch; fetch = fetch->m_nextLive)
        if (fetch->m_transfer == transfer) {
            fetch->onCompletion(completionSucceeded(packed), completionError(packed));
            return;
        }
}

void HttpFetch::onCompletion(unsigned int result, unsigned int error) {
    bool responded = m_state == REQUEST_SENT;
    if (responded) {
        status("receiving data...");
        m_state = READING;
    } else if (m_state != READING && m_state != READ_PENDING) {
        logStream << "onCompletion in wrong state=" << m_state << endl;
        return;
    }
    if (!result) {
        fail(error);
        return;
    }
    if (responded && !responseAccepted())
        return;
    if (m_state == READ_PENDING && !deliver(m_readDescriptor.dwBufferLength))
        return;
    readNext();
}

bool HttpFetch::responseAccepted() {
    DWORD code = 0;
    DWORD size = sizeof code;
    if (!HttpQueryInfoA(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size,
                        nullptr))
        code = 0;
    string failure = httpStatusFailure(code);
    if (failure.empty())
        return true;
    failWith(failure);
    return false;
}

// Reads until a read is left pending, the body ends or the transfer stops.
// A loop rather than recursion: reads answered at once would nest deeply.
void HttpFetch::readNext() {
    while (startRead())
        if (!deliver(m_readDescriptor.dwBufferLength))
            return;
}

// Starts one read; true when it was answered at once.
bool HttpFetch::startRead() {
    m_state = READING;
    ZeroMemory(&m_readDescriptor, sizeof m_readDescriptor);
    m_readDescriptor.dwStructSize = sizeof m_readDescriptor;
    m_readDescriptor.lpvBuffer = m_readBuffer;
    m_readDescriptor.dwBufferLength = sizeof m_readBuffer;
    if (InternetReadFileExA(m_request, &m_readDescriptor, IRF_ASYNC, m_transfer))
        return true;
    DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING)
        m_state = READ_PENDING;
    else
        fail(error);
    return false;
}

// Hands one read's bytes to the sink; true when the next read should follow.
// A body that ends short of its announced length fails instead of ending.
bool HttpFetch::deliver(unsigned int count) {
    if (count == 0 && !httpBodyWhole(m_received, contentLength())) {
        failWith(CUT_SHORT);
        return false;
    }
    m_received += count;
    onData(m_readBuffer, count);
    if (count == 0) {
        status("done");
        return false;
    }
    return m_state == READING || m_state == READ_PENDING;
}

void HttpFetch::fail(unsigned int error) {
    failWith(httpErrorText(error));
}

void HttpFetch::failWith(string const& text) {
    m_owner->onStatus("failed: " + text, -1);
    close();
}

// Unhooks the callback first, so a handle being torn down reports nothing
// that a later transfer could take for its own.
void HttpFetch::closeHandle(HINTERNET& handle) {
    if (!handle)
        return;
    InternetSetStatusCallback(handle, nullptr);
    InternetCloseHandle(handle);
    handle = nullptr;
}

string httpErrorText(unsigned int error) {
    switch (error) {
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return "could not resolve server name";
    case ERROR_INTERNET_CANNOT_CONNECT:
        return "could not connect to server";
    case ERROR_INTERNET_EXTENDED_ERROR: {
        char text[TEXT_BUFFER];
        DWORD code = 0;
        DWORD length = sizeof text;
        if (InternetGetLastResponseInfoA(&code, text, &length))
            return string(text, length < sizeof text ? length : sizeof text - 1);
        error = GetLastError();
        break;
    }
    default:
        break;
    }
    char text[TEXT_BUFFER];
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                       GetModuleHandleA("wininet.dll"), error, 0, text, sizeof text, nullptr);
    return textBeforeCarriageReturn(text, length);
}
