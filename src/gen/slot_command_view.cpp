// The per-item view of a toolbar button: two counters drive the button's
// enabled and visible state at their edges.
#include "gen/slot_command_view.h"

#include "base/reference.h"
#include "views/view.h"
#include "uik/toolbar.h"

#include <string.h>

namespace {

class ButtonItemView : public IView {
public:
    ButtonItemView(IToolbar* toolbar, int id)
        : m_toolbar(toolbar), m_id(id), m_enabled(0), m_shown(1) {}

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {}
    void save() override {}
    bool isChanged() override { return false; }
    void disable() override {
        if (m_enabled-- == 0)
            m_toolbar->setButtonEnabled(m_id, false);
    }
    void enable() override {
        if (++m_enabled == 0)
            m_toolbar->setButtonEnabled(m_id, true);
    }
    bool isActive() override { return m_enabled >= 0; }
    void hide() override {
        if (--m_shown == 0)
            m_toolbar->setButtonVisible(m_id, false);
    }
    void show() override {
        if (m_shown++ == 0)
            m_toolbar->setButtonVisible(m_id, true);
    }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    Reference<IToolbar> m_toolbar;
    int m_id;
    int m_enabled;
    int m_shown;
};

} // namespace

IView* buttonItemView(IToolbar* toolbar, int buttonId) {
    return new ButtonItemView(toolbar, buttonId);
}

unsigned int buttonFieldWidth(char const* label) {
    unsigned int width = static_cast<unsigned int>(label ? strlen(label) : 0) + 2;
    return width < 5 ? 5 : width;
}
