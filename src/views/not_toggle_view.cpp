// The "Not" toggle view (see not_toggle_view.h). An inactive toggle keeps
// the stored negation: a hidden or disabled field is never rewritten.

#include "views/not_toggle_view.h"

#include "views/view_base.h"
#include "uik/gdi.h"
#include "uik/panes.h"
#include "uik/window.h"
#include "widgets/check_box.h"

namespace {

// Resource ids of the mark icon, enabled and disabled.
int const NotIcon = 440;
int const NotIconDisabled = 441;

class NotToggleView : public ViewBase {
public:
    // m_current is the state published to listeners. It stays 0 until a reload or click sets it
    // from the box.
    NotToggleView(unsigned char* negation, IView* inner, string const& text)
        : ViewBase(text), m_data(negation), m_box(nullptr), m_inner(inner), m_current(0) {
        // The listener is created once, so reload can remove it and add it back around its own
        // setChecked.
        m_clickListener = createMemberListener(this, &NotToggleView::clicked);
    }

    ~NotToggleView() override {
        if (m_box)
            m_box->removeListener(m_clickListener);
    }

    // Listeners read the box's current state, not the stored byte, so an unsaved click is already
    // visible to them.
    void* value() override { return &m_current; }

    // The toggle and the editor share the inner view's caption; a toggle with no inner view has
    // none.
    IWindow* createLabel() override { return m_inner ? m_inner->createLabel() : nullptr; }

    IWindow* createWidget(IWindow* label) override {
        Reference<IWindow> pane(createFlowPane(0, false, false));
        m_boxWindow = createCheckBox(name());
        m_box = static_cast<ICheckBox*>(m_boxWindow->cast(ICheckBox::ID));
        pane->add(m_boxWindow);
        if (m_inner) {
            IWindow* innerWidget = m_inner->createWidget(label);
            // The whole-row marker is not a window to place, so it is left out of the pane.
            if (innerWidget && innerWidget != wholeRowMarker())
                pane->add(innerWidget);
        }
        // The icons are loaded once and shared by every toggle. If the enabled mark fails to load,
        // the box keeps its own marks.
        static Reference<IIcon> mark(loadIconFromBitmap(getInstanceHandle(), NotIcon, 0));
        static Reference<IIcon> disabledMark(
            loadIconFromBitmap(getInstanceHandle(), NotIconDisabled, 0));
        if (mark)
            m_box->setMarkIcons(mark, disabledMark);
        m_box->setTooltip("Not");
        m_box->addListener(m_clickListener);
        m_pane = pane;
        // With no label given, the check box itself is attached as the pane's label.
        attach(label ? label : m_boxWindow.get(), pane);
        return pane;
    }

    void reload() override {
        if (!m_box)
            return;
        // Without removing the listener, setting the box from the store would fire clicked and
        // mark the field changed.
        m_box->removeListener(m_clickListener);
        m_box->setChecked(*m_data != 0);
        m_box->addListener(m_clickListener);
        if (m_inner)
            m_inner->reload();
        // After a reload the field matches the store, and publish passes the loaded state on to
        // listeners.
        setState(FIELD_UNCHANGED);
        publish();
    }

    void save() override {
        if (!m_box)
            return;
        // An inactive toggle reloads instead of writing, so the stored byte survives.
        if (!isActive()) {
            reload();
            return;
        }
        *m_data = m_box->isChecked() ? 1 : 0;
        if (m_inner)
            m_inner->save();
        setState(FIELD_UNCHANGED);
    }

    // The field counts as changed if either the box was clicked or the inner editor has edits.
    bool isChanged() override { return ViewBase::isChanged() || (m_inner && m_inner->isChanged()); }
    bool carriesSecret() override {
        return ViewBase::carriesSecret() || (m_inner && m_inner->carriesSecret());
    }
    string editCaption() override { return m_inner ? m_inner->editCaption() : name(); }
    // "!" in front of the inner value when negated, as a table shows it;
    // the switch's state alone without an inner value.
    string editValue() override {
        // For example, negated with inner value "10" gives "!10", and not negated gives "10"; with
        // no inner view, the result is "on" or "off".
        bool negated = m_box && m_box->isChecked();
        if (!m_inner)
            return negated ? "on" : "off";
        return (negated ? "!" : "") + m_inner->editValue();
    }
    bool isValid() override { return m_inner ? m_inner->isValid() : true; }
    void explainError(string& title, string& text) override {
        if (m_inner)
            m_inner->explainError(title, text);
    }

    void enable() override {
        ViewBase::enable();
        if (m_inner)
            m_inner->enable();
    }
    void disable() override {
        ViewBase::disable();
        if (m_inner)
            m_inner->disable();
    }

protected:
    void enableWidgets(bool enabled) override {
        if (m_boxWindow)
            m_boxWindow->setEnabled(enabled);
        // Listeners are notified again so they re-read the field after its enabled state changes.
        publish();
    }

    // Only the label and the pane are shown or hidden here; the inner view's show and hide are not
    // called.
    void showWidgets(bool visible) override {
        if (label())
            label()->setVisible(visible);
        if (m_pane)
            m_pane->setVisible(visible);
    }

private:
    // m_current is updated before notifying, so a listener calling value() sees the new state.
    void publish() {
        if (m_box)
            m_current = m_box->isChecked() ? 1 : 0;
        notifyValueChanged();
    }

    void clicked(IBase*) {
        // A user click marks the field changed; reload, which removes the listener first, never
        // does.
        setState(FIELD_CHANGED);
        publish();
    }

    unsigned char* m_data;
    Reference<IWindow> m_boxWindow;
    ICheckBox* m_box;
    Reference<IWindow> m_pane;
    Reference<IView> m_inner;
    Reference<EventListener> m_clickListener;
    unsigned char m_current;
};

} // namespace

// The negation byte belongs to the caller; the toggle has an empty name and takes its caption from
// inner.
IView* notToggleView(unsigned char* negation, IView* inner) {
    return new NotToggleView(negation, inner, string());
}

IView* notToggleViewNoInner(string const& text, unsigned char* negation) {
    return new NotToggleView(negation, nullptr, text);
}
