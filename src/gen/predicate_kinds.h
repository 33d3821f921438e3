// The predicate kinds that stand on their own: value tests, device facts and
// the two combinations. Made by the descriptor reader (and by tests); code
// elsewhere builds predicates from nodes or with pslot and pobject.
#pragma once

#include "base/vector.h"
#include "gen/predicate.h"

// Never holds: what a faulty descriptor node gates stays hidden.
Predicate* makeNeverPredicate();

// Value tests. The texts are taken (malloc'd, freed with free()); a null
// text never holds.
Predicate* makeBoolPredicate(bool value);
Predicate* makeNumberPredicate(vector<unsigned int> const& values);
Predicate* makeNumArrayAnyPredicate(unsigned int value);
Predicate* makeBitmapPredicate(unsigned int mask, unsigned int value);
Predicate* makeStringPredicate(char* text);

// Device facts; the value tested with is ignored.
Predicate* makeAddonPredicate(char* name);
Predicate* makeArchPredicate(char* text);
Predicate* makeBoardPredicate(char* text);
Predicate* makeDaughterboardPredicate(char* text);
Predicate* makeBrisklayPredicate(unsigned int bit);
Predicate* makeTolvexPredicate();

// Combinations; they take their parts. An "or" whose parts read different
// values never holds (and logs it); a "not" without a part never holds.
Predicate* makeOrPredicate(vector<Predicate*> const& parts);
Predicate* makeNotPredicate(Predicate* part);
