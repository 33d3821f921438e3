// The pair view (see pair_view.h). Both halves register their rows in the
// pair's caption, so the caption's colour sums up both.
#include "views/pair_view.h"

#include "views/field_state.h"
#include "views/view.h"
#include "uik/panes.h"
#include "uik/window.h"
#include "widgets/label.h"

namespace {

// Every call is forwarded to both halves. The pair is active and valid only when both halves are.
class PairView : public IView {
public:
    // m_showLevel starts at 1, meaning shown; show and hide count up and down from there.
    PairView(string const& name, IView* first, IView* second, string const& separator,
             int direction)
        : m_name(name), m_first(first), m_second(second), m_separator(separator),
          m_direction(direction), m_showLevel(1) {}

    IWindow* createLabel() override {
        // Without a name, the first half's label becomes the caption, and both halves receive it
        // as their label in createWidget.
        if (m_name.empty())
            return m_first->createLabel();
        m_label = createFieldLabel(m_name + ":");
        return m_label;
    }

    IWindow* createWidget(IWindow* label) override {
        // Direction 0 gives a balanced pane with gap 2; -1 gives a left-aligned flow pane and 1 a
        // flow pane whose last child takes the extra width.
        IWindow* pane = m_direction == 0
                            ? createBalancedPane(2)
                            : static_cast<IWindow*>(createFlowPane(2, m_direction == -1, false));
        // m_pane must be set before addHalf, which adds to it.
        m_pane = pane;
        addHalf(m_first->createWidget(label));
        // The row always reads first half, separator, second half, the same order editValue uses.
        pane->add(::createLabel(m_separator, false));
        addHalf(m_second->createWidget(label));
        return pane;
    }

    void reload() override {
        m_first->reload();
        m_second->reload();
    }
    void save() override {
        m_first->save();
        m_second->save();
    }
    bool isChanged() override { return m_first->isChanged() || m_second->isChanged(); }
    bool carriesSecret() override {
        // The pair carries a secret if its own base does or if either half does.
        return IView::carriesSecret() || m_first->carriesSecret() || m_second->carriesSecret();
    }
    string editCaption() override { return m_name.empty() ? m_first->editCaption() : m_name; }
    // Both halves with the separator between, as the row shows them.
    string editValue() override {
        return m_first->editValue() + m_separator + m_second->editValue();
    }
    void enable() override {
        m_first->enable();
        m_second->enable();
    }
    void disable() override {
        m_first->disable();
        m_second->disable();
    }
    bool isActive() override { return m_first->isActive() && m_second->isActive(); }
    bool isValid() override { return m_first->isValid() && m_second->isValid(); }
    void explainError(string& title, string& text) override {
        // Only the first invalid half is explained; if the first is valid, the second's
        // explanation is used.
        if (!m_first->isValid())
            m_first->explainError(title, text);
        else
            m_second->explainError(title, text);
    }
    void show() override {
        // Visibility changes only when the count crosses 0. For example, from 1, two hides reach
        // -1, and only the second show makes the row visible again. Both halves are forwarded
        // every time.
        if (m_showLevel++ == 0)
            setVisible(true);
        m_first->show();
        m_second->show();
    }
    void hide() override {
        if (--m_showLevel == 0)
            setVisible(false);
        m_first->hide();
        m_second->hide();
    }

private:
    void addHalf(IWindow* widget) {
        // A missing widget or the whole-row marker is not placed in the pane.
        if (widget && widget != wholeRowMarker())
            m_pane->add(widget);
    }

    void setVisible(bool visible) {
        // Only the caption this pair created is toggled; a caption borrowed from the first half is
        // not.
        if (m_label)
            m_label->setVisible(visible);
        if (m_pane)
            m_pane->setVisible(visible);
    }

    string m_name;
    Reference<IWindow> m_label;
    Reference<IWindow> m_pane;
    Reference<IView> m_first;
    Reference<IView> m_second;
    string m_separator;
    // 0 balanced; -1 or 1 the flow form.
    int m_direction;
    int m_showLevel;
};

} // namespace

IView* pairView(string const& name, IView* first, IView* second, string const& separator) {
    return new PairView(name, first, second, separator, 0);
}

// leftAligned picks direction -1, otherwise 1; both are flow forms with gap 2.
IView* pairView(string const& name, IView* first, IView* second, string const& separator,
                bool leftAligned) {
    return new PairView(name, first, second, separator, leftAligned ? -1 : 1);
}
