// Filtered maps: a map seen through a predicate (for example "the slot
// Active is true"). The filtered map holds no objects: questions about ids
// and objects are answered from the source map and filtered; commands go to
// the source unchanged; the source's change events are re-tested so that an
// object that stops passing is announced as removed and one that starts
// passing as changed. Tables use it exactly like a map (cast 205 gives its
// own IMapModel; any other id is the source's answer).
#pragma once

#include "data/object_map.h"

class Predicate;

// A new filtered map (count 0) over the source map. The predicate is kept
// by plain pointer and must outlive the filtered map; its test receives the
// object (IObject*) as the record. With canAddRemove false, adding and
// removing are reported as not enabled. Nothing is sent or subscribed until
// the first listener arrives.
IGenericMap* createFilteredMap(IGenericMap* source, Predicate* predicate, IObjectFactory* factory,
                               bool canAddRemove);
