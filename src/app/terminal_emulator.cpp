// The terminal emulator: the cell model and its decoder behind one object,
// with the two listeners through which it talks to its widget.
#include "app/terminal_emulator.h"

#include "app/data_event.h"
#include "app/terminal_model.h"
#include "app/terminal_parser.h"
#include "uik/event.h"

namespace {

// Emulator is handed to its own parser as the TerminalHost, privately, so only the parser sees it
// in that role.
class Emulator : public TerminalEmulator, private TerminalHost {
public:
    // m_model is declared before m_parser, so it is fully built when the parser is constructed
    // with it.
    Emulator() : m_parser(m_model, *this) {}

    Rect write(string const& bytes) override {
        // A listener may drop the widget's last reference to us.
        Reference<Emulator> self(this);
        // beginWrite clears the dirty rectangle and notes the cursor; endWrite adds the old and
        // new cursor cells when the cursor moved.
        m_model.beginWrite();
        m_parser.feed(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
        Rect dirty = m_model.endWrite();
        // takeChanged clears the flag, so a write that scrolled many times still notifies once,
        // after every byte is decoded.
        if (m_model.takeChanged() && m_changeListener) {
            Reference<IBase> event(createEvent());
            // The local reference keeps the listener alive even if its handler replaces or removes
            // itself through setChangeListener.
            Reference<EventListener> listener(m_changeListener);
            listener->onEvent(event);
        }
        return dirty;
    }

    TerminalLine const& getLine(int index) const override { return m_model.line(index); }
    TerminalCell* getCell(int column, int index) override { return m_model.cell(column, index); }
    int getFirst() const override { return m_model.screen().first(); }
    int getLineCount() const override { return m_model.screen().lineCount(); }
    int getColumns() const override { return m_model.columns(); }
    int getRows() const override { return m_model.rows(); }
    void setRows(int rows) override { m_model.setRows(rows); }
    void setColumns(int columns) override { m_model.setColumns(columns); }
    int getCursorColumn() const override { return m_model.column(); }
    int getCursorRow() const override { return m_model.row(); }
    bool isCursorKeyApplication() const override { return m_model.cursorKeyApplication(); }

    void sendToHost(string const& bytes) override {
        if (!m_outputListener)
            return;
        Reference<IBase> event(createDataEvent(bytes));
        // The same guard for the output listener.
        Reference<EventListener> listener(m_outputListener);
        listener->onEvent(event);
    }

    void setOutputListener(EventListener* listener) override { m_outputListener = listener; }
    void setChangeListener(EventListener* listener) override { m_changeListener = listener; }

private:
    TerminalModel m_model;
    TerminalParser m_parser;
    Reference<EventListener> m_outputListener;
    Reference<EventListener> m_changeListener;
};

} // namespace

TerminalEmulator* createTerminalEmulator() {
    return new Emulator;
}
