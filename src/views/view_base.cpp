// The shared half of the field views (see view_base.h).
#include "views/view_base.h"

#include "values/convertor.h"
#include "uik/window.h"

// Starts enabled and shown: the enable count starts at 0 and counts as enabled while it is at
// least 0, and the visible count starts at 1 and counts as shown while it is above 0.
ViewBase::ViewBase(string const& name)
    : m_name(name), m_row(0), m_state(FIELD_UNCHANGED), m_enableCount(0), m_visibleCount(1) {}

ViewBase::~ViewBase() {}

void ViewBase::addValueListener(EventListener* listener) {
    m_valueListeners.add(listener);
}

void ViewBase::removeValueListener(EventListener* listener) {
    m_valueListeners.remove(listener);
}

IWindow* ViewBase::createLabel() {
    return createFieldLabel(m_name + ":");
}

// A view without a caption row (a window's selector) keeps the state its
// edits set, as a row would: what it saves is the user's edit all the same.
bool ViewBase::isChanged() {
    if (m_table)
        return m_table->isChanged(m_row);
    // Without a row, a view whose enable count is below 0 never reports a change, whatever state
    // was last set.
    return isEnabledCount() && isChangedState(m_state);
}

string ViewBase::editCaption() {
    return m_name;
}

string ViewBase::editValue() {
    IWindow* shown = widget();
    return shown ? shown->getText() : string();
}

void ViewBase::enable() {
    if (m_table)
        m_table->enable();
    // Widgets are touched only when the count crosses from -1 to 0. After one disable the count is
    // -1, and this enable brings it to 0 and re-enables them; an enable from 0 to 1 does nothing
    // to them.
    if (++m_enableCount == 0)
        enableWidgets(true);
}

void ViewBase::disable() {
    if (m_table)
        m_table->disable();
    // Post-decrement: only the step from 0 to -1 disables the widgets, so nested disables do not
    // repeat the call.
    if (m_enableCount-- == 0)
        enableWidgets(false);
}

bool ViewBase::isActive() {
    return isEnabledCount() && isShownCount();
}

void ViewBase::show() {
    if (++m_visibleCount == 1)
        showWidgets(true);
}

void ViewBase::hide() {
    // Only the step from 1 to 0 hides the label and the widget.
    if (m_visibleCount-- == 1)
        showWidgets(false);
}

bool ViewBase::isValid() {
    return !m_table || !m_table->isInvalid(m_row);
}

void ViewBase::attach(IWindow* label, IWindow* widget) {
    m_label = label;
    // The marker is replaced by null, so enableWidgets, showWidgets, editValue and explainWith
    // never touch it.
    m_widget = widget == wholeRowMarker() ? nullptr : widget;
    m_table = fieldTableFor(label);
    if (m_table)
        m_row = m_table->addField();
    m_state = FIELD_UNCHANGED;
}

void ViewBase::setState(int state) {
    m_state = state;
    if (m_table)
        m_table->setState(m_row, state);
}

bool ViewBase::rowUnchanged() {
    return m_table ? m_table->isUnchanged(m_row) : isUnchangedState(m_state);
}

void ViewBase::notifyValueChanged() {
    m_valueListeners.fireEvent();
}

void ViewBase::explainWith(IConvertor* convertor, string& title, string& text, IWindow* focus) {
    title = errorTitle(m_name);
    text = errorText(m_name, convertor ? convertor->describe() : string());
    IWindow* target = focus ? focus : m_widget.get();
    if (target) {
        // Focus is requested only when the target answers the IWindow id through cast.
        if (IWindow* window = static_cast<IWindow*>(target->cast(IWindow::ID)))
            window->requestFocus();
    }
}

void ViewBase::enableWidgets(bool enabled) {
    if (m_widget)
        m_widget->setEnabled(enabled);
}

void ViewBase::showWidgets(bool visible) {
    if (m_label)
        m_label->setVisible(visible);
    if (m_widget)
        m_widget->setVisible(visible);
}
