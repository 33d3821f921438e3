// Installs what lets the layers below open object windows: the hyperlink
// fields' opener and the window manager's finder of a saved object window's
// producer. Windows-only, as the link view is (the build tells by the
// include of windows.h).
#include <windows.h>

#include "objwin/object_producer.h"

#include "views/address_views.h"
#include "widgets/window_manager.h"

void installObjectWindows() {
    setLinkOpener([](IObject* object) { openObjectWindow(object); });
    setProducerOfAnswer(producerOfObjectAnswer);
}
