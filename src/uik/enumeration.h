// Enumerations of named unsigned values (IEnum), the two built-in kinds over
// a caller's static tables, and the change event their sources send.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "uik/notifier.h"

class IEnum : public virtual IBase {
public:
    enum { ID = 200 };

    // Appends the values in the enumeration's order.
    virtual void getValues(vector<unsigned int>& values) = 0;
    // True when the value is listed; the name is assigned when name is not null.
    virtual bool getName(unsigned int value, string* name) = 0;
    virtual string getDescription(unsigned int) { return string(); }
    // 0 plain, 1 bold, 2 italic.
    virtual int getStyle(unsigned int) { return 0; }
    // Where listeners learn of changes (IEnumEvent); null: the list never changes.
    virtual Notifier* getChangeSource() { return nullptr; }
    virtual IEnum* castEnum(unsigned int id) { return id == ID ? this : nullptr; }

    void* cast(unsigned int id) override { return id == ID ? this : nullptr; }
    Notifier* getNotifier() { return getChangeSource(); }
};

// {value, name}; a table ends with an entry whose name is null.
struct MapEntry {
    unsigned int value;
    char const* name;
};

// Neither table is copied: it must outlive the enumeration.
// Values: the indexes of the non-empty names before the closing null.
IEnum* createEnum(char const** names);
// Values: each entry's value in table order; the name of the first entry
// with that value.
IEnum* createEnum(MapEntry const* entries);

class IEnumEvent : public IBase {
public:
    enum EventType { Added = 0, Changed = 1, Removed = 2, Moved = 3, AllChanged = 4, Failed = 5 };
    virtual EventType getType() = 0;
    virtual unsigned int getValue() = 0;
    virtual bool getFlag() = 0;
};

IEnumEvent* createEnumEvent(IEnumEvent::EventType type, unsigned int value, bool flag);

inline IEnumEvent* asEnumEvent(IBase* event) {
    return static_cast<IEnumEvent*>(event);
}
