// The member accessors (see accessor.h).
#include "values/accessor.h"

#include "base/address.h"
#include "base/vector.h"
#include "values/address_convertors.h"
#include "values/convertor.h"
#include "values/held_member.h"
#include "values/set_masks.h"

#include <new>

namespace {

typedef vector<unsigned char> Bytes;

// Nothing checks the field's type: the accessor must match the vector<T> the field really holds.
template <class T> vector<T>& vectorAt(void* field) {
    return *static_cast<vector<T>*>(field);
}
template <class T> vector<T> const& vectorAt(void const* field) {
    return *static_cast<vector<T> const*>(field);
}
// The second of two vectors laid side by side.
template <class T> vector<T>& secondVectorAt(void* field) {
    // Indexing one vector past the field means the two vectors must lie next to each other in
    // memory, as the two-vector layouts described in the header have them.
    return static_cast<vector<T>*>(field)[1];
}
template <class T> vector<T> const& secondVectorAt(void const* field) {
    return static_cast<vector<T> const*>(field)[1];
}

// One vector of T; elements are made with T's default constructor, or with
// the default value the factory was given.
template <class T> class VectorAccessor : public IAccessor {
public:
    // m_default is copied into every scratch element construct makes. arrayAccessor passes its def
    // and bigNumberAccessor passes 0; the other factories use T().
    explicit VectorAccessor(T const& def = T()) : m_default(def) {}

    unsigned int elementSize() override { return sizeof(T); }
    // Placement new into the caller's storage, which must be at least elementSize() bytes and
    // aligned for T; ScratchElement gives both through its unsigned long long array.
    void construct(void* element) override { new (element) T(m_default); }
    void destroy(void* element) override { static_cast<T*>(element)->~T(); }
    unsigned int count(void const* field) override { return vectorAt<T>(field).size(); }
    void get(void const* field, unsigned int index, void* element) override {
        vector<T> const& v = vectorAt<T>(field);
        // An index at or past the size leaves the scratch element untouched, so callers must keep
        // index below count().
        if (index < v.size())
            *static_cast<T*>(element) = v[index];
    }
    void clear(void* field) override { vectorAt<T>(field).clear(); }
    void append(void* field, void const* element) override {
        // The scratch element is copied, so it stays the caller's and still needs destroy.
        vectorAt<T>(field).push_back(*static_cast<T const*>(element));
    }

private:
    T m_default;
};

// Addresses sit in the first vector and masks in the second. count follows the address vector
// alone, and get fills each part only where its own vector reaches, so a mask vector shorter than
// the address vector leaves the scratch element's mask unchanged.
class MACNetworkAccessor : public IAccessor {
public:
    unsigned int elementSize() override { return sizeof(MACAndMask); }
    void construct(void* element) override { new (element) MACAndMask(); }
    void destroy(void* element) override { static_cast<MACAndMask*>(element)->~MACAndMask(); }
    unsigned int count(void const* field) override { return vectorAt<Bytes>(field).size(); }
    void get(void const* field, unsigned int index, void* element) override {
        MACAndMask* e = static_cast<MACAndMask*>(element);
        if (index < vectorAt<Bytes>(field).size())
            e->address = vectorAt<Bytes>(field)[index];
        if (index < secondVectorAt<Bytes>(field).size())
            e->mask = secondVectorAt<Bytes>(field)[index];
    }
    void clear(void* field) override {
        vectorAt<Bytes>(field).clear();
        // Both vectors are cleared together so that their indices stay paired.
        secondVectorAt<Bytes>(field).clear();
    }
    void append(void* field, void const* element) override {
        MACAndMask const* e = static_cast<MACAndMask const*>(element);
        vectorAt<Bytes>(field).push_back(e->address);
        secondVectorAt<Bytes>(field).push_back(e->mask);
    }
};

class PairAccessor : public IAccessor {
public:
    unsigned int elementSize() override { return sizeof(NumberPair); }
    // construct and destroy do nothing, so get must fill every part of the element itself, and it
    // does.
    void construct(void*) override {}
    void destroy(void*) override {}
    unsigned int count(void const* field) override { return vectorAt<unsigned int>(field).size(); }
    void get(void const* field, unsigned int index, void* element) override {
        vector<unsigned int> const& firsts = vectorAt<unsigned int>(field);
        vector<unsigned int> const& seconds = secondVectorAt<unsigned int>(field);
        NumberPair* e = static_cast<NumberPair*>(element);
        // Unlike the single-vector accessor, a part past the end of its vector reads as 0 rather
        // than staying unchanged; count follows only the first vector.
        e->first = index < firsts.size() ? firsts[index] : 0;
        e->second = index < seconds.size() ? seconds[index] : 0;
    }
    void clear(void* field) override {
        vectorAt<unsigned int>(field).clear();
        secondVectorAt<unsigned int>(field).clear();
    }
    void append(void* field, void const* element) override {
        NumberPair const* e = static_cast<NumberPair const*>(element);
        vectorAt<unsigned int>(field).push_back(e->first);
        secondVectorAt<unsigned int>(field).push_back(e->second);
    }
};

// These fields are two consecutive unsigned ints: [0] is the first mask and [1] the second.
unsigned int* masksAt(void* field) {
    return static_cast<unsigned int*>(field);
}
unsigned int const* masksAt(void const* field) {
    return static_cast<unsigned int const*>(field);
}

unsigned int bitCount(unsigned int mask) {
    unsigned int n = 0;
    // Each pass clears the lowest set bit; for example 0b1011 becomes 0b1010, then 0b1000, then 0,
    // which counts 3.
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// The number of the set bit of that rank, counted from bit 0; 32 when the
// mask has fewer set bits.
unsigned int bitOfRank(unsigned int mask, unsigned int rank) {
    // Set bits are counted upward from bit 0. For example, with mask 0b10110 and rank 1, bit 1 is
    // rank 0 and bit 2 is rank 1, so the result is 2.
    for (unsigned int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit)) {
            if (rank == 0)
                return bit;
            --rank;
        }
    return 32;
}

class BitsAccessor : public IAccessor {
public:
    unsigned int elementSize() override { return sizeof(unsigned int); }
    void construct(void*) override {}
    void destroy(void*) override {}
    // Elements are the set bits of the first mask in ascending order, so index i gives the i-th
    // lowest set bit.
    unsigned int count(void const* field) override { return bitCount(masksAt(field)[0]); }
    void get(void const* field, unsigned int index, void* element) override {
        unsigned int bit = bitOfRank(masksAt(field)[0], index);
        if (bit < 32)
            *static_cast<unsigned int*>(element) = bit;
    }
    // Only the first mask is cleared: bits in the second mask survive a clear.
    void clear(void* field) override { masksAt(field)[0] = 0; }
    void append(void* field, void const* element) override {
        unsigned int bit = flagBit(*static_cast<unsigned int const*>(element));
        // The bit is set in the first mask and removed from the second, so an appended bit never
        // stays in both.
        masksAt(field)[0] |= bit;
        masksAt(field)[1] &= ~bit;
    }
};

class TristateAccessor : public IAccessor {
public:
    unsigned int elementSize() override { return sizeof(TristateEntry); }
    void construct(void*) override {}
    void destroy(void*) override {}
    unsigned int count(void const* field) override {
        // Elements walk the union of both masks in bit order, so a bit that sits in both masks
        // counts only once.
        return bitCount(masksAt(field)[0] | masksAt(field)[1]);
    }
    void get(void const* field, unsigned int index, void* element) override {
        unsigned int bit = bitOfRank(masksAt(field)[0] | masksAt(field)[1], index);
        if (bit < 32) {
            TristateEntry* e = static_cast<TristateEntry*>(element);
            e->bit = bit;
            // An entry is negated only when its bit is absent from the first mask; a bit in both
            // masks reads as not negated.
            e->negated = (masksAt(field)[0] & (1u << bit)) == 0;
        }
    }
    void clear(void* field) override {
        masksAt(field)[0] = 0;
        masksAt(field)[1] = 0;
    }
    void append(void* field, void const* element) override {
        TristateEntry const* e = static_cast<TristateEntry const*>(element);
        // Append does not remove the bit from the other mask, so appending the same bit both ways
        // leaves it in both, and it then reads back as one entry that is not negated.
        masksAt(field)[e->negated ? 1 : 0] |= flagBit(e->bit);
    }
};

class RangePairAccessor : public IAccessor {
public:
    unsigned int elementSize() override { return sizeof(FlaggedValue); }
    void construct(void*) override {}
    void destroy(void*) override {}
    unsigned int count(void const* field) override {
        // Plain values come first, then flagged ones. For example, plain {5, 7} and flagged {9}
        // give a count of 3, and index 2 gives 9 with flagged set. The order in which values were
        // appended is not kept across the two vectors.
        return vectorAt<unsigned int>(field).size() + secondVectorAt<unsigned int>(field).size();
    }
    void get(void const* field, unsigned int index, void* element) override {
        vector<unsigned int> const& plain = vectorAt<unsigned int>(field);
        vector<unsigned int> const& flagged = secondVectorAt<unsigned int>(field);
        FlaggedValue* e = static_cast<FlaggedValue*>(element);
        if (index < plain.size()) {
            e->value = plain[index];
            e->flagged = false;
        } else if (index - plain.size() < flagged.size()) {
            e->value = flagged[index - plain.size()];
            e->flagged = true;
        }
    }
    void clear(void* field) override {
        vectorAt<unsigned int>(field).clear();
        secondVectorAt<unsigned int>(field).clear();
    }
    void append(void* field, void const* element) override {
        FlaggedValue const* e = static_cast<FlaggedValue const*>(element);
        // The element goes to the vector its flag selects, which is why plain and flagged values
        // regroup when read back.
        if (e->flagged)
            secondVectorAt<unsigned int>(field).push_back(e->value);
        else
            vectorAt<unsigned int>(field).push_back(e->value);
    }
};

class TupleAccessor : public IAccessor {
public:
    TupleAccessor(member const& secondPart, IAccessor* first, member const& firstArray,
                  IAccessor* second, member const& secondArray)
        : m_first(first), m_second(second), m_firstArray(firstArray), m_secondArray(secondArray),
          m_secondPart(secondPart) {}

    // The first part sits at offset 0 and the second at secondPart's offset, so the first part
    // must fit below that offset for the element size to hold both.
    unsigned int elementSize() override { return m_secondPart.offset() + m_second->elementSize(); }
    void construct(void* element) override {
        m_first->construct(element);
        m_second->construct(m_secondPart.in(element));
    }
    void destroy(void* element) override {
        m_first->destroy(element);
        m_second->destroy(m_secondPart.in(element));
    }
    unsigned int count(void const* field) override {
        unsigned int a = m_first->count(m_firstArray.in(field));
        unsigned int b = m_second->count(m_secondArray.in(field));
        // Only as many elements as the shorter array holds are walked; for example, arrays of 3
        // and 5 give a count of 3.
        return a < b ? a : b;
    }
    void get(void const* field, unsigned int index, void* element) override {
        m_first->get(m_firstArray.in(field), index, element);
        // Each sub-accessor sees its own array inside the field and its own part inside the
        // scratch element, through the held members' in().
        m_second->get(m_secondArray.in(field), index, m_secondPart.in(element));
    }
    void clear(void* field) override {
        m_first->clear(m_firstArray.in(field));
        m_second->clear(m_secondArray.in(field));
    }
    void append(void* field, void const* element) override {
        m_first->append(m_firstArray.in(field), element);
        m_second->append(m_secondArray.in(field), m_secondPart.in(element));
    }

private:
    // The two sub-accessors are kept through Reference for as long as the tuple lives.
    Reference<IAccessor> m_first;
    Reference<IAccessor> m_second;
    HeldMember m_firstArray;
    HeldMember m_secondArray;
    HeldMember m_secondPart;
};

} // namespace

IAccessor* arrayAccessor(unsigned int def) {
    return new VectorAccessor<unsigned int>(def);
}

IAccessor* bigNumberAccessor() {
    return new VectorAccessor<unsigned long long>(0);
}

IAccessor* stringAccessor() {
    return new VectorAccessor<string>();
}

IAccessor* rawAccessor() {
    return new VectorAccessor<Bytes>();
}

IAccessor* macNetworkAccessor() {
    return new MACNetworkAccessor();
}

IAccessor* ipv6AddressAccessor() {
    return new VectorAccessor<IP6Address>();
}

IAccessor* ipv6NetworkAccessor() {
    return new VectorAccessor<Network6>();
}

IAccessor* pairAccessor() {
    return new PairAccessor();
}

IAccessor* bitsAccessor() {
    return new BitsAccessor();
}

IAccessor* tristateAccessor() {
    return new TristateAccessor();
}

IAccessor* rangePairAccessor() {
    return new RangePairAccessor();
}

IAccessor* tupleAccessor(member const& secondPart, IAccessor* first, member const& firstArray,
                         IAccessor* second, member const& secondArray) {
    return new TupleAccessor(secondPart, first, firstArray, second, secondArray);
}

ScratchElement::ScratchElement(IAccessor* accessor)
    : m_accessor(accessor),
      m_storage(new unsigned long long[(accessor->elementSize() + 7) / 8 + 1]()) {
    // construct runs here, so the element is valid before any get writes into it.
    m_accessor->construct(m_storage);
}

ScratchElement::~ScratchElement() {
    // destroy runs before delete[] so that strings or vectors the element holds are freed first.
    m_accessor->destroy(m_storage);
    delete[] m_storage;
}
