// The enumerations that the object-dependent holders make for one object
// shown in one form pane. Each holds references to what it uses (the object,
// the pane, the views, the inner enumerations, the map) and releases them
// with its last reference. Each factory returns a new enumeration (count 0).
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "uik/enumeration.h"

class CEnum;
class IObject;
class IObjectPane;
class IValue;
class ObjectMap;
class Predicate;

// A query holder's description, copied into each enumeration it makes.
struct QueryDescription {
    struct Param {
        string name; // empty: the parameter carries the object's id
        unsigned int key;
    };
    vector<Param> params;
    vector<unsigned int> path; // end mark included
    unsigned int command;
    unsigned int valuesKey;
    unsigned int flagsKey; // NO_FLAGS_KEY: none
};

// A filter holder's entry: the id offered when the predicate (if any) holds.
struct EnumFilterEntry {
    unsigned int id;
    Predicate* pred;
};

// The values the device computes from other fields of the object.
IEnum* createQueryResultEnum(IObject* object, IObjectPane* pane, QueryDescription const& query);
// The filter ids whose predicates accept the "on" view's current value (or,
// without a view, the object). The filter list is the holder's: it must
// outlive the enumeration.
IEnum* createFilteredEnum(IEnum* inner, IObject* object, IValue* onView,
                          vector<EnumFilterEntry> const* filters);
// The inner list, whose value texts add the object's offset field.
IEnum* createOffsetEnum(IObject* object, IEnum* inner, char const* offsetSlot);
// The list kept in the object's values slot, named by its names slot.
IEnum* createSlotValuesEnum(IObject* object, char const* valuesSlot, char const* namesSlot);
// The values holder's list for the map's object whose id the master view
// holds. The holder must outlive the enumeration.
IEnum* createRemapEnum(CEnum* values, ObjectMap* map, IObjectPane* pane, IValue* masterView);

// The change event that tells listeners the whole list may have changed.
IBase* createAllChangedEvent();
