// An object's form opened through the window manager. Objects live below the
// window manager and are no window producers themselves, so each object gets
// one producer while a window of it is open: opening the same object again
// raises that window instead of making a second one.
#pragma once

class IBase;
class IObject;
class IWindowProducer;

// The object's producer (count 0 when new): the window manager holds it
// while the window is open, and it forgets the object when released.
IWindowProducer* getObjectProducer(IObject* object);
// The producer of a lookup answer that is a device object (the window
// manager's finder for saved object windows), or null.
IWindowProducer* producerOfObjectAnswer(IBase* answer);
// Opens (or raises) the object's own form window; false when none opened.
bool openObjectWindow(IObject* object);
// Lets the layers below open object windows: hyperlink fields open the
// object they name, and saved object windows reopen after a login. The
// program calls it once at start.
void installObjectWindows();
