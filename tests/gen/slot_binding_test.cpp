// Binding slots to message keys from typed key texts: the letter decides the
// key type, a wrong letter or a missing partner binds nothing, and each kind
// of binding reads the keys it names.
#include "base/keys.h"
#include "base/message.h"
#include "values/convertor.h"
#include "gen/slot_binding.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

namespace {

// Parses the text, builds a throwaway member of the given type at offset 0, and hands both to the
// bind function. The member is destroyed as soon as bind returns, so only the returned field lives
// on.
struct Bound {
    Bound(IField* (*bind)(JSNode*, member const&), char const* text, member_type* type)
        : parsed(text) {
        member m;
        init(m, 0, type);
        field = bind(parsed.node, m);
        destroy(m);
    }
    // Declared before field, so the parsed node exists when the constructor body binds against it,
    // and the field is released before the node goes away.
    Parsed parsed;
    Reference<IField> field;
};

// Fixes the letter at 'u' so bindSingleKey fits the same function-pointer signature as the other
// binders in the case table.
IField* bindU32(JSNode* node, member const& m) {
    return bindSingleKey(node, 'u', m);
}
// Fixes the partner key name "highid" so bindKeyPair fits the case table's signature.
IField* bindRange(JSNode* node, member const& m) {
    return bindKeyPair(node, "highid", m);
}

// Each row gives a key text and whether a field must come back. For example, 'u1f' and 'b1f' both
// bind as number keys, but 'U12', the bare number 31 and a missing id do not. A range binds only
// when id and highid are both present with letter u, so 'b2' as the partner fails. A network key
// needs its maskid, and a list key needs the capital U.
TEST(SlotBinding, LetterAndPartnersDecideWhetherAKeyIsBound) {
    struct Case {
        IField* (*bind)(JSNode*, member const&);
        char const* text;
        member_type* type;
        bool bound;
    } const cases[] = {
        {bindNumberKey, "{id:'u1f'}", mbr_type_generic(4), true},
        {bindNumberKey, "{id:'b1f'}", mbr_type_generic(4), true},
        {bindNumberKey, "{id:'U12'}", mbr_type_generic(4), false},
        {bindNumberKey, "{id:31}", mbr_type_generic(4), false},
        {bindNumberKey, "{name:'x'}", mbr_type_generic(4), false},
        {bindU32, "{id:'s2'}", mbr_type_generic(4), false},
        {bindRange, "{id:'u1'}", mbr_type_NumberPair(), false},
        {bindRange, "{highid:'u2'}", mbr_type_NumberPair(), false},
        {bindRange, "{id:'u1',highid:'b2'}", mbr_type_NumberPair(), false},
        {bindRange, "{id:'u1',highid:'u2'}", mbr_type_NumberPair(), true},
        {bindNetwork6Key, "{id:'a1'}", mbr_type_generic(20), false},
        {bindNetwork6Key, "{id:'a1',maskid:'u2'}", mbr_type_generic(20), true},
        {bindZonedAddressKey, "{id:'u1',ifaceid:'u2'}", mbr_type_generic(20), false},
        {bindListKey, "{id:'U12'}", mbr_type_Array(), true},
        {bindListKey, "{id:'u12'}", mbr_type_Array(), false},
    };
    // Each binding is built and dropped within one expression. Only whether a field came back is
    // checked, and the key text is streamed out to name a failing row.
    for (Case const& c : cases)
        EXPECT_EQ(Bound(c.bind, c.text, c.type).field.get() != nullptr, c.bound) << c.text;
}

// Key 0x1F is set twice, once as a u32 holding 4 and once as a bool holding true. The letter picks
// which one is read: 'u1f' with scale 10 yields 4 × 10 = 40, and 'b1f' yields 1.
TEST(SlotBinding, SameNumberWithAnotherLetterIsAnotherKey) {
    unsigned int value = 0;
    kx::message m;
    m.setU32(kx::u32_id(0x1F), 4);
    m.setBool(kx::bool_id(0x1F), true);
    Bound asU32(bindNumberKey, "{id:'u1f',scale:10}", mbr_type_generic(4));
    asU32.field->load(m, &value);
    EXPECT_EQ(value, 40u);
    Bound asBool(bindNumberKey, "{id:'b1f'}", mbr_type_generic(4));
    asBool.field->load(m, &value);
    EXPECT_EQ(value, 1u);
}

// With only id, the single value 90061 is split into 86400 and 3661 (90061 = 86400 + 3661). With
// timeid as well, each key is read as it stands: 90061 and 5.
TEST(SlotBinding, DateAndTimeInOneKeyOrTwo) {
    NumberPair value{0, 0};
    kx::message m;
    m.setU32(kx::u32_id(1), 90061);
    m.setU32(kx::u32_id(2), 5);
    Bound one(bindDateTimeKey, "{id:'u1'}", mbr_type_NumberPair());
    one.field->load(m, &value);
    EXPECT_EQ(value.first, 86400u);
    EXPECT_EQ(value.second, 3661u);
    Bound two(bindDateTimeKey, "{id:'u1',timeid:'u2'}", mbr_type_NumberPair());
    two.field->load(m, &value);
    EXPECT_EQ(value.first, 90061u);
    EXPECT_EQ(value.second, 5u);
}

// Without maskid only first is checked (6). With maskid, second takes the mask key's 7. An array
// key 'U1' is also accepted.
TEST(SlotBinding, SetFromAnArrayOrAValueWithOptionalMask) {
    NumberPair value{0, 0};
    kx::message m;
    m.setU32(kx::u32_id(1), 6);
    m.setU32(kx::u32_id(2), 7);
    Bound plain(bindSetKey, "{id:'u1'}", mbr_type_NumberPair());
    plain.field->load(m, &value);
    EXPECT_EQ(value.first, 6u);
    Bound masked(bindSetKey, "{id:'u1',maskid:'u2'}", mbr_type_NumberPair());
    masked.field->load(m, &value);
    EXPECT_EQ(value.second, 7u);
    Bound array(bindSetKey, "{id:'U1'}", mbr_type_NumberPair());
    EXPECT_NE(array.field.get(), nullptr);
}

// optid 'b6' gives presence 6. opt counts as present even though its value is 0. Without maskid,
// second stays null.
TEST(SlotBinding, MultiKeysAreCollectedOverTheNode) {
    Parsed a("{id:'U5',optid:'b6',opt:0}");
    MultiKeys keys;
    readMultiKeys(a.node, keys);
    ASSERT_NE(keys.id, nullptr);
    EXPECT_STREQ(keys.id->value.text, "U5");
    EXPECT_EQ(keys.presence, 6u);
    EXPECT_TRUE(keys.optional) << "present, whatever its value";
    EXPECT_EQ(keys.second, nullptr);

    // The keys are listed in another order. maskid fills second. optid with letter u leaves
    // presence at 0xFFFFFFFF, and with no opt, optional is false.
    Parsed b("{maskid:'U7',optid:'u6',id:'U5'}");
    MultiKeys other;
    readMultiKeys(b.node, other);
    ASSERT_NE(other.second, nullptr);
    EXPECT_EQ(other.presence, 0xFFFFFFFFu) << "a presence key takes letter b";
    EXPECT_FALSE(other.optional);
}

} // namespace
