// The device manual: where the Manual entry's browser starts, and the pane
// that shows it. The device names its manual in its preferences; an empty
// name means the manual site's contents page, and "disabled" means no
// manual at all. Only web addresses are opened: anything else the device
// sends is logged and replaced by the contents page, so a device cannot
// point the embedded browser at local files or other schemes.
#pragma once

#include "base/string.h"

class IWindow;

// The manual site the contents page lives on (a setting of the program;
// "https://wiki.quillane.example" unless changed).
extern char const DEFAULT_MANUAL_SITE[];
string getManualSite();
void setManualSite(string const& site);

// The device's manual address meaning "no Manual entry".
extern char const MANUAL_DISABLED[];

// True for an address that starts with "http://" or "https://" (any case).
bool isWebAddress(string const& address);
// The contents page of the site; a site that is no web address falls back
// to the default site.
string manualContentsPage(string const& site);
// The start address for the device's manual address: itself when it is a
// web address, else (empty, or another scheme, which logs a warning) the
// site's contents page.
string manualStartAddress(string const& deviceAddress, string const& site);

// Loads the Back and Forward icons that every manual pane shares (kept
// until the process ends); later calls do nothing.
void loadManualIcons();

// A new manual pane ("Manual", with Back, Forward and TOC) over a browser
// starting at the address; the pane's window answers cast(1).
IWindow* createManualWindow(string const& address);
