// Test helpers for the descriptor model: small slots of known sizes and keys,
// predicates over a u32 value or a fixed device fact, and a parsed node that
// keeps its parser alive.
#pragma once

#include "base/keys.h"
#include "data/field_kinds.h"
#include "data/object.h"
#include "gen/jsparser.h"
#include "gen/predicate.h"
#include "gen/slot.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

// A descriptor text parsed whole; the node lives as long as this does.
struct Parsed {
    explicit Parsed(std::string const& text) {
        std::string t = text + " ";
        EXPECT_GT(parser.feed(t.data(), static_cast<unsigned>(t.size())), 0) << text;
        node = parser.result();
        EXPECT_NE(node, nullptr) << text;
    }
    JSParser parser;
    JSNode* node = nullptr;
};

inline member memberOf(Slot* slot, unsigned int size) {
    member m;
    init(m, slot->offset(), size == 0 ? mbr_type_string() : mbr_type_generic(size));
    return m;
}

// A plain value of some bytes, with counters of its record operations.
class BytesSlot : public ASlot {
public:
    BytesSlot(char const* name, unsigned int size, bool construct = false)
        : m_size(size), m_construct(construct) {
        setName(name);
    }
    void realize(SlotMaster* master) override {
        master->allocate(this, m_size, m_construct, m_construct);
        master->addKey(this, readOnly(), optional());
    }
    // Plain bytes of its width.
    member getMbr() override {
        member m;
        init(m, offset(), mbr_type_generic(m_size));
        return m;
    }
    void ctor(void*) override { ++ctors; }
    void dtor(void*) override { ++dtors; }
    int ctors = 0;
    int dtors = 0;

private:
    unsigned int m_size;
    bool m_construct;
};

// A u32 value bound to a u32 key (0: no key); reads its default from a
// defaults message when it has one.
class NumberSlot : public ASlot {
public:
    NumberSlot(char const* name, unsigned int key, int tag = -1) : m_key(key) {
        setName(name);
        setTag(tag);
    }
    void realize(SlotMaster* master) override {
        master->allocate(this, 4, false, false);
        if (m_key) {
            member m = memberOf(this, 4);
            field(new DefaultingNumber(createU32Element(m, kx::u32_id(m_key)), m_key, offset()));
            destroy(m);
        }
        master->addKey(this, readOnly(), optional());
    }
    member getMbr() override { return memberOf(this, 4); }
    static unsigned int& at(void* record, Slot* slot) {
        return *static_cast<unsigned int*>(slot->valueIn(record));
    }

private:
    // The u32 field with a default-load from the defaults message.
    class DefaultingNumber : public IField {
    public:
        DefaultingNumber(IField* inner, unsigned int key, unsigned int offset)
            : m_inner(inner), m_key(key), m_offset(offset) {
            m_inner->addRef();
        }
        ~DefaultingNumber() override { m_inner->release(); }
        void load(kx::message const& m, void* r) override { m_inner->load(m, r); }
        void reserved(kx::message const& defaults, void* r) override {
            if (defaults.hasU32(kx::u32_id(m_key)))
                *reinterpret_cast<unsigned int*>(static_cast<unsigned char*>(r) + m_offset) =
                    defaults.getU32(kx::u32_id(m_key), 0);
        }
        void save(kx::message& m, void const* r) override { m_inner->save(m, r); }
        bool has(kx::message const& m) override { return m_inner->has(m); }
        void unset(kx::message& m) override { m_inner->unset(m); }
        void set(void* r, void const* v) override { m_inner->set(r, v); }
        void get(void const* r, void* o) override { m_inner->get(r, o); }

    private:
        IField* m_inner;
        unsigned int m_key;
        unsigned int m_offset;
    };
    unsigned int m_key;
};

// A string value bound to a string key.
class TextSlot : public ASlot {
public:
    TextSlot(char const* name, unsigned int key, int tag = -1) : m_key(key) {
        setName(name);
        setTag(tag);
    }
    void realize(SlotMaster* master) override {
        master->allocate(this, sizeof(string), true, true);
        member m = memberOf(this, 0);
        field(createStringElement(m, kx::string_id(m_key)));
        destroy(m);
        master->addKey(this, readOnly(), optional());
    }
    member getMbr() override { return memberOf(this, 0); }
    void ctor(void* r) override { new (valueIn(r)) string(); }
    void dtor(void* r) override { at(r, this).~string(); }
    void copy(void* r, void const* from) override {
        at(r, this) = at(const_cast<void*>(from), this);
    }
    string toString(void* r) override { return at(r, this); }
    static string& at(void* record, Slot* slot) {
        return *static_cast<string*>(slot->valueIn(record));
    }

private:
    unsigned int m_key;
};

// Holds when the u32 value equals the wanted one.
class EqualsU32 : public Predicate {
public:
    explicit EqualsU32(unsigned int wanted) : Predicate(PRED_U32), m_wanted(wanted) {}
    bool test(void const* value) override {
        return value && *static_cast<unsigned int const*>(value) == m_wanted;
    }

private:
    unsigned int m_wanted;
};

// A device fact fixed at construction; counts how often it was asked.
class Fact : public Predicate {
public:
    explicit Fact(bool answer, int* asked = nullptr) : m_answer(answer), m_asked(asked) {}
    bool test(void const*) override {
        if (m_asked)
            ++*m_asked;
        return m_answer;
    }

private:
    bool m_answer;
    int* m_asked;
};
