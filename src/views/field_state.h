// Field states: each field view registers one row in the field-state table
// of its caption, and the caption colours itself from the states of its rows
// (grey while no row is enabled, red for an invalid row, blue for a changed
// one, the window-text colour otherwise). FieldStateTable is the portable
// core; the caption classes (the field label, and the adapter over any
// static caption) answer IFieldStateTable (cast id 208) through it.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"

class IStatic;
class IWindow;

// The state of one row.
enum FieldState {
    // Shows the stored value, which the convertor accepts.
    FIELD_UNCHANGED = 0,
    // Changed by the user; the input is valid.
    FIELD_CHANGED = 1,
    // Changed by the user; the input is invalid.
    FIELD_CHANGED_INVALID = 2,
    // Shows the stored value, which the convertor refuses.
    FIELD_INVALID = 3,
    // Shows the stored value, which is none of the field's suggestions.
    FIELD_NOT_SUGGESTED = 4,
};

class IFieldStateTable : public virtual IBase {
public:
    enum { ID = 208 };
    // Raises the enable counter; recolours when it becomes 0.
    virtual void enable() = 0;
    // Lowers the enable counter; recolours when it goes from 0 to -1.
    virtual void disable() = 0;
    // At least one row is enabled.
    virtual bool isEnabled() = 0;
    // Appends a row in state 0 and counts it enabled (no recolouring);
    // returns its index.
    virtual unsigned int addField() = 0;
    // Recolours when the state differs and the table is enabled.
    virtual void setState(unsigned int row, int state) = 0;
    // State 1, 2 or 4 while the table is enabled.
    virtual bool isChanged(unsigned int row) = 0;
    // State 2 or 3.
    virtual bool isInvalid(unsigned int row) = 0;
    // State 0, 3 or 4.
    virtual bool isUnchanged(unsigned int row) = 0;
};

// The rows and the enable counter with the colour rule. The caption it
// recolours is not owned: the class that holds the table holds the caption.
// The two readings of a state that rows and views without a row share:
// whether the value counts as changed (a save writes it), and whether it
// shows the stored value (a value not among the suggestions is both).
inline bool isChangedState(int state) {
    return state != FIELD_UNCHANGED && state != FIELD_INVALID;
}
inline bool isUnchangedState(int state) {
    return state == FIELD_UNCHANGED || state == FIELD_INVALID || state == FIELD_NOT_SUGGESTED;
}

// A row index outside the table stops the process.
class FieldStateTable {
public:
    explicit FieldStateTable(IStatic* caption);

    void enable();
    void disable();
    bool isEnabled() const { return m_counter >= 0; }
    unsigned int addField();
    void setState(unsigned int row, int state);
    bool isChanged(unsigned int row) const;
    bool isInvalid(unsigned int row) const;
    bool isUnchanged(unsigned int row) const;

    // The colour the rows give the caption now.
    Color colour() const;

private:
    int stateOf(unsigned int row) const;
    void recolour();

    vector<int> m_states;
    // Enabled rows minus one.
    int m_counter;
    IStatic* m_caption;
};

// IFieldStateTable over a FieldStateTable of its own, for the windows that
// carry a row's table (the field label, the adapter of a static caption).
class OwnFieldStateTable : public IFieldStateTable {
public:
    void enable() override { m_table.enable(); }
    void disable() override { m_table.disable(); }
    bool isEnabled() override { return m_table.isEnabled(); }
    unsigned int addField() override { return m_table.addField(); }
    void setState(unsigned int row, int state) override { m_table.setState(row, state); }
    bool isChanged(unsigned int row) override { return m_table.isChanged(row); }
    bool isInvalid(unsigned int row) override { return m_table.isInvalid(row); }
    bool isUnchanged(unsigned int row) override { return m_table.isUnchanged(row); }

protected:
    explicit OwnFieldStateTable(IStatic* caption) : m_table(caption) {}

private:
    FieldStateTable m_table;
};

// A table for a caption that is only a static text (a framed pane's title):
// holds one reference on the window, answers 208 with itself and passes
// every other query to the window.
IFieldStateTable* createStaticFieldTable(IWindow* window, IStatic* caption);

// The caption's own table when it answers 208; a new static-caption table
// when it answers IStatic (6); otherwise null. A new table comes with a
// count of 0.
IFieldStateTable* fieldTableFor(IWindow* caption);

// A static text label (flush right) owning a field-state table. It keeps the
// label's own text colour until its rows first recolour it.
IWindow* createFieldLabel(string const& text);
