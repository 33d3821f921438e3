// Where the manual starts: the manual site setting and the address rule.
#include "app/manual_window.h"

#include "base/stream.h"

char const DEFAULT_MANUAL_SITE[] = "https://wiki.quillane.example";
char const MANUAL_DISABLED[] = "disabled";

namespace {
char const CONTENTS_PAGE[] = "/wiki/Manual:TOC";

// Built on first use and shared by the getter and setter, so a site set once stays for every later
// call.
string& manualSite() {
    static string site(DEFAULT_MANUAL_SITE);
    return site;
}
} // namespace

string getManualSite() {
    return manualSite();
}

void setManualSite(string const& site) {
    manualSite() = site;
}

bool isWebAddress(string const& address) {
    return startsWithIgnoringCase(address, "http://") ||
           startsWithIgnoringCase(address, "https://");
}

string manualContentsPage(string const& site) {
    // Every trailing slash is stripped before the page path is added, so a site given with one or
    // more trailing slashes gives the same page as without.
    string base = isWebAddress(site) ? site : string(DEFAULT_MANUAL_SITE);
    while (!base.empty() && base[base.size() - 1] == '/')
        base = base.substr(0, base.size() - 1);
    return base + CONTENTS_PAGE;
}

string manualStartAddress(string const& deviceAddress, string const& site) {
    if (isWebAddress(deviceAddress))
        return deviceAddress;
    // An empty device address gives the contents page silently; only a non-empty address that is
    // not a web address is logged.
    if (!deviceAddress.empty())
        logStream << "WARNING: manual address is not a web address, opening the contents page"
                  << endl;
    return manualContentsPage(site);
}
