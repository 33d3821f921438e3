// Shared set-up of the window tests that run a form over a simulated
// device: a link to a device whose admin may do everything, the admin's
// login over it, the pump that moves its traffic, and typing into an edit.
#pragma once

#include <windows.h>

#include "widgets/widget_gui.h"

#include "data/admin_link.h"
#include "devsim/core/state_service.h"
#include "devsim/core/device_state.h"
#include "widgets/text_edit.h"

#include <vector>

using linktest::newAdminLink;

// Moves the link's traffic both ways, then the window messages for a while.
inline void pumpLink(linktest::DeviceLink* link) {
    linktest::pumpDevice(link);
    wgui::pumpFor(20);
}

// Makes link the current connection and logs the admin in over it, with
// the login's log lines kept out of the output.
inline void logInAdmin(linktest::DeviceLink* link) {
    linktest::logInAsAdmin(link);
    wgui::pumpFor(20);
}

// Adds to the link's device a state service for each of the loaded state's
// objects at path; the last one added, or null where none is at path.
inline devsim::StateService* addStateService(linktest::DeviceLink* link,
                                             std::vector<devsim::StatePath> const& state,
                                             std::vector<unsigned int> const& path) {
    devsim::StateService* service = nullptr;
    for (devsim::StatePath const& object : state)
        if (object.path == path)
            link->device.addService(service = new devsim::StateService(object));
    return service;
}

// A new top window of the given bounds that the window fills, opened.
inline wgui::Host* openInHost(IWindow* window, Rect const& bounds) {
    wgui::Host* host = new wgui::Host(bounds);
    host->fillWithChild = true;
    host->add(window);
    wgui::open(host);
    return host;
}

// Replaces the text of an edit by typing text into it. The keys go to the
// edit itself, so that a window of another program on the shared display
// cannot take them.
inline void typeInto(IWindow* edit, char const* text) {
    edit->requestFocus();
    wgui::pump();
    static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
    for (char const* c = text; *c; ++c)
        wgui::postChar(edit->getHandle(), *c);
    wgui::pumpFor(30);
}

// Every window in the window's tree that answers the interface id, in
// window order.
inline void collectAnswering(IWindow* window, unsigned int id, std::vector<IWindow*>& out) {
    if (window->cast(id))
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectAnswering(child, id, out);
}

// Every edit in the window's tree, in window order.
inline void collectEdits(IWindow* window, std::vector<IWindow*>& out) {
    collectAnswering(window, ITextEdit::ID, out);
}
