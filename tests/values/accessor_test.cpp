// The member accessors over their field layouts: counts, copies out, clears
// and appends, the bit walks, the flagged order and tuples of two arrays.
#include "values/accessor.h"

#include "base/address.h"
#include "base/vector.h"
#include "values/address_convertors.h"
#include "values/convertor.h"
#include "values/number_text.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Raw byte strings: the element type of the raw accessor and of both halves of a MAC network.
typedef vector<unsigned char> Bytes;

// Builds a member from a byte offset alone, with null as init's last argument; the tuple test uses
// these to place its parts.
member at(unsigned int offset) {
    member m;
    init(m, offset, nullptr);
    return m;
}

// Every element of a field, copied out through one scratch element.
template <class T> std::vector<T> walk(IAccessor* accessor, void const* field) {
    std::vector<T> items;
    ScratchElement element(accessor);
    // The count is asked again on each pass, and the one scratch element is overwritten by every
    // get, so any part a get leaves unwritten carries over from the previous index.
    for (unsigned int i = 0; i < accessor->count(field); ++i) {
        accessor->get(field, i, element.get());
        items.push_back(*static_cast<T*>(element.get()));
    }
    return items;
}

// Every accessor in the table must report the size of its element layout and return null from
// cast(0).
TEST(Accessors, ElementSizesMatchTheLayouts) {
    const struct {
        IAccessor* accessor;
        size_t size;
    } cases[] = {
        {arrayAccessor(0), sizeof(unsigned int)},
        {bigNumberAccessor(), sizeof(unsigned long long)},
        {stringAccessor(), sizeof(string)},
        {rawAccessor(), sizeof(Bytes)},
        {macNetworkAccessor(), sizeof(MACAndMask)},
        {ipv6AddressAccessor(), sizeof(IP6Address)},
        {ipv6NetworkAccessor(), sizeof(Network6)},
        {pairAccessor(), sizeof(NumberPair)},
        {bitsAccessor(), sizeof(unsigned int)},
        {tristateAccessor(), sizeof(TristateEntry)},
        {rangePairAccessor(), sizeof(FlaggedValue)},
    };
    for (auto const& c : cases) {
        // Each accessor is held in a Reference for one pass, the same way the other tests hold
        // theirs.
        Reference<IAccessor> hold(c.accessor);
        EXPECT_EQ(c.size, c.accessor->elementSize());
        EXPECT_EQ(nullptr, c.accessor->cast(0));
    }
}

TEST(Accessors, NumberArrays) {
    // The argument 42 is the default element: a fresh scratch element starts out holding it.
    Reference<IAccessor> numbers(arrayAccessor(42));
    vector<unsigned int> field;
    EXPECT_EQ(0u, numbers->count(&field));
    {
        ScratchElement element(numbers);
        EXPECT_EQ(42u, *static_cast<unsigned int*>(element.get())); // the default
        // Index 0 of an empty field is past the end, and the element still holds 42 afterwards, so
        // such a get writes nothing.
        numbers->get(&field, 0, element.get());                     // past the end
        EXPECT_EQ(42u, *static_cast<unsigned int*>(element.get()));
    }
    for (unsigned int v : {7u, 8u, 9u})
        numbers->append(&field, &v);
    EXPECT_EQ((std::vector<unsigned int>{7, 8, 9}), walk<unsigned int>(numbers, &field));
    numbers->clear(&field);
    EXPECT_EQ(0u, field.size());

    Reference<IAccessor> big(bigNumberAccessor());
    vector<unsigned long long> bigField;
    // 1 << 40 needs more than 32 bits, so the walk shows that the full 64-bit width is kept.
    unsigned long long v = 1ull << 40;
    big->append(&bigField, &v);
    EXPECT_EQ((std::vector<unsigned long long>{1ull << 40}),
              walk<unsigned long long>(big, &bigField));
}

TEST(Accessors, OwningElementsAreCopiedNotMoved) {
    Reference<IAccessor> strings(stringAccessor());
    vector<string> field;
    {
        ScratchElement element(strings);
        *static_cast<string*>(element.get()) = "ether1";
        // The same element is appended twice and still reads "ether1" afterwards, so append copies
        // the string and leaves its source intact.
        strings->append(&field, element.get());
        strings->append(&field, element.get());
        EXPECT_EQ("ether1", str(*static_cast<string*>(element.get())));
    }
    ASSERT_EQ(2u, strings->count(&field));
    {
        ScratchElement element(strings);
        // Index 1 gives a second, independent copy in a fresh element.
        strings->get(&field, 1, element.get());
        EXPECT_EQ("ether1", str(*static_cast<string*>(element.get())));
    }
    strings->clear(&field);
    EXPECT_EQ(0u, field.size());

    Reference<IAccessor> raw(rawAccessor());
    vector<Bytes> rawField;
    Bytes b = {1, 2, 3};
    // Three bytes appended come back as one element of length 3, so the vector is copied whole.
    raw->append(&rawField, &b);
    std::vector<Bytes> items = walk<Bytes>(raw, &rawField);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(3u, items[0].size());
}

TEST(Accessors, AddressesAndNetworks) {
    Reference<IAccessor> addresses(ipv6AddressAccessor());
    vector<IP6Address> field;
    // The IPv6 address and network accessors only need equality to survive one append and one
    // walk.
    IP6Address a(0x0100000Au);
    addresses->append(&field, &a);
    std::vector<IP6Address> items = walk<IP6Address>(addresses, &field);
    ASSERT_EQ(1u, items.size());
    EXPECT_TRUE(items[0] == a);

    Reference<IAccessor> networks(ipv6NetworkAccessor());
    vector<Network6> netField;
    Network6 n(a, 120);
    networks->append(&netField, &n);
    std::vector<Network6> nets = walk<Network6>(networks, &netField);
    ASSERT_EQ(1u, nets.size());
    EXPECT_TRUE(nets[0] == n);
}

// Two vectors side by side, the count from the first.
TEST(Accessors, PairsAndMACNetworks) {
    Reference<IAccessor> pairs(pairAccessor());
    struct {
        vector<unsigned int> firsts, seconds;
    } field;
    NumberPair p = {1, 10};
    pairs->append(&field, &p);
    field.firsts.push_back(2); // a second vector that falls short
    std::vector<NumberPair> items = walk<NumberPair>(pairs, &field);
    // The count follows firsts, so two items come back although seconds holds only one.
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(10u, items[0].second);
    EXPECT_EQ(2u, items[1].first);
    // The missing second reads as 0 even though the scratch element held 10 from index 0, unlike
    // the MAC accessor below.
    EXPECT_EQ(0u, items[1].second);

    Reference<IAccessor> macs(macNetworkAccessor());
    struct {
        vector<Bytes> addresses, masks;
    } macField;
    MACAndMask m;
    m.address = Bytes(6, 0x11);
    m.mask = Bytes(6, 0xFF);
    macs->append(&macField, &m);
    macField.addresses.push_back(Bytes(6, 0x22));
    ScratchElement element(macs);
    // Reading index 0 first loads its mask into the element, so index 1, which has an address but
    // no mask, shows what a short masks vector leaves behind.
    macs->get(&macField, 0, element.get());
    macs->get(&macField, 1, element.get());
    MACAndMask const* e = static_cast<MACAndMask*>(element.get());
    EXPECT_EQ(0x22, e->address[0]);
    EXPECT_EQ(0xFF, e->mask[0]); // the missing mask leaves the old half
    // Clearing empties the masks vector as well as the addresses.
    macs->clear(&macField);
    EXPECT_EQ(0u, macField.masks.size());
}

TEST(Accessors, BitMasks) {
    Reference<IAccessor> bits(bitsAccessor());
    unsigned int masks[2] = {0, 0xFF};
    // The count looks at masks[0] only: it is 0 while masks[1] holds 0xFF.
    EXPECT_EQ(0u, bits->count(masks));
    for (unsigned int bit : {5u, 0u, 31u, 32u, 1000u}) // bits past 31 are ignored
        bits->append(masks, &bit);
    // Bits 0, 5 and 31 set 0x1, 0x20 and 0x80000000, which sum to 0x80000021; 32 and 1000 set
    // nothing.
    EXPECT_EQ(0x80000021u, masks[0]);
    EXPECT_EQ(0xDEu, masks[1]); // appending clears the bit in the second mask
    // The walk yields set bits in ascending order, not the order they went in.
    EXPECT_EQ((std::vector<unsigned int>{0, 5, 31}), walk<unsigned int>(bits, masks));
    // Clearing zeroes masks[0] only; masks[1] keeps 0xDE.
    bits->clear(masks);
    EXPECT_EQ(0u, masks[0]);
    EXPECT_EQ(0xDEu, masks[1]);

    Reference<IAccessor> tristates(tristateAccessor());
    // tri[0] holds the plain bits 0 and 5, and tri[1] the negated bit 3.
    unsigned int tri[2] = {1u << 0 | 1u << 5, 1u << 3};
    std::vector<std::pair<unsigned int, bool>> seen;
    for (TristateEntry const& e : walk<TristateEntry>(tristates, tri))
        seen.push_back({e.bit, e.negated});
    // The walk merges both words by bit number and marks entries that come from tri[1] as negated.
    EXPECT_EQ((std::vector<std::pair<unsigned int, bool>>{{0, false}, {3, true}, {5, false}}),
              seen);
    TristateEntry negated = {7, true};
    TristateEntry far = {40, true};
    tristates->append(tri, &negated);
    tristates->append(tri, &far);
    // Bit 7 lands in tri[1] because it is negated; bit 40 is out of range and changes nothing
    // there.
    EXPECT_EQ(1u << 3 | 1u << 7, tri[1]);
    // Unlike the bits accessor, clearing here zeroes both words.
    tristates->clear(tri);
    EXPECT_EQ(0u, tri[0] | tri[1]);
}

TEST(Accessors, FlaggedValuesComeAfterPlainOnes) {
    Reference<IAccessor> flagged(rangePairAccessor());
    struct {
        vector<unsigned int> plain, flagged;
    } field;
    FlaggedValue two = {2, true}, seven = {7, false};
    flagged->append(&field, &two);
    flagged->append(&field, &seven);
    // Two went in first, yet the walk lists the plain 7 before the flagged 2.
    std::vector<std::pair<unsigned int, bool>> seen;
    for (FlaggedValue const& e : walk<FlaggedValue>(flagged, &field))
        seen.push_back({e.value, e.flagged});
    EXPECT_EQ((std::vector<std::pair<unsigned int, bool>>{{7, false}, {2, true}}), seen);
}

// A tuple of a number array and a string array inside one field value.
struct TupleField {
    vector<unsigned int> numbers;
    vector<string> names;
};
struct TupleElement {
    unsigned int number;
    string name;
};

TEST(Accessors, TuplesWalkTwoArraysTogether) {
    // The offsets tie the tuple to these structs: first where the name sits in TupleElement, then,
    // for each part, its element accessor and where its array sits in TupleField.
    Reference<IAccessor> tuple(tupleAccessor(at(offsetof(TupleElement, name)), arrayAccessor(0),
                                             at(offsetof(TupleField, numbers)), stringAccessor(),
                                             at(offsetof(TupleField, names))));
    EXPECT_EQ(sizeof(TupleElement), tuple->elementSize());
    TupleField field;
    {
        ScratchElement element(tuple);
        TupleElement* e = static_cast<TupleElement*>(element.get());
        // One element is filled and appended three times, so each append must copy both parts.
        for (unsigned int i = 1; i <= 3; ++i) {
            e->number = i;
            e->name = formatText("e%u", i);
            tuple->append(&field, e);
        }
    }
    field.names.pop_back();
    // After the last name is dropped there are three numbers and two names, and the count is 2.
    EXPECT_EQ(2u, tuple->count(&field));
    {
        ScratchElement element(tuple);
        // Index 1 reads both parts, 2 and "e2", into one element.
        tuple->get(&field, 1, element.get());
        TupleElement* e = static_cast<TupleElement*>(element.get());
        EXPECT_EQ(2u, e->number);
        EXPECT_EQ("e2", str(e->name));
    }
    // Clearing empties both arrays.
    tuple->clear(&field);
    EXPECT_EQ(0u, field.numbers.size() + field.names.size());
}

} // namespace
