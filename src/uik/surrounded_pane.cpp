// The surrounded pane window over its arithmetic. Its positions hold plain
// pointers beside the child array, which holds the references; a child that
// leaves the pane (destroyed or removed) leaves its position too, so a later
// layout never reaches a window that is gone.
#include "uik/pane_window.h"
#include "uik/panes.h"
#include "uik/surrounded_layout.h"

namespace {

// Indexes into m_slots; PositionCount is the array's size.
enum Position { Top, Bottom, Left, Right, Centre, PositionCount };

// Besides the pane interface, it answers the label-column protocol by passing it through the
// arithmetic to the centre child.
class SurroundedPane : public ISurroundedPane, public IFieldTable {
public:
    SurroundedPane(int hgap, int vgap) : m_layout(hgap, vgap) {
        for (int i = 0; i < PositionCount; ++i)
            m_slots[i] = nullptr;
    }

    void realize(IWindow* parent) override { createLightweight(parent); }
    void* cast(unsigned int id) override {
        if (id == ISurroundedPane::ID)
            return static_cast<ISurroundedPane*>(this);
        if (id == IFieldTable::ID)
            return static_cast<IFieldTable*>(this);
        return IWindow::cast(id);
    }

    // These only store the values; nothing here lays the pane out again.
    void setInsets(Insets const& insets) override { m_layout.insets = insets; }
    void setGaps(int hgap, int vgap) override {
        m_layout.hgap = hgap;
        m_layout.vgap = vgap;
    }
    void setCenter(IWindow* window) override { put(Centre, window); }
    void setTop(IWindow* window) override { put(Top, window); }
    void setBottom(IWindow* window) override { put(Bottom, window); }
    void setLeft(IWindow* window) override { put(Left, window); }
    void setRight(IWindow* window) override { put(Right, window); }

    // Every position holding the child is cleared, in case one window was put in several. Only
    // then does the window leave the child array.
    void remove(IWindow* child) override {
        for (int i = 0; i < PositionCount; ++i) {
            if (m_slots[i] == child)
                m_slots[i] = nullptr;
        }
        IWindow::remove(child);
    }

    // The sizing calls build their children without a bounds context; only layout places children.
    Point computeSize(int width, int height) override {
        Children c(this, nullptr);
        return m_layout.computeSize(c.positions, width, height);
    }
    int getBaseline(int height) override {
        Children c(this, nullptr);
        return m_layout.getBaseline(c.positions, height);
    }
    void layout() override {
        // Unlike the stack pane, this pane places its children through one bounds context made for
        // this pass.
        Reference<IBoundsContext> context(createBoundsContext());
        Children c(this, context);
        m_layout.layout(c.positions, getClientAreaBounds());
    }

    unsigned int minimumColumnWidth() override {
        Children c(this, nullptr);
        return m_layout.minimumColumnWidth(c.positions);
    }
    void setColumnWidth(unsigned int width) override {
        Children c(this, nullptr);
        m_layout.setColumnWidth(c.positions, width);
    }

private:
    // The occupied positions as the arithmetic's children.
    struct Children {
        // Wraps each occupied slot as a pane child. positions points into this object's own
        // members, so it is only good while the object lives; that is why each call builds one on
        // the stack.
        Children(SurroundedPane* pane, IBoundsContext* context)
            : top(pane->m_slots[Top], context), bottom(pane->m_slots[Bottom], context),
              left(pane->m_slots[Left], context), right(pane->m_slots[Right], context),
              centre(pane->m_slots[Centre], context) {
            positions.top = pane->m_slots[Top] ? &top : nullptr;
            positions.bottom = pane->m_slots[Bottom] ? &bottom : nullptr;
            positions.left = pane->m_slots[Left] ? &left : nullptr;
            positions.right = pane->m_slots[Right] ? &right : nullptr;
            positions.centre = pane->m_slots[Centre] ? &centre : nullptr;
        }
        WindowChild top, bottom, left, right, centre;
        SurroundedChildren positions;
    };

    // A null window empties the position. A window that held the position before loses only the
    // position and stays among the children.
    void put(Position position, IWindow* window) {
        m_slots[position] = window;
        if (window)
            add(window);
    }

    SurroundedLayout m_layout;
    IWindow* m_slots[PositionCount];
};

} // namespace

ISurroundedPane* createSurroundedPane(int hgap, int vgap) {
    return new SurroundedPane(hgap, vgap);
}
