// The set view (see set_view.h). The boxes are built at the first reload:
// enumerations filled from the device may still be empty then, and the view
// waits for their first change and builds from a zero-delay timer.

#include "views/set_view.h"

#include "values/set_masks.h"

#include "base/geometry.h"
#include "values/convertor.h"
#include "views/view_base.h"
#include "uik/dpi.h"
#include "uik/enumeration.h"
#include "uik/panes.h"
#include "uik/timer.h"
#include "widgets/check_box.h"
#include "widgets/field_pane.h"
#include "widgets/widget_event.h"

namespace {

// NoTimer means no build timer is pending. WindowTextColour is the SysColor index used to restore
// the text colour on reload and save. RowGapEms is the row gap in ems, turned into pixels by
// emsToPixels.
unsigned int const NoTimer = 0xFFFFFFFFu;
int const WindowTextColour = 8;
float const RowGapEms = 0.5f;

// One check box is made per enumeration value below 32, laid out m_columns to a row. The boxes'
// state comes from the bits of m_data->first, and save writes it back only through applySetMasks.
class SetView : public ViewBase {
public:
    SetView(string const& name, NumberPair* data, IEnum* flags, unsigned int columns,
            bool alignColumns)
        : ViewBase(name), m_data(data), m_enum(flags), m_modified(false), m_columns(columns),
          m_alignColumns(alignColumns), m_current(0), m_built(false), m_buildTimer(NoTimer) {
        m_clickListener = createMemberListener(this, &SetView::clicked);
    }

    ~SetView() override {
        stopWaiting();
        if (m_buildTimer != NoTimer)
            removeTimerByID(m_buildTimer);
        for (unsigned int i = 0; i < m_boxes.size(); ++i)
            checkBoxOf(i)->removeListener(m_clickListener);
    }

    void* value() override { return &m_current; }

    // Only the first row exists now. build adds more rows after it once the enumeration has
    // values.
    IWindow* createWidget(IWindow* label) override {
        // Only a caption with a table of its own: no adapter for a plain
        // static text.
        Reference<IGridRow> first(createGridRow(nullptr, emsToPixels(RowGapEms), true));
        m_rows.push_back(first);
        attach(label && label->cast(IFieldStateTable::ID) ? label : nullptr, first);
        return first;
    }

    // The first reload builds the boxes. Each box is then set from its flag's bit in
    // m_data->first, and any click colour is cleared.
    void reload() override {
        if (m_rows.empty())
            return;
        if (!m_built)
            build();
        for (unsigned int i = 0; i < m_boxes.size(); ++i) {
            checkBoxOf(i)->setChecked((m_data->first & flagBit(m_boxes[i].flag)) != 0);
            m_boxes[i].window->setForeground(SysColor(WindowTextColour));
        }
        m_modified = false;
        setState(FIELD_UNCHANGED);
        publish();
    }

    void save() override {
        if (m_rows.empty())
            return;
        if (!isActive()) {
            reload();
            return;
        }
        // Every box puts its bit in either on or off, and applySetMasks gets both masks. Example:
        // with boxes for flags 0 and 2 and only 0 checked, on is flagBit(0) and off is flagBit(2).
        // Bits with no box are in neither mask.
        unsigned int on = 0, off = 0;
        for (unsigned int i = 0; i < m_boxes.size(); ++i) {
            unsigned int bit = flagBit(m_boxes[i].flag);
            if (checkBoxOf(i)->isChecked())
                on |= bit;
            else
                off |= bit;
            m_boxes[i].window->setForeground(SysColor(WindowTextColour));
        }
        applySetMasks(*m_data, on, off);
        m_modified = false;
        setState(FIELD_UNCHANGED);
    }

    // True only after a click since the last reload or save.
    bool isChanged() override { return m_modified; }
    // isActive is ViewBase's (enabled and shown): a hidden set keeps what
    // is stored.
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

protected:
    void enableWidgets(bool enabled) override {
        for (unsigned int i = 0; i < m_boxes.size(); ++i)
            m_boxes[i].window->setEnabled(enabled);
    }

    void showWidgets(bool visible) override {
        if (label())
            label()->setVisible(visible);
        for (unsigned int i = 0; i < m_rows.size(); ++i)
            m_rows[i]->setVisible(visible);
        m_rows[0]->relayout();
    }

private:
    struct Box {
        unsigned int flag;
        Reference<IWindow> window;
    };

    ICheckBox* checkBoxOf(unsigned int i) {
        return static_cast<ICheckBox*>(m_boxes[i].window->cast(ICheckBox::ID));
    }

    // Only the first row's direct parent is checked for a field pane.
    IFieldPane* grid() {
        IWindow* parent = m_rows[0]->getParent();
        return parent ? static_cast<IFieldPane*>(parent->cast(IFieldPane::ID)) : nullptr;
    }

    // Flags of 32 or more have no bit, so they get no box.
    bool buildBoxes() {
        vector<unsigned int> all, values;
        if (m_enum)
            m_enum->getValues(all);
        for (unsigned int i = 0; i < all.size(); ++i)
            if (all[i] < 32)
                values.push_back(all[i]);
        if (values.empty())
            return false;
        // A column count of 0 puts all boxes on one row. Example: 5 flags in 2 columns give rows
        // of 2, 2 and 1, with new rows started at i = 2 and i = 4.
        if (m_columns == 0)
            m_columns = values.size();
        IFieldPane* pane = grid();
        // Column alignment applies only when the field just above in the pane is itself a grid
        // row.
        if (m_alignColumns && pane) {
            IWindow* above = pane->getPreviousField(m_rows[0]);
            if (IGridRow* row = above ? static_cast<IGridRow*>(above->cast(IGridRow::ID)) : nullptr)
                m_rows[0]->setMaster(row);
        }
        IGridRow* current = m_rows[0];
        unsigned int column = 0;
        for (unsigned int i = 0; i < values.size(); ++i) {
            if (column == 0 && i > 0)
                current = addRow(pane);
            addBox(current, values[i]);
            if (++column == m_columns)
                column = 0;
        }
        return true;
    }

    IGridRow* addRow(IFieldPane* pane) {
        // Each new row is created with the first row passed in and inserted after the last row
        // made. In a hidden view the new row is hidden too.
        Reference<IGridRow> row(createGridRow(m_rows[0], emsToPixels(RowGapEms), true));
        IWindow* previous = m_rows.back();
        m_rows.push_back(row);
        if (pane)
            pane->insertAfter(nullptr, row, nullptr, previous);
        if (!isShownCount())
            row->setVisible(false);
        return row;
    }

    void addBox(IGridRow* row, unsigned int flag) {
        // A box follows the view's enabled state when it is made. The flag's description, if not
        // empty, becomes its tooltip.
        string text;
        if (!m_enum->getName(flag, &text) || text.empty())
            text = "unknown";
        Reference<IWindow> box(createCheckBox(text));
        m_boxes.push_back(Box{flag, box});
        row->add(box);
        ICheckBox* check = static_cast<ICheckBox*>(box->cast(ICheckBox::ID));
        check->addListener(m_clickListener);
        if (!isEnabledCount())
            box->setEnabled(false);
        string description = m_enum->getDescription(flag);
        if (!description.empty())
            check->setTooltip(description);
    }

    void build() {
        // m_built is set first, so build runs once even when no boxes could be made. With no
        // values and a notifier, the view listens for the enumeration's changes instead.
        m_built = true;
        Notifier* notifier = m_enum ? m_enum->getNotifier() : nullptr;
        if (buildBoxes()) {
            // Rows added to a pane already laid out need a layout of their own.
            if (IWindow* parent = m_rows[0]->getParent())
                parent->relayout();
        } else if (notifier) {
            m_waitNotifier = notifier;
            m_waitListener = createMemberListener(this, &SetView::enumChanged);
            m_waitNotifier->add(m_waitListener);
        }
    }

    void stopWaiting() {
        if (m_waitNotifier && m_waitListener)
            m_waitNotifier->remove(m_waitListener);
        m_waitListener = nullptr;
        m_waitNotifier = nullptr;
    }

    // Changes that arrive while a build timer is pending do not start another timer.
    void enumChanged(IBase*) {
        if (m_buildTimer != NoTimer)
            return;
        m_timerListener = createMemberListener(this, &SetView::buildLater);
        m_buildTimer = addTimer(0, m_timerListener, this, false);
    }

    // The build is dropped if waiting has already stopped. With still no values it simply returns,
    // keeping the listener for the next change. On success it stops waiting, relayouts and reloads
    // so the new boxes show the stored bits.
    void buildLater(IBase*) {
        m_buildTimer = NoTimer;
        if (!m_waitListener || !buildBoxes())
            return;
        stopWaiting();
        if (IWindow* parent = m_rows[0]->getParent())
            parent->relayout();
        reload();
    }

    void publish() {
        unsigned int checked = 0;
        for (unsigned int i = 0; i < m_boxes.size(); ++i)
            if (checkBoxOf(i)->isChecked())
                checked |= flagBit(m_boxes[i].flag);
        m_current = checked;
        notifyValueChanged();
    }

    // The clicked box stays blue until the next reload or save.
    void clicked(IBase* event) {
        // The event's source is the box; recolour the one clicked.
        for (unsigned int i = 0; i < m_boxes.size(); ++i)
            if (sourceIs(event, m_boxes[i].window))
                m_boxes[i].window->setForeground(Color(0, 0, 255));
        m_modified = true;
        setState(FIELD_CHANGED);
        publish();
    }

    static bool sourceIs(IBase* event, IWindow* window) {
        return event && asWidgetEvent(event)->getSource() == static_cast<IBase*>(window);
    }

    NumberPair* m_data;
    Reference<IEnum> m_enum;
    vector<Reference<IGridRow>> m_rows;
    vector<Box> m_boxes;
    Reference<EventListener> m_clickListener;
    Reference<Notifier> m_waitNotifier;
    Reference<EventListener> m_waitListener;
    Reference<EventListener> m_timerListener;
    bool m_modified;
    unsigned int m_columns;
    bool m_alignColumns;
    unsigned int m_current;
    bool m_built;
    // NoTimer while no zero-delay build is scheduled.
    unsigned int m_buildTimer;
};

} // namespace

IView* smallSetView(string const& name, NumberPair* data, IEnum* flags, bool, unsigned int columns,
                    bool alignColumns) {
    return new SetView(name, data, flags, columns, alignColumns);
}
