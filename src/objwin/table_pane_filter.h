// What hosts add to a table pane after making it: value-filter hooks (which
// rows belong to the value chosen in the pane's combo box, and how a new
// object is prepared for it), map families for the map selector and linked
// sources, status fields that show one field of one object live, and the
// pane's saved selector or filter value. Kept apart from the pane's window
// so they run and are tested without one.
#pragma once

#include "base/member.h"
#include "base/reference.h"
#include "uik/event.h"

class IConvertor;
class IEnum;
class IGenericMap;
class IMessage;
class IObject;
class IStatusText;

class ITableFilter : public virtual IBase {
public:
    // Whether the row belongs to the value of the enumeration.
    virtual bool accept(IObject* object, IEnum* values, unsigned int value) = 0;
    // Prepares a new object for the value (typically writes it into a field).
    virtual void prepare(IObject* object, IEnum* values, unsigned int value) = 0;
};

typedef bool (*TableAcceptFunction)(IObject*, IEnum*, unsigned int const*);
typedef void (*TablePrepareFunction)(IObject*, IEnum*, unsigned int const*);

// Hooks made of two plain functions, called with a pointer to the value.
ITableFilter* createFunctionTableFilter(TableAcceptFunction accept, TablePrepareFunction prepare);

// Maps by key: the selector shows the map of the chosen key.
class IMapFamily : public virtual IBase {
public:
    // The family's map for the key, or null.
    virtual IGenericMap* getMap(unsigned int key) = 0;
};

// The saved selector or filter value: "sel" of exactly 4 bytes.
bool readSavedSelection(IMessage* settings, unsigned int* value);
void writeSavedSelection(IMessage* settings, unsigned int value);

// Shows the member's field of the object through the convertor in the
// status text, and again whenever the object's owner reports a change of
// it; with hideNone a change that leaves no value shows an empty text.
// Holds the object and its owner until released.
IBase* createStatusField(IObject* object, member const& m, IConvertor* convertor, bool hideNone,
                         IStatusText* text);

// A restored filter value that the enumeration does not know yet: each
// change of the enumeration runs refresh (the rows are filtered again)
// until the value has a name, then it stops listening. Started only when
// the enumeration has a change source; stop() ends it early.
class PendingFilterValue : public EventListener {
public:
    PendingFilterValue(IEnum* values, unsigned int value, EventListener* refresh);
    void onEvent(IBase* event) override;
    void stop();
    bool isListening() const { return m_listening; }

private:
    Reference<IEnum> m_values;
    unsigned int m_value;
    Reference<EventListener> m_refresh;
    bool m_listening;
};
