// The binders of the nested-object slot kind, whose value is a pointer to a
// descriptor object of an inner type: the object's own packer moves its
// fields, either within the same message (flat) or inside a nested message
// under a key, and the object's owner is told that it changed after a read.
// A null pointer moves nothing.
#pragma once

#include "base/keys.h"
#include "base/member.h"

class IField;

// The member holds an IObject* (the slot's value).
IField* createFlatObjectBinder(member const& m);
IField* createNestedObjectBinder(member const& m, kx::message_id key);
