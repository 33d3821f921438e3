// Packers: the field lists that move an object's record fields to and from
// message keys. Each IField is bound to one member of the record and to one
// or more message keys with a fixed conversion rule per kind; a packer loads
// a record from a reply, saves it into a request, and gives or takes one
// field's value by the number the field was added under.
//
// Keys are re-tagged on use: (key AND 0x07FFFFFF) OR the tag of the type the
// kind reads or writes, so a field made with a be32 key addresses the same
// u32 field as one made with the u32 key of the same id. An optional key
// (presence key, second key) is "none" when all its id bits are set, which is
// what 0xFFFFFFFF becomes in any typed key.
#pragma once

#include "base/member.h"
#include "base/message.h"
#include "base/reference.h"

class IField : public virtual IBase {
public:
    // Message to the record's member.
    virtual void load(kx::message const& message, void* record) = 0;
    virtual void reserved(kx::message const&, void*) {}
    // The record's member to the message.
    virtual void save(kx::message& message, void const* record) = 0;
    // Whether the message holds the field.
    virtual bool has(kx::message const& message) = 0;
    // Removes the field from the message and lists its keys in SYS_UNSET.
    virtual void unset(kx::message& message) = 0;
    // Assigns a value of the member's value type to the record's member.
    virtual void set(void* record, void const* value) = 0;
    // Copies the record's member out to a value of its type.
    virtual void get(void const* record, void* out) = 0;
};

class IPacker : public virtual IBase {
public:
    // Loaded, saved and reachable by key.
    virtual void add(unsigned int key, IField* field) = 0;
    // Loaded and reachable by key, never saved.
    virtual void addLoadOnly(unsigned int key, IField* field) = 0;
    virtual void load(kx::message const& message, void* record) = 0;
    virtual void save(kx::message& message, void const* record) = 0;
    // The first field added under the key; false (nothing changed) without one.
    virtual bool set(unsigned int key, void* record, void const* value) = 0;
    virtual bool get(unsigned int key, void const* record, void* out) = 0;
    virtual bool has(unsigned int key) = 0;
    virtual bool isSaved(unsigned int key) = 0;
    // A form's request to the device carried the record's values: a value
    // that goes only once, in the request after it was typed (a password),
    // is dropped. Packers of other values keep them all.
    virtual void sent(void*) {}
};

// A new, empty packer (count 0).
IPacker* createPacker();

// True when an optional key argument means "no key".
inline bool isNoKey(unsigned int key) {
    return (key & kx::KEY_UNTAGGED) == kx::KEY_UNTAGGED;
}

// Lists a formed key in the message's SYS_UNSET (created when absent).
void listUnset(kx::message& message, unsigned int formedKey);
// Removes the field under a formed key, whatever its type, and lists it.
void unsetKey(kx::message& message, unsigned int formedKey);
