// The web browser window (see web_browser.h). The control comes from the
// ActiveX host; a control that activates but has no HTML engine behind it
// (the document class is not registered) would stay blank for ever, so that
// case is found with a probe and handled like a missing control: a canvas of
// the window's own paints "Web browser not available" and the address.
#include <windows.h>
#include <ole2.h>

#include "base/stream.h"
#include "uik/activex.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/status_text.h"
#include "uik/web_browser.h"
#include "uik/web_browser_control.h"

namespace {

// m_address has one more element than this, for the terminator.
const unsigned int MaxAddress = 255;
const char* const UnavailableText = "Web browser not available";

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const GUID WebBrowserClass = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {25336920-03F9-11CF-8FD0-00AA00686F13}: the HTML document the control
// renders pages with.
const GUID HTMLDocumentClass = {
    0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

// The document is created only to learn whether its class can be made, and is released at once.
bool canRenderPages() {
    IUnknown* document = static_cast<IUnknown*>(createCOMObject(HTMLDocumentClass, IID_IUnknown));
    if (!document)
        return false;
    document->Release();
    return true;
}

class WebBrowserWindow : public IWebBrowserWindow {
public:
    WebBrowserWindow(string const& address, IStatusText* status)
        : m_status(status), m_browser(nullptr), m_control(nullptr) {
        // Longer addresses are cut: 300 characters keep 255, and m_address[255] becomes 0. Each
        // byte goes through unsigned char, so bytes above 127 become units 128 to 255 rather than
        // negative values. The shown address is cut the same way.
        unsigned int n = address.size() < MaxAddress ? address.size() : MaxAddress;
        for (unsigned int i = 0; i < n; ++i) {
            m_address[i] = static_cast<unsigned char>(address[i]);
            m_shownAddress += address[i];
        }
        m_address[n] = 0;
    }

    // The control window is destroyed only while this window is realised. The browser reference is
    // always dropped here.
    ~WebBrowserWindow() override {
        if (m_control && isRealized())
            destroyControl();
        if (m_browser)
            releaseBrowser(m_browser);
    }

    // The control is created first, then its browser interface is queried, then the engine is
    // probed. The unknown is released on every path. If either step fails, the control's window is
    // destroyed and a plain child canvas takes its place to paint the notice.
    void realize(IWindow* parent) override {
        IUnknown* unknown = nullptr;
        HWND control = createActiveXControl(parent, WebBrowserClass, &unknown, m_status);
        IWebBrowser2* browser = queryWebBrowser(unknown);
        if (!browser) {
            logStream << "no IWebBrowser2" << endl;
        } else if (!canRenderPages()) {
            logStream << "web browser cannot render pages" << endl;
            releaseBrowser(browser);
            browser = nullptr;
        }
        releaseInterface(&unknown);
        if (!browser) {
            if (control)
                DestroyWindow(control);
            createCanvas(parent, static_cast<int>(WS_CHILD), 0, false, nullptr);
            return;
        }
        m_control = control;
        HWND host = parent ? parent->getHandle() : nullptr;
        // Reparents the control when it was created under another window than the parent's handle.
        if (host && GetParent(control) != host)
            SetParent(control, host);
        createAlienWindow(parent, control);
        // Replaces a browser kept from an earlier realize before navigating to the start address.
        if (m_browser)
            releaseBrowser(m_browser);
        m_browser = browser;
        goHome(nullptr);
    }

    Point computeSize(int width, int height) override {
        // -1 stands for the default of 600 by 500, and the result is at least 100 by 50. (50, -1)
        // gives (100, 500).
        width = width == -1 ? 600 : width;
        height = height == -1 ? 500 : height;
        return Point(width > 100 ? width : 100, height > 50 ? height : 50);
    }

    bool onMsg(unsigned int msg, WParam, LParam, LParam* result) override {
        // With a control the paint is left to default handling. Only the fallback canvas paints
        // the notice.
        if (msg != WM_PAINT || m_control)
            return false;
        paintUnavailable();
        *result = 0;
        return true;
    }

    void goBack(IBase*) override {
        if (m_browser)
            browserBack(m_browser);
    }
    void goForward(IBase*) override {
        if (m_browser)
            browserForward(m_browser);
    }
    void goHome(IBase*) override {
        if (!m_browser)
            return;
        navigateBrowser(m_browser, m_address);
    }

    // The browser reference is kept until the destructor, so hasBrowser stays true after this.
    void destroyControl() override {
        if (!m_control)
            return;
        DestroyWindow(m_control);
        m_control = nullptr;
        detach();
    }

    bool hasBrowser() override { return m_browser != nullptr; }
    string getStartAddress() override { return m_shownAddress; }

private:
    void paintUnavailable() {
        Reference<IDC> dc(createPaintDC(this));
        if (!dc)
            return;
        Rect client = getClientAreaBounds();
        dc->fillRect(client, Reference<IBrush>(createSolidBrush(SysColor(COLOR_WINDOW))));
        dc->selectFont(getDefaultGUIFont());
        dc->setBkMode(TRANSPARENT);
        dc->setTextColor(SysColor(COLOR_WINDOWTEXT));
        Point line = dc->getTextSize(UnavailableText);
        // The width of client - 16 leaves 8 pixels on each side. The address goes one text height
        // plus 4 below the notice, so with lines of 16 it starts at top + 28.
        dc->drawText(client.left + 8, client.top + 8, UnavailableText, client.width() - 16, true,
                     true);
        dc->drawText(client.left + 8, client.top + 8 + line.y + 4, m_shownAddress,
                     client.width() - 16, true, true);
    }

    Reference<IStatusText> m_status;
    IWebBrowser2* m_browser;
    HWND m_control;
    // The start address as null-terminated 16-bit units, the form navigateBrowser passes to the
    // control.
    unsigned short m_address[MaxAddress + 1];
    string m_shownAddress;
};

} // namespace

IWebBrowserWindow* createWebBrowserWindow(string const& address, IStatusText* status) {
    return new WebBrowserWindow(address, status);
}
