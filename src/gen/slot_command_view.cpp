// The per-item view of a toolbar button: two counters drive the button's
// enabled and visible state at their edges. The row command's gate hides
// such a view while its row is new.
#include "gen/slot_command_view.h"

#include "base/reference.h"
#include "data/object_map.h"
#include "gen/layout_views.h"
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

// No field of its own: it follows the row through the row's view group,
// which reloads it with the form and updates it with every change of the
// row, its add included.
class RowCommandGate : public ShownCountView {
public:
    RowCommandGate(IObject* row, IView* command) : m_row(row), m_command(command) {}

    void reload() override {
        bool hide = isNewRow(m_row);
        if (hide == m_hiding)
            return;
        m_hiding = hide;
        if (hide)
            m_command->hide();
        else
            m_command->show();
    }

protected:
    void setShown(bool) override {}

private:
    Reference<IObject> m_row;
    Reference<IView> m_command;
    bool m_hiding = false;
};

} // namespace

IView* rowCommandGate(IObject* row, IView* command) {
    return new RowCommandGate(row, command);
}

IView* buttonItemView(IToolbar* toolbar, int buttonId) {
    return new ButtonItemView(toolbar, buttonId);
}

unsigned int buttonFieldWidth(char const* label) {
    unsigned int width = static_cast<unsigned int>(label ? strlen(label) : 0) + 2;
    return width < 5 ? 5 : width;
}
