// Placement hints: where an ordered map should put a new object, as the id of
// the object to place it before (0 = none). Only the few objects that are
// about to enter an ordered map carry one, so the hints live in one side
// table keyed by the object's address rather than in a word of every object;
// an object's hint goes when the object is destroyed, so a later object at
// the same address never finds it.
#pragma once

class IObject;

// Sets the object's hint; 0 takes it away.
void setPlacementHint(IObject const* object, unsigned int nextId);
// The object's hint, 0 when it has none.
unsigned int placementHint(IObject const* object);
// Takes the object's hint away (it entered a map, or it is being destroyed).
void dropPlacementHint(void const* object);
