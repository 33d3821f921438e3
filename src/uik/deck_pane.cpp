// The deck pane window over its arithmetic.
#include "uik/deck_layout.h"
#include "uik/pane_window.h"
#include "uik/panes.h"

namespace {

// The window side of the deck: it keeps one DeckLayout and hands it the pane's own children on
// each call, both for sizing and for the label-column protocol.
class DeckPane : public IDeckPane, public IFieldTable {
public:
    void realize(IWindow* parent) override { createLightweight(parent); }
    // Each static_cast yields the pointer to the matching base. Any other id falls through to the
    // window's own cast.
    void* cast(unsigned int id) override {
        if (id == IDeckPane::ID)
            return static_cast<IDeckPane*>(this);
        if (id == IFieldTable::ID)
            return static_cast<IFieldTable*>(this);
        return IWindow::cast(id);
    }

    // A relayout happens only when the layout reports that the shown page changed.
    void setCurrent(int index) override {
        if (m_layout.setCurrent(WindowChildren(this).list(), index))
            relayout();
    }

    Point computeSize(int width, int height) override {
        return m_layout.computeSize(WindowChildren(this).list(), width, height);
    }
    int getBaseline(int height) override {
        return m_layout.getBaseline(WindowChildren(this).list(), height);
    }
    // Children are placed inside the client area bounds.
    void layout() override { m_layout.layout(BatchedPass(this).list(), getClientAreaBounds()); }

    // Both protocol calls cover every page, so the label column stays put across page switches.
    unsigned int minimumColumnWidth() override {
        return m_layout.minimumColumnWidth(WindowChildren(this).list());
    }
    void setColumnWidth(unsigned int width) override {
        m_layout.setColumnWidth(WindowChildren(this).list(), width);
    }

private:
    DeckLayout m_layout;
};

} // namespace

// The new deck starts with current -1: no page is shown until setCurrent.
IDeckPane* createDeckPane() {
    return new DeckPane;
}
