// The browser control's own interface, kept in a file of its own: the
// platform header that declares it also declares an IFont of its own, which
// clashes with the toolkit's.
#pragma once

struct IUnknown;
struct IWebBrowser2;

// The control's browser interface (one reference), or null.
IWebBrowser2* queryWebBrowser(IUnknown* control);
void navigateBrowser(IWebBrowser2* browser, unsigned short const* address);
void browserBack(IWebBrowser2* browser);
void browserForward(IWebBrowser2* browser);
void releaseBrowser(IWebBrowser2* browser);
