// Member accessors: how generic code walks an array-valued field without
// knowing its layout (one vector of elements, two parallel vectors, a pair of
// bit masks, or two arrays walked together). Callers copy elements out into a
// scratch element of elementSize() bytes that they construct once and destroy
// at the end.
#pragma once

#include "base/member.h"
#include "base/reference.h"

class IAccessor : public IBase {
public:
    void* cast(unsigned int) override { return nullptr; }
    virtual unsigned int elementSize() = 0;
    // Makes a scratch element valid (default value, empty string or vector).
    virtual void construct(void* element) = 0;
    // Frees what construct or get left in a scratch element.
    virtual void destroy(void* element) = 0;
    virtual unsigned int count(void const* field) = 0;
    // Copies element index into a constructed scratch element; an index at or
    // past the count leaves it unchanged.
    virtual void get(void const* field, unsigned int index, void* element) = 0;
    virtual void clear(void* field) = 0;
    // Appends a copy of a scratch element.
    virtual void append(void* field, void const* element) = 0;
};

// The element of tristate accessors and values: a bit number and whether the
// entry is negated.
struct TristateEntry {
    unsigned int bit;
    bool negated;
};

// The element of the flagged-list accessor.
struct FlaggedValue {
    unsigned int value;
    bool flagged;
};

// vector<unsigned int>; new elements start at def.
IAccessor* arrayAccessor(unsigned int def);
// vector<unsigned long long>.
IAccessor* bigNumberAccessor();
// vector<string>.
IAccessor* stringAccessor();
// vector<vector<unsigned char> >.
IAccessor* rawAccessor();
// Two vector<vector<unsigned char> > side by side (addresses, masks); the
// element is a MACAndMask.
IAccessor* macNetworkAccessor();
// vector<IP6Address>.
IAccessor* ipv6AddressAccessor();
// vector<Network6>.
IAccessor* ipv6NetworkAccessor();
// Two vector<unsigned int> side by side; the element is a NumberPair.
IAccessor* pairAccessor();
// Two u32 masks; the elements are the bit numbers set in the first.
IAccessor* bitsAccessor();
// Two u32 masks (set, negated); the elements are TristateEntry values.
IAccessor* tristateAccessor();
// Two vector<unsigned int> (plain, flagged); the elements are FlaggedValue
// values, the plain ones first.
IAccessor* rangePairAccessor();
// Two arrays inside the field value walked together: the first part at the
// start of the element and the second at secondPart's offset; the arrays at
// the offsets of firstArray and secondArray inside the field.
IAccessor* tupleAccessor(member const& secondPart, IAccessor* first, member const& firstArray,
                         IAccessor* second, member const& secondArray);

// One scratch element of an accessor, constructed for a scope.
class ScratchElement {
public:
    explicit ScratchElement(IAccessor* accessor);
    ~ScratchElement();
    ScratchElement(ScratchElement const&) = delete;
    ScratchElement& operator=(ScratchElement const&) = delete;

    void* get() { return m_storage; }

private:
    IAccessor* m_accessor;
    unsigned long long* m_storage;
};
