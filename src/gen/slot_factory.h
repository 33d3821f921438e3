// The slot keyword factory: the one entry from descriptor text into the slot
// classes. A node's "type" names a keyword; the factory makes that class and
// lets its descriptor constructor read the node. "cond" makes a condition
// (delivered through the second argument) and "networkmap" makes nothing.
#pragma once

#include "base/vector.h"

class CType;
class Slot;
class SlotCondition;
struct JSNode;

// A new slot (the caller owns it) or null: no string "type", "networkmap",
// an unknown keyword (logged "unknown slot type <text>"), a "cond" node
// (stored in *condition when a place is given), or a node nested more than
// DESCRIPTOR_MAX_DEPTH composites deep (refused with an "ASSERT in " line).
Slot* slotFromNode(JSNode* node, SlotCondition** condition);

// One keyword: its text and the descriptor constructor of its class.
struct SlotKeyword {
    char const* text;
    Slot* (*make)(JSNode* node);
};

// The keyword table in dispatch order; null-terminated.
SlotKeyword const* slotKeywords();

// The ways composites read their children (a "c" list, unless the keyword
// names another member). A node that is not an array reads as empty.
// List into the slot: each element that makes a slot is appended, in order.
void readChildList(JSNode* list, vector<Slot*>& children);
// First child only: the first element's slot, or null; later ones are not read.
Slot* readFirstChild(JSNode* list);
// List into an inner type: slots and conditions go to the type.
void readIntoType(JSNode* list, CType& type);
