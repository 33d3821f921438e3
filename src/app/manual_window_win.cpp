// The manual pane: an MDI pane whose toolbar goes back, forward and to the
// start page of the web browser window it holds, with the browser's status
// line in its status bar. The two arrow icons are shared by every manual
// pane and live until the process ends.
#include <windows.h>

#include "app/manual_window.h"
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

enum ManualToolId { ToolBack = 0, ToolForward = 1, ToolEmpty = 2, ToolContents = 3 };

IIcon* arrowIcon(int bitmap) {
    // Held for the life of the process.
    static Reference<IIcon> back = loadIconFromBitmap(getInstanceHandle(), BACK_BITMAP_ID, 0);
    static Reference<IIcon> forward = loadIconFromBitmap(getInstanceHandle(), FORWARD_BITMAP_ID, 0);
    return bitmap == BACK_BITMAP_ID ? back.get() : forward.get();
}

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

    pane->setCenter(browser);
    return pane;
}
