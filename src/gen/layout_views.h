// The field views of form layout rows: a separator line, a heading, a tab
// page, a fixed label and a toolbar. They edit nothing; what they share is
// how they answer the form's show and hide requests: each keeps a count
// that starts at 1, so that two conditions hiding the same row need two
// shows before it is seen again. The label ignores show and hide.
#pragma once

#include "fields/view.h"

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
