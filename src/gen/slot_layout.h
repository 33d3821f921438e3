// The layout slots: slots that shape an object form rather than hold a
// value. A separator line, tab pages (or an inline heading), grid cells of
// the form, a grid of fields, a group of fields that may carry its own
// on/off value, and a deck that shows one of several panes of fields by the
// value of another field or by conditions. The children of a grid, group or
// deck join the container type as the composite's children when it
// realizes, so they live in the same record.
//
// Descriptor faults (a group key naming no child, a deck selector or pane
// condition the type lacks, a pane with neither values nor condition in a
// deck without selector) refuse the type; a deck whose selector's field
// comes later in the form is left out of it.
#pragma once

#include "base/vector.h"
#include "base/keys.h"
#include "base/reference.h"
#include "gen/slot.h"

class DeckColumn;

// A line across the form; read-only, no value.
class SSeparator : public ASlot {
public:
    bool isReadOnly() override { return true; }
    using Slot::createView;
    IView* createView(void* record, bool readOnly) override;
};

// A tab page of the form (a tabbed form), a heading inside the current page
// (inline), or more fields for an earlier page (combine).
class STab : public Slot {
public:
    STab() : m_priority(0), m_combine(false), m_inline(false) {}
    bool isAlias() override { return true; }
    // A tab that is not inline makes the form tabbed.
    void realize(SlotMaster* master) override;
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;

    // The common keys, then "priority", "combine" and "inline".
    void setup(JSNode* node);
    unsigned int priority() const { return m_priority; }
    bool combines() const { return m_combine; }
    bool isInline() const { return m_inline; }

private:
    unsigned int m_priority;
    bool m_combine;
    bool m_inline;
};

// A new cell of a grid form, headed by the name when there is one.
class SGridCell : public Slot {
public:
    bool isAlias() override { return true; }
    // Makes the form a grid of cells.
    void realize(SlotMaster* master) override;
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
};

// Its children laid out in a grid of that many columns.
class SGrid : public Slot {
public:
    SGrid() : m_columns(DEFAULT_COLUMNS), m_handedOver(false) {}
    ~SGrid() override;
    bool add(Slot* child) override;
    SGrid& add(Slot& child);
    void realize(SlotMaster* master) override;
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    void addColumn(ITablePane* pane) override;

    // The common keys, "c" and "cols" (0 counts as 1).
    void setup(JSNode* node);
    unsigned int columns() const { return m_columns; }
    void setColumns(unsigned int columns) { m_columns = columns ? columns : 1; }
    vector<Slot*> const& children() const { return m_children; }

    enum : unsigned int { DEFAULT_COLUMNS = 2 };

private:
    unsigned int m_columns;
    vector<Slot*> m_children;
    bool m_handedOver;
};

// Fields in one box. Its byte says whether the group is on: read from its
// own bool key, or derived from whether any child's key is present.
class SGroup : public Slot {
public:
    SGroup() : m_ownKey(true), m_handedOver(false), m_badKey(false) {}
    ~SGroup() override;
    // The group's bool key switches it on the device.
    SGroup& id(kx::bool_id key);
    SGroup& add(ASlot& child);
    SGroup& add(bool when, ASlot& child);
    bool add(Slot* child) override;
    // The first child of that name becomes a key slot, shown in the box as
    // a read-only field; no such child is logged and refuses the type.
    SGroup& key(char const* childName);

    void realize(SlotMaster* master) override;
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    void addColumn(ITablePane* pane) override;
    // Empty without children or while the group is off; else the first
    // child's text.
    string toString(void* record) override;
    void textParts(CType*, vector<Slot*>& parts) override;
    void innerSlots(vector<Slot*>& out) override {
        for (Slot* child : m_children)
            out.push_back(child);
    }
    bool packsChildren() override { return m_ownKey; }
    bool needsId() override { return m_ownKey; }

    // The common keys, "id" (a bool key), "c" and then "keys".
    void setup(JSNode* node);
    vector<Slot*> const& children() const { return m_children; }
    vector<Slot*> const& keySlots() const { return m_keys; }
    bool ownsKey() const { return m_ownKey; }

private:
    bool isOn(void* record);

    bool m_ownKey;
    vector<Slot*> m_children;
    vector<Slot*> m_keys;
    bool m_handedOver;
    bool m_badKey;
};

// One of several panes of fields, chosen by a selector field's value (the
// value as edited, or as committed) or, following committed values, by
// conditions of the type.
class SDeck : public Slot {
public:
    struct Pane {
        Pane() : condition(nullptr), conditionName(nullptr) {}
        vector<unsigned int> values;
        SlotCondition* condition;
        char* conditionName;
        vector<Slot*> slots;
    };

    SDeck()
        : m_selectorName(nullptr), m_selector(nullptr), m_onCommitted(false), m_handedOver(false) {}
    ~SDeck() override;

    // Builders: a pane for selector values (in argument order), a pane for
    // a condition (only on a deck without selector that follows committed
    // values), and a slot for the last pane made.
    SDeck& pane(unsigned int a);
    SDeck& pane(unsigned int a, unsigned int b);
    SDeck& pane(unsigned int a, unsigned int b, unsigned int c);
    SDeck& pane(unsigned int a, unsigned int b, unsigned int c, unsigned int d);
    SDeck& pane(unsigned int a, unsigned int b, unsigned int c, unsigned int d, unsigned int e);
    SDeck& pane(char const* conditionName);
    SDeck& add(Slot& slot);
    // A deck takes its slots only into panes.
    using Slot::add;
    SDeck& selectOn(char const* selectorName);
    SDeck& onCommitted(bool on);

    void realize(SlotMaster* master) override;
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    void addColumn(ITablePane* pane) override;
    // The first slot of that name among the panes' slots, in pane order.
    Slot* lookupSlot(char const* name) override;

    // The common keys, "selon", "oncommitted" and "panes".
    void setup(JSNode* node);
    char const* selectorName() const { return m_selectorName; }
    Slot* selector() const { return m_selector; }
    void namedSlots(vector<Slot*>& out) override { out.push_back(m_selector); }
    bool followsCommitted() const { return m_onCommitted; }
    vector<Pane*> const& panes() const { return m_panes; }

private:
    // The first deck column made for a slot name, held: a table need not
    // keep the columns it is given.
    struct NamedColumn {
        string name;
        Reference<DeckColumn> column;
    };
    Pane* newPane();
    void readPane(JSNode* node);
    void addPaneColumns(Pane* pane, ITablePane* table, vector<NamedColumn>& made);

    char* m_selectorName;
    Slot* m_selector;
    vector<Pane*> m_panes;
    bool m_onCommitted;
    bool m_handedOver;
};

SSeparator* sseparator();
STab* stab(char const* name);
SGridCell* sgridCell(char const* name);
SGroup* sgroup(char const* name);
SDeck* sdeck();
SDeck* sdeck(char const* name);

// The descriptor constructors of "separator", "tab", "gridcell", "grid",
// "group" and "deck".
Slot* separatorFromNode(JSNode* node);
Slot* tabFromNode(JSNode* node);
Slot* gridCellFromNode(JSNode* node);
Slot* gridFromNode(JSNode* node);
Slot* groupFromNode(JSNode* node);
Slot* deckFromNode(JSNode* node);
