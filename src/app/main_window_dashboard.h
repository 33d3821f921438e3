// The main window's dashboard after login: five live values of the device
// (time, date, processor load, free memory, uptime) as monitor applets,
// registered and shown at once, so that a first login already sees them (a
// session that saved its own dashboard replaces them with what it saved). A
// device whose descriptors lack one of the objects or slots gets the others;
// the missing one is logged.
#pragma once

class IObject;

// The object of the shared holder at the device path (hops ended by
// 0xffffffff), with the holder opened so that it reads the object and
// keeps it current; null, with a log line, when no descriptor made one.
IObject* deviceObjectAt(unsigned int const* path);

// Registers a monitor applet of the object's slot under the label; skipped
// with a log line when the object or the slot is missing. True when added.
bool addDashboardItem(char const* slotName, char const* label, IObject* object);
