// The half that the concrete field views share: the name, the row in the
// caption's field-state table, the nestable enable and visible counts, the
// published value's listeners and the validation message of a field checked
// by a convertor. A view derives from it, builds its widget in createWidget
// and calls attach() there.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "views/field_state.h"
#include "views/view.h"
#include "widgets/listener_list.h"

class IConvertor;

class ViewBase : public IView {
public:
    explicit ViewBase(string const& name);
    ~ViewBase() override;

    // Kept in order; the same listener twice is told twice.
    void addValueListener(EventListener* listener) override;
    void removeValueListener(EventListener* listener) override;
    // A field label with the name followed by ":".
    IWindow* createLabel() override;
    // The row's changed query, or without a row the state last set; false
    // before attach().
    bool isChanged() override;
    void enable() override;
    void disable() override;
    bool isActive() override;
    void show() override;
    void hide() override;
    // Not the row's invalid query; true before attach().
    bool isValid() override;
    // The name, and the text the widget shows.
    string editCaption() override;
    string editValue() override;

protected:
    string const& name() const { return m_name; }
    // Takes the label's field-state table (when it has one) and a row in it,
    // and keeps the label and the widget (either may be null; the widget may
    // be wholeRowMarker()) for enabling and showing.
    void attach(IWindow* label, IWindow* widget);
    // No-ops without a table.
    void setState(int state);
    int state() const { return m_state; }
    bool rowUnchanged();
    IWindow* label() const { return m_label; }
    // Null when the label is the whole row.
    IWindow* widget() const { return m_widget; }
    bool isEnabledCount() const { return m_enableCount >= 0; }
    // Enables less disables (0 when balanced): what a part made later must
    // repeat to match.
    int enableCount() const { return m_enableCount; }
    bool isShownCount() const { return m_visibleCount > 0; }
    // Tells the value listeners with a plain event.
    void notifyValueChanged();
    // "Wrong " + name and "Error in " + name + " - " + describe +
    // " expected!"; gives the focus window (the widget when null) the
    // keyboard focus.
    void explainWith(IConvertor* convertor, string& title, string& text, IWindow* focus = nullptr);

    // What enable() and disable() do to the widgets when the count crosses
    // between -1 and 0: setEnabled on the widget here.
    virtual void enableWidgets(bool enabled);
    // What show() and hide() do when the count crosses between 0 and 1:
    // setVisible on the label and the widget here.
    virtual void showWidgets(bool visible);

private:
    string m_name;
    Reference<IFieldStateTable> m_table;
    unsigned int m_row;
    // The last state set, mirrored for views without a table.
    int m_state;
    Reference<IWindow> m_label;
    Reference<IWindow> m_widget;
    int m_enableCount;
    int m_visibleCount;
    ListenerList m_valueListeners;
};
