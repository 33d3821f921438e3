// The ActiveX host against a small control of the test's own, registered in
// this process: in-place activation over the host, the site's fixed answers,
// status texts (ASCII, a character above 0xFF, null) reaching the status
// text, each failing step's log line with everything released, and the
// references on the host and the status text given back. Then the web
// browser window in the tests' setting (no HTML engine): the message, the
// no-op navigation, its sizes, the address cut at 255, and web-browser.png
// with its two lines of text.
#include <windows.h>
#include <ole2.h>

#include "gui_support.h"
#include "log_capture.h"

#include "uik/activex.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/web_browser.h"
#include "uik/status_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// {6A3C2E71-5B0D-4C8E-9F14-2D7A90C3B815}
const GUID TestControlClass = {
    0x6a3c2e71, 0x5b0d, 0x4c8e, {0x9f, 0x14, 0x2d, 0x7a, 0x90, 0xc3, 0xb8, 0x15}};

// Drives the ActiveX host with a control registered by this process under its own class, so every
// step of in-place activation is seen from the control's side. Failure and g_setClientSiteFirst
// choose how the control behaves, and the fixture resets them before each test. TestControl
// records each answer of its site in g_seen during DoVerb, and g_seen.liveControls counts controls
// not yet deleted, so a test can check that every path releases the control. RecordedStatus
// collects the texts the host's frame passes on. The web browser tests then check the fallback
// window, its sizes and its drawing.
enum Failure { None, NoOleObject, NoInPlaceObject, NoWindow };

// What the control saw of its site while it activated.
struct Seen {
    // One HRESULT for each question activate asks, in the order asked.
    std::vector<HRESULT> answers;
    HWND siteWindow = nullptr;
    HWND parent = nullptr;
    bool zeroRects = false;
    bool noDocument = false;
    // Raised by each constructor and lowered by the final Release, so 0 means every control was
    // deleted.
    int liveControls = 0;
};
Seen g_seen;
Failure g_failure = None;
bool g_setClientSiteFirst = false;

class TestControl : public IOleObject, public IOleInPlaceObject {
public:
    TestControl() { ++g_seen.liveControls; }

    // IUnknown is answered even under NoOleObject, and it is answered as the IOleObject base,
    // which the cast in the first test depends on.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) ||
            (IsEqualIID(iid, IID_IOleObject) && g_failure != NoOleObject))
            *out = static_cast<IOleObject*>(this);
        else if (IsEqualIID(iid, IID_IOleInPlaceObject) && g_failure != NoInPlaceObject)
            *out = static_cast<IOleInPlaceObject*>(this);
        if (!*out)
            return E_NOINTERFACE;
        // A successful query adds a reference, so each interface handed out must be released once.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_count;
        // Count 0 deletes the control and its child window, whoever held the last reference.
        if (left == 0) {
            if (m_window)
                DestroyWindow(m_window);
            --g_seen.liveControls;
            delete this;
        }
        return left;
    }

    // --- IOleObject ---
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
        // AddRef comes before Release so that setting the same site again cannot free it in
        // between.
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
        *site = m_site;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                     LPCRECT) override {
        // Only UI activation with a site is accepted, so any other verb fails before g_seen is
        // touched.
        if (verb != OLEIVERB_UIACTIVATE || !site)
            return E_INVALIDARG;
        // When the host has already set the client site, it is kept as is. Otherwise the site from
        // DoVerb is taken, so the site is held once in both orders.
        if (!m_site)
            SetClientSite(site);
        g_seen.parent = parent;
        activate(site);
        // Under NoWindow no child window is made, so GetWindow fails and the host must give up.
        if (g_failure != NoWindow)
            m_window = CreateWindowExA(0, "STATIC", "test control", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                       10, parent, nullptr, nullptr, nullptr);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
        *status = g_setClientSiteFirst ? OLEMISC_SETCLIENTSITEFIRST : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // --- IOleInPlaceObject ---
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        *window = m_window;
        // A null window is reported as failure, which is the NoWindow case.
        return m_window ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT, LPCRECT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

    // Lets go of the site (what a control does when it is closed).
    void dropSite() { SetClientSite(nullptr); }

private:
    // Private because only Release may delete the control; a site still held is released here.
    virtual ~TestControl() {
        if (m_site)
            m_site->Release();
    }

    // What an in-place control asks of its site, every answer recorded.
    void activate(IOleClientSite* site) {
        std::vector<HRESULT>& a = g_seen.answers;
        // Cleared first, so a test sees only the answers of the last activation.
        a.clear();
        IOleInPlaceSite* inPlace = nullptr;
        a.push_back(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)));
        if (!inPlace)
            return;
        void* other = nullptr;
        // The host's site must not offer the frame directly; it is reached only through
        // GetWindowContext.
        a.push_back(site->QueryInterface(IID_IOleInPlaceFrame, &other)); // not offered
        a.push_back(site->SaveObject());
        a.push_back(site->GetMoniker(0, 0, nullptr));
        a.push_back(site->GetContainer(nullptr));
        a.push_back(site->ShowObject());
        a.push_back(site->OnShowWindow(TRUE));
        a.push_back(site->RequestNewObjectLayout());
        a.push_back(inPlace->CanInPlaceActivate());
        a.push_back(inPlace->OnInPlaceActivate());
        a.push_back(inPlace->GetWindow(&g_seen.siteWindow));
        a.push_back(inPlace->ContextSensitiveHelp(TRUE));
        IOleInPlaceFrame* frame = nullptr;
        // The document pointer and both rectangles are filled with values other than zero, so the
        // checks below can tell that the host wrote null and zeros into them.
        IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
        RECT position = {1, 2, 3, 4}, clip = {5, 6, 7, 8};
        OLEINPLACEFRAMEINFO info;
        info.cb = sizeof info;
        a.push_back(inPlace->GetWindowContext(&frame, &document, &position, &clip, &info));
        g_seen.noDocument = document == nullptr;
        g_seen.zeroRects = IsRectEmpty(&position) && position.left == 0 && position.top == 0 &&
                           clip.left == 0 && clip.right == 0 && info.hwndFrame == nullptr;
        a.push_back(inPlace->Scroll(SIZE{1, 1}));
        a.push_back(inPlace->OnUIActivate());
        a.push_back(inPlace->OnPosRectChange(&position));
        // The frame calls are made only when the host hands out a frame; each answer is added
        // after the site's.
        if (frame) {
            a.push_back(frame->GetBorder(nullptr));
            a.push_back(frame->RequestBorderSpace(nullptr));
            a.push_back(frame->SetBorderSpace(nullptr));
            a.push_back(frame->InsertMenus(nullptr, nullptr));
            a.push_back(frame->SetMenu(nullptr, nullptr, nullptr));
            a.push_back(frame->RemoveMenus(nullptr));
            a.push_back(frame->EnableModeless(TRUE));
            a.push_back(frame->TranslateAccelerator(nullptr, 0));
            a.push_back(frame->SetActiveObject(nullptr, nullptr));
            HWND frameWindow = nullptr;
            a.push_back(frame->GetWindow(&frameWindow));
            a.push_back(frame->SetStatusText(L"Loading page..."));
            // Two code units above 0xFF between plain characters: the status text should get the
            // low byte of each, 0x0141 giving 'A' and 0x20AC giving 0xAC.
            const wchar_t wide[] = {0x0141, L'x', 0x20AC, 0};
            a.push_back(frame->SetStatusText(wide));
            a.push_back(frame->SetStatusText(nullptr));
            // GetWindowContext handed out a reference to the frame, and the site was taken by
            // QueryInterface, so each is given back here.
            frame->Release();
        }
        inPlace->Release();
    }

    ULONG m_count = 0;
    IOleClientSite* m_site = nullptr;
    HWND m_window = nullptr;
};

// The factory is a member of the fixture and is never deleted, so its reference counts are fixed
// numbers.
class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The control starts at 0, is raised to 1 and then queried. The final Release leaves only
        // the reference the query added. When the query fails, the count falls back to 0 and the
        // control deletes itself.
        TestControl* control = new TestControl;
        control->AddRef();
        HRESULT hr = control->QueryInterface(iid, out);
        control->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

class RecordedStatus : public IStatusText {
public:
    void setText(string const& text) override {
        // The length is passed on, so a text with embedded zero bytes is kept whole.
        texts.push_back(std::string(text.c_str(), text.size()));
    }
    std::vector<std::string> texts;
};

class Host : public gui::TestTop {
public:
    Host() : gui::TestTop(WS_POPUP | WS_BORDER | WS_CLIPCHILDREN) {}
};

class ActiveX : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration is for this process only and is revoked in TearDown. That makes
        // createActiveXControl find the test control without the registry.
        OleInitialize(nullptr);
        ASSERT_EQ(S_OK, CoRegisterClassObject(TestControlClass, &m_factory, CLSCTX_INPROC_SERVER,
                                              REGCLS_MULTIPLEUSE, &m_cookie));
        host = new Host;
        host->create(nullptr);
        host->setBounds(nullptr, Rect(Point(50, 50), Point(320, 200)), 0);
        // The globals are reset after the host is built, so each test starts from a clean record
        // and no failure.
        g_seen = Seen();
        g_failure = None;
        g_setClientSiteFirst = false;
    }
    void TearDown() override {
        CoRevokeClassObject(m_cookie);
        // The host is destroyed and its messages are pumped before OLE shuts down, so the control
        // and the site are gone first.
        host->destroy();
        gui::loop();
        OleUninitialize();
    }

    Reference<Host> host;
    Factory m_factory;
    DWORD m_cookie = 0;
};

TEST_F(ActiveX, ActivatesInPlaceWithTheSitesFixedAnswers) {
    for (bool first : {false, true}) {
        SCOPED_TRACE(first ? "client site first" : "client site in DoVerb");
        g_setClientSiteFirst = first;
        Reference<RecordedStatus> status(new RecordedStatus);
        // Both counts are taken before creation, so at the end each can be checked to be back
        // where it was.
        int hostRefs = host->refCount(), statusRefs = status->refCount();
        IUnknown* control = nullptr;
        HWND window = createActiveXControl(host, TestControlClass, &control, status);
        ASSERT_NE(nullptr, window);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(host->getHandle(), g_seen.siteWindow) << "GetWindow answers the host";
        EXPECT_TRUE(g_seen.zeroRects);
        EXPECT_TRUE(g_seen.noDocument);
        EXPECT_EQ(host->getHandle(), g_seen.parent) << "no main window: the host is the parent";
        // In the order activate asks: the in-place site, the frame that is not offered,
        // SaveObject, GetMoniker and GetContainer. Then ShowObject, OnShowWindow,
        // RequestNewObjectLayout, CanInPlaceActivate, OnInPlaceActivate and GetWindow. Then
        // ContextSensitiveHelp, GetWindowContext, Scroll (S_FALSE), OnUIActivate and
        // OnPosRectChange. Then eight frame calls from GetBorder to TranslateAccelerator that
        // answer E_NOTIMPL. Last come SetActiveObject, the frame's GetWindow and the three status
        // texts: 29 answers in all.
        const HRESULT expected[] = {S_OK,      E_NOINTERFACE, E_FAIL,    E_NOTIMPL, E_NOTIMPL,
                                    S_OK,      S_OK,          E_NOTIMPL, S_OK,      S_OK,
                                    S_OK,      E_NOTIMPL,     S_OK,      S_FALSE,   S_OK,
                                    S_OK,      E_NOTIMPL,     E_NOTIMPL, E_NOTIMPL, E_NOTIMPL,
                                    E_NOTIMPL, E_NOTIMPL,     E_NOTIMPL, E_NOTIMPL, S_OK,
                                    S_OK,      S_OK,          S_OK,      S_OK};
        ASSERT_EQ(sizeof expected / sizeof expected[0], g_seen.answers.size());
        for (unsigned int i = 0; i < g_seen.answers.size(); ++i)
            EXPECT_EQ(expected[i], g_seen.answers[i]) << "answer " << i;
        ASSERT_EQ(3u, status->texts.size());
        EXPECT_EQ("Loading page...", status->texts[0]);
        EXPECT_EQ("Ax\xAC", status->texts[1]) << "the low byte of each code unit";
        EXPECT_EQ("", status->texts[2]) << "null sets the empty text";
        // While the control is alive its site keeps a reference on the host.
        EXPECT_GT(host->refCount(), hostRefs) << "the site holds the host";
        // The control lets its site go, then the last reference goes.
        static_cast<TestControl*>(static_cast<IOleObject*>(static_cast<void*>(control)))
            ->dropSite();
        // With the site already dropped, this last reference deletes the control. After that, the
        // host's and the status text's counts must be back to their starting values.
        releaseInterface(&control);
        EXPECT_EQ(0, g_seen.liveControls);
        EXPECT_EQ(hostRefs, host->refCount());
        EXPECT_EQ(statusRefs, status->refCount());
    }
}

TEST_F(ActiveX, EachFailureLogsReleasesAndAnswersNull) {
    const struct {
        Failure failure;
        char const* line;
    } cases[] = {
        {NoOleObject, "no IOleObject"},
        {NoInPlaceObject, "no IOleInPlaceObject"},
        {NoWindow, "GetWindow failed"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.line);
        g_failure = c.failure;
        Reference<RecordedStatus> status(new RecordedStatus);
        int hostRefs = host->refCount(), statusRefs = status->refCount();
        // A sentinel rather than null shows that a failure leaves the caller's pointer untouched.
        IUnknown* control = reinterpret_cast<IUnknown*>(8);
        LogCapture log;
        EXPECT_EQ(nullptr, createActiveXControl(host, TestControlClass, &control, status));
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(reinterpret_cast<IUnknown*>(8), control) << "set only on success";
        // Each failing step must release the control it made, so none is left alive.
        EXPECT_EQ(0, g_seen.liveControls) << "the control is released";
        EXPECT_EQ(hostRefs, host->refCount());
        EXPECT_EQ(statusRefs, status->refCount());
    }
    // This class is not registered, so both creation helpers must answer null.
    const GUID unknownClass = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    IUnknown* control = nullptr;
    EXPECT_EQ(nullptr, createActiveXControl(host, unknownClass, &control, nullptr));
    EXPECT_EQ(nullptr, createCOMObject(unknownClass, IID_IUnknown));
    LogCapture log;
    // A null host fails at once with its own log line and sets the out pointer to null.
    EXPECT_EQ(nullptr, createActiveXControl(nullptr, TestControlClass, &control, nullptr));
    EXPECT_TRUE(log.contains("no host window"));
    EXPECT_EQ(nullptr, control);
    // The test requires releaseInterface to do nothing on a null interface and on a null pointer
    // to one.
    releaseInterface(&control); // null: nothing
    releaseInterface(nullptr);
}

TEST_F(ActiveX, WebBrowserWindowWithoutAnHTMLEngine) {
    std::string longAddress = "http://127.0.0.1:8080/manual/";
    // Each piece adds 8 characters to a base of 29, so the loop stops at 301, past the 255 kept.
    while (longAddress.size() < 300)
        longAddress += "chapter/";
    Reference<RecordedStatus> status(new RecordedStatus);
    LogCapture log;
    Reference<IWebBrowserWindow> browser(createWebBrowserWindow(longAddress.c_str(), status));
    host->add(browser);
    host->layout();
    ShowWindow(host->getHandle(), SW_SHOWNORMAL);
    gui::loop();
    EXPECT_FALSE(browser->hasBrowser()) << log.text();
    // Wine's control activates and answers the browser interface, but with
    // the HTML engine off it would never show a page.
    EXPECT_TRUE(log.contains("web browser cannot render pages")) << log.text();
    EXPECT_EQ(255u, browser->getStartAddress().size());
    EXPECT_EQ(longAddress.substr(0, 255), std::string(browser->getStartAddress().c_str()));
    // With no browser, navigation does nothing; these calls must simply return.
    browser->goBack(nullptr);
    browser->goForward(nullptr);
    browser->goHome(nullptr);
    EXPECT_TRUE(browser->isRealized());
    const struct {
        int w, h;
        Point expected;
    } sizes[] = {{0, 0, Point(100, 50)},
                 {-1, -1, Point(600, 500)},
                 {800, -1, Point(800, 500)},
                 {30, 700, Point(100, 700)}};
    // As the table shows, -1 takes 600 by 500, a width of 0 or 30 comes back as 100, and sizes
    // given above those are kept.
    for (auto const& s : sizes)
        EXPECT_EQ(s.expected, browser->computeSize(s.w, s.h)) << s.w << "x" << s.h;
}

// The columns from the first to the last pixel in the band's rows that is
// not the background; 0 when all are.
int inkWidth(gui::Picture const& picture, Rect const& band, COLORREF background) {
    // Starting with first past last, a band with no ink leaves last below first, so 0 is returned.
    // With ink only at columns 10 and 14, the answer is 14 - 10 + 1 = 5.
    int first = band.right, last = band.left - 1;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x)
            if (picture.at(Point(x, y)) != background) {
                first = x < first ? x : first;
                last = x > last ? x : last;
            }
    return last >= first ? last - first + 1 : 0;
}

TEST_F(ActiveX, WebBrowserScreenshot) {
    std::string const address = "http://127.0.0.1:8080/manual/index.html";
    Reference<IWebBrowserWindow> browser(createWebBrowserWindow(address.c_str(), nullptr));
    host->add(browser);
    // A wider host than the fixture's, so both lines of text fit within the band checked below.
    host->setBounds(nullptr, Rect(Point(50, 50), Point(420, 160)), 0);
    host->layout();
    ShowWindow(host->getHandle(), SW_SHOWNORMAL);
    gui::loop();
    // The browser window is painted now, so the capture below holds its text.
    UpdateWindow(browser->getHandle());
    // The scene: the window of its own fills the host and says there is no
    // browser, then shows the address.
    ASSERT_FALSE(browser->hasBrowser());
    HWND shown = browser->getHandle();
    ASSERT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ(host->getHandle(), GetParent(shown));
    RECT client;
    GetClientRect(host->getHandle(), &client);
    EXPECT_EQ(Rect(0, 0, client.right, client.bottom), browser->getBounds());

    gui::Picture picture = gui::captureWindow(host->getHandle());
    EXPECT_TRUE(gui::savePNG(picture, gui::screenshotDir() + "/web-browser.png"));
    // Two lines of text, measured as the window measures them, on the window
    // colour: each line's ink spans its text, give or take the glyphs' side
    // bearings.
    Reference<IDC> dc(createWindowDC(browser));
    dc->selectFont(getDefaultGUIFont());
    std::string const message = "Web browser not available";
    // One line's height in the default GUI font; the second line starts 4 pixels below the first.
    int line = dc->getTextSize(message.c_str()).y;
    // The bands are placed from the window's point (8,8) given in screen coordinates, and width
    // leaves 8 pixels on each side of the host's client area.
    Point origin = browser->toScreen(Point(8, 8));
    int width = client.right - 16;
    const struct {
        Rect band;
        std::string text;
    } lines[] = {{Rect(origin, Point(width, line)), message},
                 {Rect(Point(origin.x, origin.y + line + 4), Point(width, line)), address}};
    COLORREF background = GetSysColor(COLOR_WINDOW);
    // Each line's ink must be within 4 pixels of the width the DC measures for its text.
    for (auto const& l : lines)
        EXPECT_NEAR(dc->getTextSize(l.text.c_str()).x, inkWidth(picture, l.band, background), 4)
            << l.text;
    // An 8-pixel band starting 4 pixels below the second line must hold no ink at all.
    Rect below(Point(origin.x, origin.y + 2 * line + 8), Point(width, 8));
    EXPECT_EQ(0, inkWidth(picture, below, background)) << "nothing else is drawn";
}

} // namespace
