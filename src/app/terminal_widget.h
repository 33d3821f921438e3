// The terminal widget: a lightweight window that shows one terminal
// emulator with a vertical scroll bar over its history, sends what the user
// types through the emulator's output listener, and lets the user select,
// copy and paste. It knows nothing of the device: its owner feeds it the
// received bytes (write) and carries the output to the device.
#pragma once

#include "base/string.h"
#include "uik/window.h"

class EventListener;

class TerminalWidget : public IWindow {
public:
    // The receiver of every byte the terminal sends (keys, pasted text,
    // answers), as DataEvents.
    virtual void setOutputListener(EventListener* listener) = 0;
    // Told with a plain event after every layout that may have changed the
    // number of rows or columns.
    virtual void setResizeListener(EventListener* listener) = 0;
    // Bytes for the screen: decoded, and the changed cells repainted at once.
    virtual void write(string const& bytes) = 0;
    virtual int getColumns() = 0;
    virtual int getRows() = 0;
};

// A new widget (count 0) over a new 80 x 24 emulator.
TerminalWidget* createTerminal();
