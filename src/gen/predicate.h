// The predicate kinds that descriptors build ("pred" keys) and that
// code-built windows make with pslot and pobject. The interface they share,
// which the object maps test against, lives in data/predicate.h.
#pragma once

#include "data/predicate.h"

class Slot;
struct JSNode;

// A new predicate from a descriptor node. A node without a known "type"
// logs "unknown pred type " and its text; it, a kind missing its parts, and
// a tree nested more than PREDICATE_MAX_DEPTH deep give a predicate that
// never holds. Never null.
Predicate* createPredicate(JSNode* node);

// A "slot" predicate: pred tested with the named slot's field of the object
// it is given. The name is copied; pred is owned (null: never holds).
Predicate* pslot(char const* name, Predicate* pred);

// An "object" predicate: tested with the address of an object id, it tests
// pred with the object of that id in the shared map at path. Takes both the
// path (a malloc'd block ended by 0xFFFFFFFF, freed with free()) and pred.
// Without either, or when pred reads something other than an object, it
// never holds.
Predicate* pobject(unsigned int const* path, Predicate* pred);

// Whether the predicate reads the kind of value the slot holds (a test of
// device facts reads none and fits every slot). A predicate over a slot of
// another kind would read a number as a text's pointer, so whatever binds
// one to a slot asks this first.
bool predicateReadsSlot(Predicate const* pred, Slot* slot);

// How many predicate nodes deep a descriptor may nest.
unsigned int const PREDICATE_MAX_DEPTH = 32;
