// The field-state table's rows, counter and colour rule, the adapter that
// gives a static caption a table, and the look-up views use to find the
// table of their caption (see field_state.h).
#include "views/field_state.h"

#include "uik/invariant.h"
#include "uik/window.h"
#include "widgets/static_face.h"

namespace {

// The colour rule reads this value through SysColor for the normal caption text.
int const kWindowTextColour = 8;
int const kGreyTextColour = 17;

// Adapter over a static caption that answers 208 itself and hands every other cast id to the
// window it holds; with a null window those ids give null.
class StaticFieldTable : public OwnFieldStateTable {
public:
    StaticFieldTable(IWindow* window, IStatic* caption)
        : OwnFieldStateTable(caption), m_window(window) {}

    void* cast(unsigned int id) override {
        if (id == IFieldStateTable::ID)
            return static_cast<IFieldStateTable*>(this);
        return m_window ? m_window->cast(id) : nullptr;
    }

private:
    Reference<IWindow> m_window;
};

} // namespace

// The counter starts at -1, so a table without rows counts as disabled; the first addField lifts
// it to 0 and enables it without recolouring.
FieldStateTable::FieldStateTable(IStatic* caption) : m_counter(-1), m_caption(caption) {}

void FieldStateTable::enable() {
    // Recolours only on the step from -1 to 0; with two enabled rows the counter is 1, and a third
    // enable changes nothing visible.
    if (++m_counter == 0)
        recolour();
}

void FieldStateTable::disable() {
    // Post-decrement: recolours only when the counter leaves 0 for -1, i.e. the last enabled row
    // goes and the caption turns grey.
    if (m_counter-- == 0)
        recolour();
}

unsigned int FieldStateTable::addField() {
    m_states.push_back(FIELD_UNCHANGED);
    ++m_counter;
    return m_states.size() - 1;
}

void FieldStateTable::setState(unsigned int row, int state) {
    int old = stateOf(row);
    m_states[row] = state;
    // A disabled table stores the state but keeps its grey; the next enable recolours from all
    // stored states.
    if (old != state && isEnabled())
        recolour();
}

bool FieldStateTable::isChanged(unsigned int row) const {
    // While disabled no row counts as changed, even one in state 1.
    return isChangedState(stateOf(row)) && isEnabled();
}

bool FieldStateTable::isInvalid(unsigned int row) const {
    int state = stateOf(row);
    return state == FIELD_CHANGED_INVALID || state == FIELD_INVALID;
}

bool FieldStateTable::isUnchanged(unsigned int row) const {
    return isUnchangedState(stateOf(row));
}

Color FieldStateTable::colour() const {
    if (!isEnabled())
        return SysColor(kGreyTextColour);
    bool changed = false;
    // The first invalid row decides red at once; changed or not-suggested rows give blue only
    // without any invalid row, so states {1, 3} give red.
    for (unsigned int row = 0; row < m_states.size(); ++row) {
        int state = m_states[row];
        if (state == FIELD_CHANGED_INVALID || state == FIELD_INVALID)
            return Color(255, 0, 0);
        if (state == FIELD_CHANGED || state == FIELD_NOT_SUGGESTED)
            changed = true;
    }
    return changed ? Color(0, 0, 255) : Color(SysColor(kWindowTextColour));
}

int FieldStateTable::stateOf(unsigned int row) const {
    if (row >= m_states.size())
        toolkitAssert("uik/view", __LINE__);
    return m_states[row];
}

void FieldStateTable::recolour() {
    if (m_caption)
        m_caption->setForeground(colour());
}

IFieldStateTable* createStaticFieldTable(IWindow* window, IStatic* caption) {
    return new StaticFieldTable(window, caption);
}

IFieldStateTable* fieldTableFor(IWindow* caption) {
    if (!caption)
        return nullptr;
    // A caption answering 208 yields its own table; only the static case creates a new object.
    if (void* own = caption->cast(IFieldStateTable::ID))
        return static_cast<IFieldStateTable*>(own);
    if (void* face = caption->cast(IStatic::ID))
        return createStaticFieldTable(caption, static_cast<IStatic*>(face));
    return nullptr;
}
