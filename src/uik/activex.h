// Hosting a foreign control inside a toolkit window: COM objects made by
// class id, and an ActiveX control activated in place with a minimal site
// whose answers are fixed and mostly negative. The one thing the site
// forwards is the control's status-bar text, to an IStatusText.
#pragma once

struct _GUID;
struct HWND__;
struct IUnknown;
class IStatusText;
class IWindow;

// An in-process object of the class, asked for the interface; null when
// either fails.
void* createCOMObject(_GUID const& classId, _GUID const& interfaceId);
// Releases the held interface when there is one (the pointer stays as it is).
void releaseInterface(IUnknown** held);

// Creates the control, activates it in place over the host window and
// answers the control's window; the control's IUnknown (one reference) goes
// to *control. Null, with a log line and nothing held, on any failure.
HWND__* createActiveXControl(IWindow* host, _GUID const& classId, IUnknown** control,
                             IStatusText* status);
