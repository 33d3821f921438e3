// The pane windows' side of the layout arithmetic: a pane's children as the
// arithmetic's child list, each child's placing going through the pass's
// bounds context (or straight to the window when there is none).
#pragma once

#include "uik/pane_child.h"
#include "uik/window.h"

class WindowChild final : public PaneChild {
public:
    WindowChild(IWindow* window, IBoundsContext* context) : m_window(window), m_context(context) {}

    Point computeSize(int width, int height) override {
        return m_window->computeSize(width, height);
    }
    int getBaseline(int height) override { return m_window->getBaseline(height); }
    bool isVisible() override { return m_window->isVisible(); }
    void setVisible(bool visible) override { m_window->setVisible(visible); }
    void place(Rect const& bounds) override { m_window->setBounds(m_context, bounds, 0); }
    IFieldTable* getFieldTable() override {
        return static_cast<IFieldTable*>(m_window->cast(IFieldTable::ID));
    }

private:
    IWindow* m_window;
    IBoundsContext* m_context;
};

// The children of a pane in child order, for one question or one pass.
class WindowChildren {
public:
    explicit WindowChildren(IWindow* pane, IBoundsContext* context = nullptr);
    PaneChildren const& list() const { return m_list; }

private:
    vector<WindowChild> m_children;
    PaneChildren m_list;
};

// A pass of a pane's layout with one bounds context, so that native
// children move together; released at the end of the pass.
class BatchedPass {
public:
    explicit BatchedPass(IWindow* pane)
        : m_context(createBoundsContext()), m_children(pane, m_context) {}
    PaneChildren const& list() const { return m_children.list(); }

private:
    Reference<IBoundsContext> m_context;
    WindowChildren m_children;
};

// A lightweight pane over one piece of layout arithmetic (made from the
// constructor's arguments): its size and baseline are the arithmetic's
// answers over the children, and a layout with children is one batched pass.
template <class Base, class Layout> class LayoutPane : public Base {
public:
    template <class... Args> explicit LayoutPane(Args const&... args) : m_layout(args...) {}

    void realize(IWindow* parent) override { this->createLightweight(parent); }
    Point computeSize(int width, int height) override {
        return m_layout.computeSize(WindowChildren(this).list(), width, height);
    }
    int getBaseline(int height) override {
        return m_layout.getBaseline(WindowChildren(this).list(), height);
    }
    void layout() override {
        if (!this->getChild(nullptr))
            return;
        m_layout.layout(BatchedPass(this).list(), this->getClientAreaBounds());
    }

protected:
    Layout m_layout;
};
