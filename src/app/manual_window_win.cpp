// The manual pane: an MDI pane whose toolbar goes back, forward and to the
// start page of the web browser window it holds, with the browser's status
// line in its status bar. The two arrow icons are shared by every manual
// pane and live until the process ends.
#include <windows.h>

#include "app/manual_window.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/mdi.h"
#include "uik/status_text.h"
#include "uik/toolbar.h"
#include "uik/web_browser.h"
#include "widgets/status_bar.h"

namespace {
int const BACK_BITMAP_ID = 420;
int const FORWARD_BITMAP_ID = 421;
unsigned int const STATUS_FIELD = 1;
int const PAGE_WIDTH = 460;
int const PAGE_HEIGHT = 340;

enum ManualToolId { ToolBack = 0, ToolForward = 1, ToolEmpty = 2, ToolContents = 3 };

IIcon* arrowIcon(int bitmap) {
    // Held for the life of the process.
    static Reference<IIcon> back = loadIconFromBitmap(getInstanceHandle(), BACK_BITMAP_ID, 0);
    static Reference<IIcon> forward = loadIconFromBitmap(getInstanceHandle(), FORWARD_BITMAP_ID, 0);
    return bitmap == BACK_BITMAP_ID ? back.get() : forward.get();
}

// Holds the browser over its whole area. A new pane is offered no size by
// its layout; the frame then asks for a page's worth (460 x 340 at 96 DPI, which is also
// its least size: the layout asks both alike).
class ManualFrame : public IWindow {
public:
    void realize(IWindow* parent) override { createLightweight(parent); }
    void layout() override {
        if (IWindow* browser = getChild(nullptr))
            browser->setBounds(nullptr, getClientAreaBounds(), 0);
    }
    Point computeSize(int width, int height) override {
        return Point(width > 0 ? width : dpiScale(PAGE_WIDTH),
                     height > 0 ? height : dpiScale(PAGE_HEIGHT));
    }
};
} // namespace

void loadManualIcons() {
    arrowIcon(BACK_BITMAP_ID);
}

namespace {
template <class Member> EventListener* browserListener(IWebBrowserWindow* browser, Member member) {
    return createMemberListener(browser, member);
}
} // namespace

IWindow* createManualWindow(string const& address) {
    IMDIPane* pane = createMDIPane("Manual", nullptr, 0, 0);
    IToolbar* toolbar = createToolbar(false);
    pane->setTop(toolbar);
    IStatusBar* status = createStatusBar();
    status->addField(STATUS_FIELD);
    pane->setBottom(status);
    Reference<IStatusText> statusText = createStatusText(status, STATUS_FIELD);
    IWebBrowserWindow* browser = createWebBrowserWindow(address, statusText);

    toolbar->addButton(ToolBack, "", arrowIcon(BACK_BITMAP_ID), "Back");
    toolbar->addButton(ToolForward, "", arrowIcon(FORWARD_BITMAP_ID), "Forward");
    toolbar->addSeparator(ToolEmpty);
    toolbar->addButton(ToolContents, "TOC", nullptr, "");
    toolbar->setListener(ToolBack, browserListener(browser, &IWebBrowserWindow::goBack));
    toolbar->setListener(ToolForward, browserListener(browser, &IWebBrowserWindow::goForward));
    toolbar->setListener(ToolContents, browserListener(browser, &IWebBrowserWindow::goHome));

    IWindow* frame = new ManualFrame;
    frame->add(browser);
    pane->setCenter(frame);
    return pane;
}
