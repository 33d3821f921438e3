// The IP address edit: a single-line edit eight columns wide whose tooltip
// shows the typed address in dotted form ("10.1" as 10.0.0.1) and, once an
// asynchronous reverse look-up answers, its host name on a second line. The
// edit accepts any text: checking the value is the field convertor's work.
// At most one look-up runs at a time; its answer is shown only in the
// tooltip of the address it was asked for.
#include <winsock2.h>
#include <windows.h>

#include "widgets/text_edit_window.h"

#include "uik/tooltip.h"

namespace {

unsigned int const LookupDone = WM_APP + 1;
int const IPAddressColumns = 8;

class IPAddressEdit : public TextEdit {
public:
    IPAddressEdit()
        : m_listener(createMemberListener(this, &IPAddressEdit::onHostResolved)), m_lookup(nullptr),
          m_lookupAddress(0), m_tooltipAddress(0) {
        memset(m_hostBuffer, 0, sizeof(m_hostBuffer));
        setColumns(IPAddressColumns);
        m_nullWindow = createNullWindow(LookupDone, m_listener);
    }
    ~IPAddressEdit() override {
        // Never realised and so never destroyed: the hidden window goes too.
        if (m_nullWindow && m_nullWindow->isRealized())
            m_nullWindow->destroy();
        m_tooltip = nullptr;
        m_listener = nullptr;
        m_nullWindow = nullptr;
    }

    void destroyed() override {
        cancelLookup();
        if (m_nullWindow)
            m_nullWindow->destroy();
        TextEdit::destroyed();
    }

    IWindow* getTooltipWindow(Point const& pt) override;

private:
    void onHostResolved(IBase* event);
    void onTooltipDestroyed(IBase* event);
    void cancelLookup() {
        if (m_lookup)
            WSACancelAsyncRequest(m_lookup);
        m_lookup = nullptr;
    }

    char m_hostBuffer[MAXGETHOSTSTRUCT];
    Reference<IWindow> m_nullWindow;
    Reference<EventListener> m_listener;
    Reference<IWindow> m_tooltip;
    HANDLE m_lookup;
    // The address the pending look-up asks about, and the one the stored
    // tooltip shows (network byte order).
    unsigned long m_lookupAddress;
    unsigned long m_tooltipAddress;
};

IWindow* IPAddressEdit::getTooltipWindow(Point const&) {
    string text = getText();
    unsigned long address = inet_addr(text.c_str());
    if (address == INADDR_NONE && text != "255.255.255.255")
        return nullptr;
    in_addr in;
    in.s_addr = address;
    IWindow* tooltip = createTooltip(inet_ntoa(in));
    if (!tooltip)
        return nullptr;
    m_tooltip = tooltip;
    m_tooltipAddress = address;
    // The listener holds the edit until the tooltip goes.
    Reference<EventListener> destroyListener(
        createMemberListener(this, &IPAddressEdit::onTooltipDestroyed));
    addRef();
    tooltip->addDestroyListener(destroyListener);
    if (address != 0 && address != INADDR_NONE && !m_lookup && m_nullWindow) {
        m_lookupAddress = address;
        m_lookup = WSAAsyncGetHostByAddr(m_nullWindow->getHandle(), LookupDone,
                                         reinterpret_cast<char const*>(&address), 4, AF_INET,
                                         m_hostBuffer, sizeof(m_hostBuffer));
    }
    return tooltip;
}

void IPAddressEdit::onHostResolved(IBase* event) {
    LParam lParam = asMsgEvent(event)->getLParam();
    m_lookup = nullptr;
    if (WSAGETASYNCERROR(lParam) != 0 || !m_tooltip || m_tooltipAddress != m_lookupAddress)
        return;
    hostent const* host = reinterpret_cast<hostent const*>(m_hostBuffer);
    if (!host->h_name)
        return;
    // The name lies inside the buffer: read it no further than the buffer's end.
    char const* end = m_hostBuffer + sizeof(m_hostBuffer);
    char const* name = host->h_name;
    if (name < m_hostBuffer || name >= end)
        return;
    unsigned int length = 0;
    while (name + length < end && name[length])
        ++length;
    ITooltipWindow* tooltip = static_cast<ITooltipWindow*>(m_tooltip->cast(ITooltipWindow::ID));
    if (tooltip)
        tooltip->appendText(string(name, length));
}

void IPAddressEdit::onTooltipDestroyed(IBase*) {
    if (m_lookup) {
        cancelLookup();
        m_tooltip = nullptr;
    }
    release();
}

} // namespace

IWindow* createIPAddressEdit() {
    return new IPAddressEdit;
}
