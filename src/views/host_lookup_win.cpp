// The asynchronous host look-up of the address view on Windows: one
// WSAAsyncGetHostByName at a time, ending as a message on a hidden window.
// Only the completion of the running request counts (a cancelled request
// may still post one), and only an AF_INET entry of 4-byte addresses gives
// an address.

#include "views/ip_address_view.h"

#include <winsock2.h>

#include <cstring>

#include "uik/window.h"

namespace {

unsigned int const LookupDone = WM_APP + 1;

class Result : public HostLookupResult {
public:
    explicit Result(unsigned int address) : m_address(address) {}
    unsigned int address() override { return m_address; }

private:
    unsigned int m_address;
};

class WinHostLookup : public HostLookup {
public:
    explicit WinHostLookup(EventListener* done) : m_done(done), m_handle(nullptr) {}

    ~WinHostLookup() override {
        cancel();
        if (m_window)
            m_window->destroy();
    }

    bool start(string const& host) override {
        cancel();
        if (!m_window)
            m_window =
                createNullWindow(LookupDone, createMemberListener(this, &WinHostLookup::finished));
        m_handle = WSAAsyncGetHostByName(m_window->getHandle(), LookupDone, host.c_str(), m_buffer,
                                         sizeof m_buffer);
        return m_handle != nullptr;
    }

    void cancel() override {
        if (!m_handle)
            return;
        WSACancelAsyncRequest(m_handle);
        m_handle = nullptr;
    }

    bool isRunning() override { return m_handle != nullptr; }

private:
    void finished(IBase* event) {
        IMsgEvent* msg = asMsgEvent(event);
        HANDLE handle = reinterpret_cast<HANDLE>(msg->getWParam());
        if (!m_handle || handle != m_handle)
            return;
        m_handle = nullptr;
        unsigned int address = 0;
        if (WSAGETASYNCERROR(msg->getLParam()) == 0)
            address = firstAddress(reinterpret_cast<hostent const*>(m_buffer));
        Reference<IBase> result(new Result(address));
        Reference<WinHostLookup> self(this);
        m_done->onEvent(result);
    }

    static unsigned int firstAddress(hostent const* entry) {
        if (entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list ||
            !entry->h_addr_list[0])
            return 0;
        unsigned int address;
        memcpy(&address, entry->h_addr_list[0], 4);
        return address;
    }

    Reference<EventListener> m_done;
    Reference<IWindow> m_window;
    HANDLE m_handle;
    char m_buffer[MAXGETHOSTSTRUCT];
};

} // namespace

HostLookup* createHostLookup(EventListener* done) {
    return new WinHostLookup(done);
}
