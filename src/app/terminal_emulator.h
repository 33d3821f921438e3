// The terminal emulator behind every terminal window: the cell model of a
// VT102-style terminal (screen, history, alternate screen, cursor, scrolling
// region, character sets) with the decoder of the received byte stream.
// It knows no window: its widget feeds it bytes, paints from its lines and
// sends keystrokes through it; what the terminal sends to the host leaves
// through the output listener as DataEvents, and scrolling, clearing and
// screen switches are signalled to the change listener.
#pragma once

#include "app/terminal_cell.h"
#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"

class EventListener;

class TerminalEmulator : public virtual IBase {
public:
    // Decodes the bytes into the screen and returns the changed cells as a
    // rectangle in cell units (empty when nothing changed). The change
    // listener hears at most once per call, after the bytes are decoded.
    virtual Rect write(string const& bytes) = 0;

    // The line with that absolute index in the current screen (0 is the
    // oldest history line), or a shared empty line outside the stored ones.
    virtual TerminalLine const& getLine(int index) const = 0;
    // The stored cell at (column, absolute line index), or null; the painter
    // marks the cursor cell through it.
    virtual TerminalCell* getCell(int column, int index) = 0;
    // Absolute index of the top visible row: the number of history lines.
    virtual int getFirst() const = 0;
    // Stored lines of the current screen, history included.
    virtual int getLineCount() const = 0;

    virtual int getColumns() const = 0;
    virtual int getRows() const = 0;
    // Resizing; sizes below one row or column are taken as one.
    virtual void setRows(int rows) = 0;
    virtual void setColumns(int columns) = 0;

    // 0-based, relative to the visible screen.
    virtual int getCursorColumn() const = 0;
    virtual int getCursorRow() const = 0;
    virtual bool isCursorKeyApplication() const = 0;

    // Hands the bytes to the output listener as one DataEvent; nothing when
    // none is set.
    virtual void sendToHost(string const& bytes) = 0;

    // Each holds one reference on its listener; null removes it.
    virtual void setOutputListener(EventListener* listener) = 0;
    virtual void setChangeListener(EventListener* listener) = 0;
};

// A new emulator (count 0) of 80 columns and 24 rows in its initial state.
TerminalEmulator* createTerminalEmulator();
