// One condition of the table's filter bar: a column choice, an operator
// choice over the operators of the column's filter factory, a value editor
// (free text, or a choice of values when the factory offers them) and the
// "Add" and "Remove" buttons. The row is itself the enumeration its operator
// choice shows, and tells that choice when the column, and so the operator
// list, changes. Edits colour the editor blue and make the bar pending.
#include <windows.h>

#include "widgets/filter_bar_private.h"

#include "values/filter.h"
#include "uik/enumeration.h"
#include "uik/gdi.h"
#include "uik/settings_message.h"
#include "uik/toolbar.h"
#include "widgets/combo_box.h"
#include "widgets/self_hold.h"
#include "widgets/text_edit.h"
#include "widgets/widget_metrics.h"

namespace {

// Resource ids for loadIconFromBitmap.
int const ADD_ICON = 329;
int const REMOVE_ICON = 330;
// Button ids within the row's own toolbar, separate from FILTER_BUTTON in the bar's toolbar.
int const ADD_BUTTON = 1;
int const REMOVE_BUTTON = 2;
// Pixels between parts. measure counts three gaps for the four parts that advance: column,
// operator, value and buttons.
int const PART_GAP = 6;
// Operator values at or above this count are never named by getOperatorName, even when a factory
// offers them.
unsigned int const OPERATOR_COUNT = 10;

MapEntry const operatorEntries[] = {
    {FILTER_CONTAINS, "contains"},
    {FILTER_CONTAINS_NOT, "contains not"},
    {FILTER_IS, "is"},
    {FILTER_IS_NOT, "is not"},
    {FILTER_IN, "in"},
    {FILTER_NOT_IN, "not in"},
    {FILTER_LESS, "<"},
    {FILTER_LESS_OR_EQUAL, "<="},
    {FILTER_GREATER, ">"},
    {FILTER_GREATER_OR_EQUAL, ">="},
    {0, nullptr},
};

// Built once and shared by every row. measureSpareRow shows it in full to find the widest name.
IEnum* operatorNames() {
    static Reference<IEnum> names(createEnum(operatorEntries));
    return names;
}

IIcon* rowIcon(int id) {
    static Reference<IIcon> icons[2];
    // ADD_ICON uses slot 0 and any other id uses slot 1. Each slot is loaded on first use, then
    // kept for the process.
    Reference<IIcon>& icon = icons[id == ADD_ICON ? 0 : 1];
    if (!icon)
        icon = loadIconFromBitmap(getInstanceHandle(), id, 0);
    return icon;
}

IComboBox* comboOf(IWindow* window) {
    return static_cast<IComboBox*>(window->cast(IComboBox::ID));
}

// A row is both a window and an IEnum: its operator combo box uses the row as its enumeration, so
// the operators shown follow the chosen column's factory.
class FilterRow : public IFilterRow, public IEnum {
public:
    FilterRow(FilterBarWindow* bar, ColumnEntries const* columns);

    // IWindow.
    void realize(IWindow* parent) override { createLightweight(parent); }
    void destroyed() override;
    // Only IWindow::ID and IEnum::ID are answered. Interfaces of the parts, such as ITextEdit,
    // come from the parts themselves.
    void* cast(unsigned int id) override;
    Point computeSize(int, int) override;

    // IEnum: the operators of the chosen column.
    void getValues(vector<unsigned int>& values) override { getOperators(values); }
    bool getName(unsigned int value, string* name) override { return getOperatorName(value, name); }
    Notifier* getChangeSource() override { return m_listeners; }

    // IFilterRow.
    void addListener(EventListener* listener) override { m_listeners->add(listener); }
    void removeListener(EventListener* listener) override { m_listeners->remove(listener); }
    ColumnEntry* selectedColumn() override;
    IFilterFactory* filterFactory() override;
    int makeFilter(FilterPair& out) override;
    void resetColors() override;
    void focusValue() override;
    // Reads whichever editor is visible, untrimmed, so spaces alone count as a value here while
    // makeFilter trims them away.
    bool hasValue() override { return !visibleValue()->getText().empty(); }
    void save(IMessage* record) override;
    void load(IMessage* record) override;
    IWindow* part(unsigned int index) override;
    // Indexes past 3, which includes the buttons, answer a default Color.
    Color partColor(unsigned int index) override { return index < 4 ? m_colors[index] : Color(); }
    Point operatorSize() override { return m_operator->computeSize(0, 0); }
    Point measure(int width, Point const& operatorMin, Point sizes[4]) override;
    void layoutParts(Point const sizes[4]) override;

    void getOperators(vector<unsigned int>& out);
    bool getOperatorName(unsigned int op, string* name);

private:
    // Exactly one value editor is visible at a time. The choice starts hidden, and columnChanged
    // switches between them.
    IWindow* visibleValue() { return m_valueEdit->isVisible() ? m_valueEdit : m_valueChoice; }
    void onColumnChanged(IBase*);
    void onOperatorChanged(IBase*);
    void onValueChanged(IBase*);
    void onAdd(IBase*);
    void onRemove(IBase*);
    void columnChanged(bool hadValue);
    void colour(unsigned int index, Color const& color);

    FilterBarWindow* m_bar;
    ColumnEntries const* m_columns;
    Reference<IWindow> m_column;
    Reference<IWindow> m_operator;
    Reference<IWindow> m_valueEdit;
    Reference<IWindow> m_valueChoice;
    Reference<IToolbar> m_buttons;
    Reference<Notifier> m_listeners;
    // Default colours until the first colour() call on each part.
    Color m_colors[4];
};

FilterRow::FilterRow(FilterBarWindow* bar, ColumnEntries const* columns)
    : m_bar(bar), m_columns(columns), m_listeners(createNotifier()) {
    Reference<IEnum> columnNames(
        createFilterColumnEnum(columns, bar->restrictedFlag(), nullptr, bar->columnNotifier()));
    m_column = createComboBox(columnNames, false);
    comboOf(m_column)->setSorted(true);
    comboOf(m_column)->addValueListener(
        Reference<EventListener>(createMemberListener(this, &FilterRow::onColumnChanged)));

    m_operator = createComboBox(this, false);
    comboOf(m_operator)
        ->addValueListener(
            Reference<EventListener>(createMemberListener(this, &FilterRow::onOperatorChanged)));

    m_valueEdit = createTextEdit(false, false);
    // One listener serves the text edit, and the value choice's value and key events, so any edit
    // of either editor colours it and marks the bar pending.
    Reference<EventListener> valueListener(createMemberListener(this, &FilterRow::onValueChanged));
    static_cast<ITextEdit*>(m_valueEdit->cast(ITextEdit::ID))->addChangeListener(valueListener);

    m_valueChoice = createComboBox(nullptr, true);
    IComboBox* choice = comboOf(m_valueChoice);
    choice->setSorted(true);
    choice->setKeepValid(false);
    choice->addValueListener(valueListener);
    choice->addKeyListener(valueListener);
    // The choice stays hidden until a column whose factory offers value choices is picked.
    m_valueChoice->setVisible(false);

    m_buttons = createToolbar(false);
    m_buttons->setMargins(Insets());
    m_buttons->addIconButton(ADD_BUTTON, "Add", rowIcon(ADD_ICON));
    m_buttons->addIconButton(REMOVE_BUTTON, "Remove", rowIcon(REMOVE_ICON));
    // Tab skips the Add and Remove buttons and moves between the editors.
    m_buttons->setTabStop(ADD_BUTTON, false);
    m_buttons->setTabStop(REMOVE_BUTTON, false);
    m_buttons->setListener(ADD_BUTTON,
                           Reference<EventListener>(createMemberListener(this, &FilterRow::onAdd)));
    m_buttons->setListener(
        REMOVE_BUTTON, Reference<EventListener>(createMemberListener(this, &FilterRow::onRemove)));

    add(m_column);
    add(m_operator);
    add(m_valueEdit);
    add(m_valueChoice);
    add(m_buttons);
}

void FilterRow::destroyed() {
    // The operator choice holds this row as its enumeration.
    comboOf(m_operator)->setEnum(nullptr);
    // Drops the Add and Remove listeners, which point at this row.
    m_buttons->removeAllListeners();
    IWindow::destroyed();
}

void* FilterRow::cast(unsigned int id) {
    if (id == IWindow::ID)
        return static_cast<IWindow*>(this);
    if (id == IEnum::ID)
        return static_cast<IEnum*>(this);
    return nullptr;
}

Point FilterRow::computeSize(int, int) {
    // A preferred size with no width offered and no operator minimum.
    Point sizes[4];
    return measure(-1, Point(0, 0), sizes);
}

void FilterRow::colour(unsigned int index, Color const& color) {
    // Records the colour so partColor can report it. Valid for parts 0 to 3 only.
    m_colors[index] = color;
    part(index)->setForeground(color);
}

IWindow* FilterRow::part(unsigned int index) {
    IWindow* parts[] = {m_column, m_operator, m_valueEdit, m_valueChoice, m_buttons};
    return index < 5 ? parts[index] : nullptr;
}

// --- the column and its operators ----------------------------------------------

ColumnEntry* FilterRow::selectedColumn() {
    unsigned int index;
    // Null when nothing is chosen, or when the chosen index lies past the column list, which is
    // read live and may have shrunk.
    if (!comboOf(m_column)->getValue(index) || index >= m_columns->size())
        return nullptr;
    return (*m_columns)[index];
}

IFilterFactory* FilterRow::filterFactory() {
    ColumnEntry* entry = selectedColumn();
    return entry ? entry->filterFactory.get() : nullptr;
}

void FilterRow::getOperators(vector<unsigned int>& out) {
    // Appends nothing when no column, or a column without a factory, is chosen.
    if (IFilterFactory* factory = filterFactory())
        factory->addOperators(out);
}

bool FilterRow::getOperatorName(unsigned int op, string* name) {
    vector<unsigned int> ops;
    getOperators(ops);
    // A value stays valid only if the current factory offers it. An operator kept from a previous
    // column that the new factory lacks therefore gets no name and fails makeFilter.
    for (unsigned int offered : ops)
        if (offered == op && op < OPERATOR_COUNT)
            return operatorNames()->getName(op, name);
    return false;
}

// --- edits -------------------------------------------------------------------------

void FilterRow::onColumnChanged(IBase*) {
    // hasValue is read before columnChanged clears the editors, so a value that is lost still
    // marks the bar pending.
    columnChanged(hasValue());
}

void FilterRow::columnChanged(bool hadValue) {
    // Listeners and the relayout run while the row is held.
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    Reference<IBase> event(createEnumEvent(IEnumEvent::AllChanged, 0xFFFFFFFFu, false));
    // The operator choice hears this first and rereads the operators of the new column.
    m_listeners->notify(event);
    if (IFilterFactory* factory = filterFactory()) {
        if (IEnum* choices = factory->valueChoices()) {
            // Picking a column with choices clears and shows the choice, and the edit is hidden
            // with its text untouched. The other branch does the reverse. A column without a
            // factory leaves both editors as they were.
            comboOf(m_valueChoice)->setEnum(choices);
            m_valueChoice->setText(string());
            m_valueChoice->setVisible(true);
            m_valueEdit->setVisible(false);
        } else {
            m_valueEdit->setText(string());
            m_valueEdit->setVisible(true);
            m_valueChoice->setVisible(false);
        }
    }
    colour(0, FILTER_CHANGED_COLOR);
    // The editors may have switched, so the bar lays its rows out again.
    m_bar->relayoutRows();
    // A row that held a value may hold a filter in force that its editors no
    // longer show: "Filter" must be offered to drop it.
    if (hadValue || hasValue())
        m_bar->markPending();
}

void FilterRow::onOperatorChanged(IBase*) {
    colour(1, FILTER_CHANGED_COLOR);
    // An operator change without a value changes no filter, so the bar is not marked pending.
    if (hasValue())
        m_bar->markPending();
}

void FilterRow::onValueChanged(IBase*) {
    colour(m_valueEdit->isVisible() ? 2 : 3, FILTER_CHANGED_COLOR);
    // Always pending, even when the text was just cleared, since an empty value drops the row's
    // filter.
    m_bar->markPending();
}

void FilterRow::onAdd(IBase*) {
    m_bar->insertRowAfter(this);
}

void FilterRow::onRemove(IBase*) {
    // removeRow destroys this row, so nothing may follow the call.
    m_bar->removeRow(this);
}

// --- filters, colours and focus --------------------------------------------------

int FilterRow::makeFilter(FilterPair& out) {
    IFilterFactory* factory = filterFactory();
    // No column or no factory: the row is skipped and no part turns red.
    if (!factory)
        return 0;
    IWindow* value = visibleValue();
    string text = value->getTrimmedText();
    unsigned int op;
    // The operator is checked before the value, so a bad operator turns red even when the value is
    // empty.
    if (!comboOf(m_operator)->getValue(op) || !getOperatorName(op, nullptr)) {
        colour(1, FILTER_WRONG_COLOR);
        return -1;
    }
    // A blank or all-space value skips the row. With a column chosen and text "  ", the answer is
    // 0.
    if (text.empty())
        return 0;
    Reference<IRowFilter> filter(factory->makeFilter(op, text));
    if (!filter) {
        // The factory refused the text: the visible editor turns red.
        colour(m_valueEdit->isVisible() ? 2 : 3, FILTER_WRONG_COLOR);
        return -1;
    }
    out.filter = filter;
    // The column is known to exist here, because the factory came from it.
    out.sourceIndex = selectedColumn()->sourceIndex;
    return 1;
}

void FilterRow::resetColors() {
    colour(0, FILTER_APPLIED_COLOR);
    colour(1, FILTER_APPLIED_COLOR);
    colour(2, FILTER_APPLIED_COLOR);
    colour(3, FILTER_APPLIED_COLOR);
}

void FilterRow::focusValue() {
    if (m_valueEdit->isVisible()) {
        m_valueEdit->requestFocus();
        unsigned int end = m_valueEdit->getText().size();
        // Puts the caret after the last character rather than selecting the text.
        static_cast<ITextEdit*>(m_valueEdit->cast(ITextEdit::ID))->setSelection(end, end);
    } else {
        m_valueChoice->requestFocus();
    }
}

// --- the settings record -----------------------------------------------------------

void FilterRow::save(IMessage* record) {
    ColumnEntry* entry = selectedColumn();
    // A row without a column writes nothing.
    if (!entry)
        return;
    // The column is stored by title, not index, so a record still loads when the columns are in a
    // different order.
    record->set("col", entry->title);
    unsigned int op = 0;
    if (comboOf(m_operator)->getValue(op))
        record->set("op", packData(op));
    record->set("val", visibleValue()->getTrimmedText());
}

void FilterRow::load(IMessage* record) {
    string const* title = record->get("col");
    if (!title)
        return;
    // Marks no match. The search covers every entry from index 0, whether or not the column choice
    // lists it.
    unsigned int found = 0xFFFFFFFFu;
    for (unsigned int i = 0; i < m_columns->size() && found == 0xFFFFFFFFu; ++i)
        if ((*m_columns)[i]->title == *title)
            found = i;
    if (found == 0xFFFFFFFFu)
        return;
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    comboOf(m_column)->setValue(found);
    string const* op = record->get("op");
    unsigned int number;
    // The operator is taken only when its packed form is 4 bytes and unpacks.
    if (op && op->size() == 4 && unpackData(op, number))
        comboOf(m_operator)->setValue(number);
    // Passing false leaves the bar's pending state to the editors' own text: columnChanged has
    // just cleared the editor it shows.
    columnChanged(false);
    if (string const* value = record->get("val")) {
        // Both editors get the value, so whichever one columnChanged left visible shows it.
        m_valueEdit->setText(*value);
        m_valueChoice->setText(*value);
    }
}

// --- measuring and layout ------------------------------------------------------------

Point FilterRow::measure(int width, Point const& operatorMin, Point sizes[4]) {
    // sizes holds the column, operator, buttons and value widths in that order, and layoutParts
    // reads them the same way.
    sizes[0] = m_column->computeSize(-1, -1);
    sizes[1] = m_operator->computeSize(0, 0);
    if (sizes[1].x < operatorMin.x)
        sizes[1].x = operatorMin.x;
    if (sizes[1].y < operatorMin.y)
        sizes[1].y = operatorMin.y;
    sizes[2] = m_buttons->computeSize(-1, -1);
    // Column 120, operator 90 and buttons 40 give fixed = 250 + 3*6 = 268.
    int fixed = sizes[0].x + sizes[1].x + sizes[2].x + 3 * PART_GAP;
    int least = averageCharsWidth(this, getDefaultGUIFont(), VALUE_MIN_CHARS);
    // With a positive width the value takes the rest: 500 gives 232. With 300 it gets 32, which is
    // raised to least, so the row ends wider than offered.
    int valueWidth = width > 0 ? width - fixed : width;
    if (width > 0 && valueWidth < least)
        valueWidth = least;
    sizes[3] = m_valueEdit->computeSize(valueWidth, 0);
    // Without an offer, the value keeps the edit's preferred width unless that is below least.
    if (width > 0 || sizes[3].x < least)
        sizes[3].x = valueWidth > least ? valueWidth : least;
    int height = sizes[0].y;
    // The height is the tallest of the column, operator and buttons; the value editor's height is
    // not counted.
    for (int i = 1; i < 3; ++i)
        if (sizes[i].y > height)
            height = sizes[i].y;
    return Point(fixed + sizes[3].x, height);
}

void FilterRow::layoutParts(Point const sizes[4]) {
    Rect bounds = getBounds();
    int x = bounds.left;
    int h = bounds.height();
    // Each part is centred vertically in the row.
    auto place = [&](IWindow* part, Point const& size, bool advance) {
        int y = bounds.top + (h - size.y) / 2;
        part->setBounds(nullptr, Rect(Point(x, y), size), 0);
        if (advance)
            x += size.x + PART_GAP;
    };
    place(m_column, sizes[0], true);
    place(m_operator, sizes[1], true);
    // Both value editors share one slot: the first does not advance x, so whichever is visible
    // sits in the same place.
    place(m_valueEdit, sizes[3], false);
    place(m_valueChoice, sizes[3], true);
    place(m_buttons, sizes[2], true);
}

} // namespace

IFilterRow* createFilterRow(FilterBarWindow* bar, ColumnEntries const* columns) {
    return new FilterRow(bar, columns);
}

Point measureSpareRow(IFilterRow* spare) {
    // The operator choice lists every operator while measured, then the
    // row's own again.
    IComboBox* operators = comboOf(spare->part(1));
    // While measuring, the operator choice shows every operator name, so the width fits any
    // column.
    operators->setEnum(operatorNames());
    Point widest = spare->part(1)->computeSize(0, 0);
    // The row's own enumeration is restored through cast, since the row, not operatorNames, must
    // drive its operators.
    operators->setEnum(static_cast<IEnum*>(spare->cast(IEnum::ID)));
    Point sizes[4];
    return spare->measure(-1, widest, sizes);
}
