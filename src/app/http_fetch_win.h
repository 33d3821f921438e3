// HttpFetch: one HTTP GET at a time through WinINet in asynchronous mode,
// the body going to an open file or into memory. Progress and failures reach
// an owner as short status texts; the body reaches the fetch's own virtual
// operations, which a derived class (the updater) overrides. WinINet reports
// on a thread of its own: its callback only posts a message to a hidden
// window, so every state change runs on the main thread. The callback never
// touches a fetch: WinINet's context is the transfer's tag, and the main
// thread hands a completion to the fetch whose current transfer carries that
// tag, or drops it when a close, a newer get or the fetch's end has passed it
// by (see the .cpp).
//
// A session WinINet refuses to open fails the get like any other failure, so
// an owner waiting for its answer is never left waiting.
//
// Only a response with status 200 is taken; any other status fails with
// "failed: HTTP <code>" before a byte of its body is read, and a body that
// ends short of its announced length fails too, so an error page or a cut
// file is never handed on as the thing asked for.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "base/reference.h"
#include "base/string.h"

// The owner of a fetch: told each status text with code 0 (progress:
// "connecting...", "receiving data...", "done") or -1 (a text beginning
// "failed: ").
class HttpFetchListener {
public:
    virtual void onStatus(string const& text, int code) = 0;

protected:
    ~HttpFetchListener() {}
};

class HttpFetch : public virtual IBase {
public:
    explicit HttpFetch(HttpFetchListener* owner);

    // The whole body arrived (memory or file); does nothing here.
    virtual void onComplete(string body);
    // One piece of the body (count > 0), or its end (count 0): written to
    // the output file or collected; at the end the transfer closes and
    // onComplete gets the collected body.
    virtual void onData(unsigned char const* data, unsigned int count);
    ~HttpFetch() override;

    // Starts a GET of the URL into the open file, or into memory when file
    // is INVALID_HANDLE_VALUE. Ignored while a transfer runs. The port is
    // always 80.
    void get(string const& url, HANDLE file);
    // Aborts any transfer without a status text; the fetch is idle after.
    void close();
    // Whether a transfer is under way (get has not yet ended in "done", a
    // failure or close).
    bool busy() const { return m_state != IDLE; }
    // The response's Content-Length; 0 without a request or the header.
    unsigned int contentLength();

    // WinINet's status callback (installed on the session).
    static void CALLBACK httpStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                            void* info, DWORD infoLength);

private:
    enum State { IDLE = 0, REQUEST_SENT = 1, READING = 2, READ_PENDING = 3 };

    bool openSession();
    static void routeCompletion(IBase* event);
    void onCompletion(unsigned int result, unsigned int error);
    bool responseAccepted();
    void readNext();
    bool startRead();
    bool deliver(unsigned int count);
    void fail(unsigned int error);
    void failWith(string const& text);
    void status(char const* text) { m_owner->onStatus(text, 0); }
    static void closeHandle(HINTERNET& handle);

    static HttpFetch* s_live; // every fetch, for routing completions
    HttpFetch* m_nextLive;
    unsigned int m_transfer; // the current transfer's tag; 0 when idle
    int m_state;
    INTERNET_BUFFERSA m_readDescriptor;
    HINTERNET m_session;
    HINTERNET m_connection;
    HINTERNET m_request;
    HttpFetchListener* m_owner;
    string m_body;
    HANDLE m_outputFile;
    unsigned int m_received; // body bytes of this transfer, to find a cut body
    unsigned char m_readBuffer[4096];
};

// The text of a WinINet error for a status line (see the .cpp).
string httpErrorText(unsigned int error);
