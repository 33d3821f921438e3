// A map's objects as an enumeration: the ids of the objects as values and
// their names as names, in the map's order, following the map's changes;
// and the same list filtered by a predicate tested with each object. Value
// lists of fields that name another table's objects (the interfaces, the
// routing tables) are made this way.
#pragma once

#include "uik/enumeration.h"

class ObjectMap;
class Predicate;

// Holds a reference to the map and answers its cast (OBJECT_MAP_ID) as the
// map, so that a link field named by it reaches the objects it names. The
// enumeration's change source forwards the map's container events as
// enumeration events of the same kind; the map is watched (passively) only
// while the source has listeners.
IEnum* createMapEnum(ObjectMap* map);
// The same, naming each object by its own name (toString: "ether2") rather
// than its title, which adds its kind ("Interface <ether2>"): for values
// typed back as text, such as an address's interface zone.
IEnum* createMapOwnNameEnum(ObjectMap* map);
// The same over the objects for which the predicate holds. The predicate is
// kept by plain pointer and must outlive the enumeration; any change of the
// map is announced as a change of the whole list.
IEnum* createFilteredMapEnum(ObjectMap* map, Predicate* predicate);
