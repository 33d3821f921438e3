// The number table: one u32 list holding the records of a private row type
// back to back, shown in the form as a read-only table whose rows are made
// from the list's bytes each time the form reloads.
#include "gen/slot_grid.h"

#include "base/stream.h"
#include "data/object.h"
#include "data/object_map.h"
#include "values/accessor.h"
#include "views/view.h"
#include "gen/container_map.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_numbers.h"
#include "objwin/table_pane.h"

namespace {

typedef vector<unsigned int> Numbers;

// The row type reads from no device table.
unsigned int const NO_TABLE = 0xFFFFFFFFu;

// The rows of the list: starting at the first byte, each row takes as many
// bytes as a row record holds (the last one what remains) and gets the byte
// position after it as its id. A row type that takes no bytes makes no rows.
void rowsOf(CMap* rowType, Numbers const& list, vector<pair<unsigned int, IObject*>>& rows,
            vector<Reference<IObject>>& held) {
    unsigned int count = static_cast<unsigned int>(list.size() * sizeof(unsigned int));
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(list.data());
    unsigned int at = 0;
    while (at < count) {
        Reference<IObject> row(rowType->create());
        unsigned int taken = rowType->setValues(row.get(), bytes + at, count - at);
        if (taken == 0)
            break;
        at += taken;
        held.push_back(row);
        rows.push_back(pair<unsigned int, IObject*>(at, row.get()));
    }
}

// The table of a number list: a framed pane over a compact table pane that
// shows a container of the row type. It edits nothing.
class NumberTableView : public IView {
public:
    NumberTableView(string const& label, CMap* rowType, Numbers* list)
        : m_label(label), m_rowType(rowType), m_list(list), m_container(rowType->createContainer()),
          m_pane(fieldFormTablePane(nullptr, nullptr)) {
        if (!m_pane)
            return;
        m_pane->setContainer(m_container.get());
        m_rowType->addColumns(m_pane.get());
    }
    ~NumberTableView() override {
        if (m_pane)
            m_pane->setContainer(nullptr);
    }

    // The frame is the whole row.
    IWindow* createLabel() override {
        if (!m_frame)
            m_frame = fieldFramedTablePane(m_label, m_pane.get());
        return m_frame.get();
    }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    // The table pane answers for the view.
    void* cast(unsigned int id) override {
        if (id == ITablePane::ID && m_pane)
            return static_cast<ITablePane*>(m_pane.get());
        return IView::cast(id);
    }
    void reload() override {
        if (!m_container)
            return;
        vector<pair<unsigned int, IObject*>> rows;
        vector<Reference<IObject>> held;
        if (!m_rowType->ownsValueMemory())
            rowsOf(m_rowType, *m_list, rows, held);
        m_container->replaceAll(rows);
    }
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return false; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    string m_label;
    CMap* m_rowType;
    Numbers* m_list;
    Reference<ObjectMap> m_container;
    Reference<ITablePane> m_pane;
    Reference<IWindow> m_frame;
};

} // namespace

SNumberTable::SNumberTable() : m_rowType(cmap(nullptr)) {
    accessor(arrayAccessor(0));
    element(snumber(nullptr));
    m_rowType->readOnly(true);
    m_rowType->path(NO_TABLE, NO_TABLE);
}

SNumberTable::~SNumberTable() {
    m_rowType->release();
    delete m_rowType;
}

void SNumberTable::realize(SlotMaster* master) {
    SMultiNumber::realize(master);
    if (m_rowType->realized())
        return;
    m_rowType->realize();
    // Rows are filled from raw bytes: a column whose value owns memory
    // would be overwritten by them.
    if (m_rowType->ownsValueMemory()) {
        logStream << "numbertable <" << nameOf(this) << "> column that is not a number" << endl;
        DESCRIPTOR_ASSERT();
    }
}

void SNumberTable::dropCache() {
    SMultiNumber::dropCache();
    m_rowType->release();
}

IView* SNumberTable::createView(void* record, bool) {
    if (hasFlag(SLOT_NONPUBLIC) || !record)
        return nullptr;
    return new NumberTableView(name() ? string(name()) : string(), m_rowType,
                               static_cast<Numbers*>(valueIn(record)));
}

SNumberTable* snumberTable(char const* name) {
    return named(new SNumberTable, name);
}

// The number-list keys, then the columns of "c"; children that make no
// slot are skipped.
Slot* numberTableFromNode(JSNode* node) {
    SNumberTable* slot = new SNumberTable;
    if (!numberListFromNode(slot, node, false))
        return nullptr;
    vector<Slot*> columns;
    readChildList(node->child("c"), columns);
    for (Slot* column : columns)
        slot->rowType()->add(*column);
    return slot;
}
