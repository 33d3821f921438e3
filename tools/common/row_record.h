// The record of the simulated device's tables that the console test programs
// load: a name (key 0x10) and a number (key 0x11).
#pragma once

#include "data/field_kinds.h"
#include "data/held_bytes.h"
#include "data/object.h"
#include "data/packer.h"

class Row : public IObject {
public:
    IPacker* getPacker() override;
    string getName() override { return name; }
    string toString() override { return name; }
    unsigned long long footprint() override { return sizeof(Row) + heldBytes(name); }
    string name;
    unsigned int value = 0;
};

// The row's value (or name) as a member, for packers and columns.
inline member rowMember(bool value) {
    Row probe;
    char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
    member m;
    if (value)
        init(m, (unsigned int)(reinterpret_cast<char*>(&probe.value) - base), mbr_type_generic(4));
    else
        init(m, (unsigned int)(reinterpret_cast<char*>(&probe.name) - base), mbr_type_string());
    return m;
}

inline IPacker* Row::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        member name = rowMember(false), value = rowMember(true);
        packer = createPacker();
        packer->add(10, createStringElement(name, kx::string_id(0x10)));
        packer->add(11, createU32Element(value, kx::u32_id(0x11)));
        destroy(name);
        destroy(value);
    }
    return packer;
}

inline void* makeRow(kx::message const&) {
    return static_cast<IObject*>(new Row);
}

inline Row* row(IObject* object) {
    return static_cast<Row*>(object);
}
