// Table data (see table_data.h): rows in insertion order, ids by index.
#include "objwin/table_data.h"

#include "data/change_events.h"
#include "data/object.h"

namespace {

class TableData;

// Walks the rows from the first; holds the data while it lives.
class RowIterator : public MapIterator {
public:
    // The data is held by reference, so it stays alive as long as the iterator does.
    explicit RowIterator(ITableData* data) : m_data(data), m_position(0) {}
    IObject* next() override {
        // Walks ids 0, 1, 2 and so on until find returns null. At the end the position stops
        // advancing, so next keeps returning null until reset. A clear during a walk ends it.
        IObject* row = m_data->find(m_position);
        if (row)
            ++m_position;
        return row;
    }
    void reset() override { m_position = 0; }

private:
    Reference<ITableData> m_data;
    unsigned int m_position;
};

class TableData : public ITableData {
public:
    ~TableData() override { releaseRows(); }

    // Ids are indexes, and an id out of range gives null.
    IObject* find(unsigned int id) override { return id < m_rows.size() ? m_rows[id] : nullptr; }
    // The id is read from the object, which add set to its row index.
    unsigned int getID(IObject* object) override { return object->getID(); }
    unsigned int nextID(IObject* object) override {
        unsigned int id = object->getID();
        // Example: with 3 rows, id 1 gives 2, and id 2 gives NO_OBJECT_ID because 3 is not below
        // 3.
        return id != NO_OBJECT_ID && id + 1 < m_rows.size() ? id + 1 : NO_OBJECT_ID;
    }
    // Rows are flat: no row has a parent or a separate index.
    unsigned int getParentID(IObject*) override { return NO_OBJECT_ID; }
    unsigned int getIndex(IObject*) override { return NO_OBJECT_ID; }
    unsigned int getTotal() override { return m_rows.size(); }
    MapIterator* createIterator() override { return new RowIterator(this); }
    string getStatus(bool* tooMany) override {
        if (tooMany)
            *tooMany = false;
        return string();
    }
    void reload() override {}
    void getRowLook(IObject* object, RowLook& look) override {
        object->getFlags(look.flags);
        look.icon = object->getIcon();
        look.color = object->getColor();
    }
    string getFieldText(IObject*) override { return string(); }
    void getFieldItems(IObject*, vector<string>&) override {}
    void addListener(EventListener* listener) override { m_listeners.push_back(listener); }
    void removeListener(EventListener* listener) override {
        for (unsigned int i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i].get() == listener) {
                m_listeners.erase(m_listeners.begin() + i);
                return;
            }
    }
    void setFilters(vector<IBase*> const&) override {}

    void add(IObject* object) override {
        // The id is set before the push, so it equals the index the row gets.
        object->setID(m_rows.size());
        // Each row holds one reference, given back in releaseRows.
        object->addRef();
        m_rows.push_back(object);
        tell(CONTAINER_ADDED, object->getID());
    }
    void clear() override {
        releaseRows();
        tell(CONTAINER_ALL_CHANGED, NO_OBJECT_ID);
    }

    void* cast(unsigned int id) override {
        // Only MAP_MODEL_ID is answered; any other id gives null.
        return id == MAP_MODEL_ID ? static_cast<IMapModel*>(this) : nullptr;
    }

private:
    void releaseRows() {
        // m_rows is swapped out first, so it is already empty while the rows are released. A
        // release that reaches back into the data sees no rows.
        vector<IObject*> rows;
        rows.swap(m_rows);
        for (unsigned int i = 0; i < rows.size(); ++i)
            rows[i]->release();
    }
    // Each listener present when the event starts hears it, in order.
    void tell(unsigned int kind, unsigned int id) {
        Reference<IBase> event(createContainerEvent(this, kind, id, false));
        // The copied listeners also stay alive until the event has reached all of them, even if
        // one is removed during it.
        vector<Reference<EventListener>> listeners(m_listeners);
        for (unsigned int i = 0; i < listeners.size(); ++i)
            listeners[i]->onEvent(event);
    }

    // Plain pointers, each with the reference taken in add.
    vector<IObject*> m_rows;
    vector<Reference<EventListener>> m_listeners;
};

} // namespace

ITableData* createTableData() {
    return new TableData;
}
