// The field views of form layout rows: a separator line, a heading, a tab
// page, a fixed label and a toolbar. They edit nothing; what they share is
// how they answer the form's show and hide requests: each keeps a count
// that starts at 1, so that two conditions hiding the same row need two
// shows before it is seen again. The label ignores show and hide.
#pragma once

#include "base/reference.h"
#include "views/view.h"
#include "uik/window.h"

class ShownCountView : public IView {
public:
    ShownCountView() : m_shown(1) {}
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {}
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}
    // Shows the row when the count comes back to 1.
    void show() override {
        if (++m_shown == 1)
            setShown(true);
    }
    // Hides the row when the count falls to 0.
    void hide() override {
        if (--m_shown == 0)
            setShown(false);
    }
    int shownCount() const { return m_shown; }

protected:
    // Shows or hides what the view stands for.
    virtual void setShown(bool shown) = 0;

private:
    int m_shown;
};

// A row that is one window of its own across the form; a view made without
// one places each window it is given through keep.
class WindowRowView : public ShownCountView {
public:
    explicit WindowRowView(IWindow* window) : m_window(window) {}
    IWindow* createLabel() override { return m_window; }

protected:
    void setShown(bool shown) override {
        if (m_window)
            m_window->setVisible(shown);
    }
    // The window made last, hidden while the count says so; earlier ones
    // belong to the forms that placed them.
    IWindow* keep(IWindow* window) {
        m_window = window;
        if (shownCount() <= 0)
            m_window->setVisible(false);
        return window;
    }
    Reference<IWindow> m_window;
};
