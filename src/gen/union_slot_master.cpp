// The union's slot master.
#include "gen/union_slot_master.h"

void UnionSlotMaster::addChild(Slot* owner, Slot* child) {
    child->setOwner(owner);
    m_alternatives->push_back(child);
    child->realize(this);
}
