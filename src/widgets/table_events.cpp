// The events a table hands its owner (see table_events.h).
#include "widgets/table_events.h"

#include "uik/window.h"

namespace {

// Answers the values it was made with. The table is held by a counted reference, but the row
// object only by a raw pointer, so the event does not keep the row alive.
class TableEventImpl : public TableEvent {
public:
    TableEventImpl(IWindow* table, IObject* object, int column, unsigned int key, bool doubleClick,
                   bool commentLine)
        : m_table(table), m_object(object), m_column(column), m_key(key),
          m_doubleClick(doubleClick), m_commentLine(commentLine) {}

    IObject* getObject() override { return m_object; }
    int getColumn() override { return m_column; }
    // There is no reserved data, so this is always null.
    void* getReserved() override { return nullptr; }
    unsigned int getKey() override { return m_key; }
    IWindow* getTable() override { return m_table; }
    bool isDoubleClick() override { return m_doubleClick; }
    bool isCommentLine() override { return m_commentLine; }

private:
    Reference<IWindow> m_table;
    IObject* m_object;
    int m_column;
    unsigned int m_key;
    bool m_doubleClick;
    bool m_commentLine;
};

// A plain holder of the binding's tag and the matched key code.
class KeyBindingEventImpl : public KeyBindingEvent {
public:
    KeyBindingEventImpl(int tag, unsigned int key) : m_tag(tag), m_key(key) {}
    int getTag() override { return m_tag; }
    unsigned int getKey() override { return m_key; }

private:
    int m_tag;
    unsigned int m_key;
};

} // namespace

// Returns the new event without taking a reference here. The receiver's first counted reference
// owns it.
TableEvent* createTableEvent(IWindow* table, IObject* object, int column, unsigned int key,
                             bool doubleClick, bool commentLine) {
    return new TableEventImpl(table, object, column, key, doubleClick, commentLine);
}

KeyBindingEvent* createKeyBindingEvent(int tag, unsigned int key) {
    return new KeyBindingEventImpl(tag, key);
}
