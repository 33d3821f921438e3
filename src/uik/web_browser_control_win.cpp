// Calls on the browser control's interface (see web_browser_control.h).
#include <windows.h>
#include <exdisp.h>

#include "uik/web_browser_control.h"

namespace {

// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
const GUID WebBrowser2Interface = {
    0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

} // namespace

// A null control gives null without any call. On success QueryInterface adds one reference, which
// the caller drops with releaseBrowser.
IWebBrowser2* queryWebBrowser(IUnknown* control) {
    IWebBrowser2* browser = nullptr;
    if (!control ||
        FAILED(control->QueryInterface(WebBrowser2Interface, reinterpret_cast<void**>(&browser))))
        return nullptr;
    return browser;
}

void navigateBrowser(IWebBrowser2* browser, unsigned short const* address) {
    // Navigate takes a BSTR, so the null-terminated address is copied and the copy is freed after
    // the call. Navigate's result is not checked.
    BSTR text = SysAllocString(reinterpret_cast<OLECHAR const*>(address));
    browser->Navigate(text, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(text);
}

void browserBack(IWebBrowser2* browser) {
    browser->GoBack();
}

void browserForward(IWebBrowser2* browser) {
    browser->GoForward();
}

void releaseBrowser(IWebBrowser2* browser) {
    browser->Release();
}
