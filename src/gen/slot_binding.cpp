// The key readers of the slot kinds' descriptor constructors.
#include "gen/slot_binding.h"

#include "base/keys.h"
#include "data/field_kinds.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/list_binders.h"
#include "gen/typedkey.h"

namespace {

// The "none" value of this file's keys: every u32 pair built here gets it as its bool key, and
// bindSetKey uses it as the mask key when "maskid" is absent.
unsigned int const NO_KEY = 0xFFFFFFFFu;

// The member's key when it is a typed key of the letter.
bool keyOf(JSNode* node, char const* name, char letter, unsigned int& key) {
    // A null node and a missing member both give false, so the binders can pass the node on
    // without checking it first.
    JSNode* member = node ? node->child(name) : nullptr;
    // A member whose key letter differs from the one asked for also gives false; key is then left
    // unset, so callers read it only after a true result.
    if (!member || !isTypedKey(member, letter))
        return false;
    key = readTypedKey(member);
    return true;
}

} // namespace

// The letter is both the type required of "id" and the switch case; a letter outside the switch
// reads the key and still returns null. For example, KEY_RAW makes a MAC element and KEY_MESSAGE
// an address element.
IField* bindSingleKey(JSNode* node, char letter, member const& m) {
    unsigned int key;
    if (!keyOf(node, "id", letter, key))
        return nullptr;
    switch (letter) {
    case KEY_U32:
        return createU32Element(m, kx::u32_id(key));
    case KEY_ADDR6:
        return createAddr6Element(m, kx::addr6_id(key));
    case KEY_STRING:
        return createStringElement(m, kx::string_id(key));
    case KEY_U64:
        return createU64Element(m, kx::u64_id(key));
    case KEY_RAW:
        return createMacElement(m, kx::raw_id(key));
    case KEY_MESSAGE:
        return createAddressElement(m, kx::message_id(key));
    default:
        return nullptr;
    }
}

IField* bindNumberKey(JSNode* node, member const& m) {
    unsigned int key;
    if (keyOf(node, "id", KEY_BOOL, key))
        return createU32Element(m, kx::bool_id(key));
    if (!keyOf(node, "id", KEY_U32, key))
        return nullptr;
    JSNode* scale = node->child("scale");
    // Both an absent "scale" and getU32's default give 1.
    return createU32Element(m, kx::u32_id(key), scale ? scale->getU32(1) : 1);
}

IField* bindKeyPair(JSNode* node, char const* secondName, member const& m) {
    unsigned int key, second;
    if (!keyOf(node, "id", KEY_U32, key) || !keyOf(node, secondName, KEY_U32, second))
        return nullptr;
    // Unlike bindSetKey, a missing second key refuses the whole binding.
    return createU32PairElement(m, kx::u32_id(key), kx::u32_id(second), kx::bool_id(NO_KEY));
}

IField* bindSetKey(JSNode* node, member const& m) {
    unsigned int key, mask;
    // An array "id" takes precedence over the u32 form and ignores "maskid".
    if (keyOf(node, "id", KEY_U32_ARRAY, key))
        return createU32SetElement(m, kx::u32_array_id(key));
    if (!keyOf(node, "id", KEY_U32, key))
        return nullptr;
    // A missing or non-u32 "maskid" still binds, with NO_KEY as the mask.
    if (!keyOf(node, "maskid", KEY_U32, mask))
        mask = NO_KEY;
    return createU32PairElement(m, kx::u32_id(key), kx::u32_id(mask), kx::bool_id(NO_KEY));
}

IField* bindDateTimeKey(JSNode* node, member const& m) {
    unsigned int key, time;
    if (!keyOf(node, "id", KEY_U32, key))
        return nullptr;
    // A "timeid" of another letter fails keyOf the same way an absent one does, so the node falls
    // back to the single-key binder.
    if (keyOf(node, "timeid", KEY_U32, time))
        return createU32PairElement(m, kx::u32_id(key), kx::u32_id(time), kx::bool_id(NO_KEY));
    return createDateTimeBinder(m, kx::u32_id(key));
}

IField* bindZonedAddressKey(JSNode* node, member const& m) {
    unsigned int key, zone;
    // Both members are required, each with its own letter; lacking either gives null.
    if (!keyOf(node, "id", KEY_ADDR6, key) || !keyOf(node, "ifaceid", KEY_U32, zone))
        return nullptr;
    return createAddr6ZonedElement(m, kx::addr6_id(key), kx::u32_id(zone));
}

IField* bindNetwork6Key(JSNode* node, member const& m) {
    unsigned int key, length;
    if (!keyOf(node, "id", KEY_ADDR6, key) || !keyOf(node, "maskid", KEY_U32, length))
        return nullptr;
    return createNetwork6Binder(m, kx::addr6_id(key), kx::u32_id(length));
}

IField* bindMacNetworkKey(JSNode* node, member const& m) {
    unsigned int key, mask;
    if (!keyOf(node, "id", KEY_RAW, key) || !keyOf(node, "maskid", KEY_RAW, mask))
        return nullptr;
    return createMacNetworkElement(m, kx::raw_id(key), kx::raw_id(mask));
}

IField* bindListKey(JSNode* node, member const& m) {
    JSNode* id = node ? node->child("id") : nullptr;
    if (!id || id->type != JSNode::STRING)
        return nullptr;
    // Unlike keyOf, no letter is required first: the key is read, then the text's first character
    // chooses the array type.
    unsigned int key = readTypedKey(id);
    kx::bool_id none(NO_KEY);
    switch (id->value.text[0]) {
    case KEY_U32_ARRAY:
        return createU32ArrayElement(m, kx::u32_array_id(key), none, false);
    case KEY_BOOL_ARRAY:
        return createBoolArrayElement(m, kx::bool_array_id(key));
    case KEY_U64_ARRAY:
        return createU64ArrayElement(m, kx::u64_array_id(key));
    case KEY_ADDR6_ARRAY:
        return createAddr6ArrayElement(m, kx::addr6_array_id(key));
    case KEY_STRING_ARRAY:
        return createStringArrayElement(m, kx::string_array_id(key), none, false);
    case KEY_RAW_ARRAY:
        return createRawArrayElement(m, kx::raw_array_id(key));
    case KEY_MESSAGE_ARRAY:
        return createMessageArrayElement(m, kx::message_array_id(key));
    default:
        return nullptr;
    }
}

member pairMember(unsigned int offset) {
    member m;
    init(m, offset, mbr_type_NumberPair());
    return m;
}

member plainMember(unsigned int size, unsigned int offset) {
    member m;
    init(m, offset, mbr_type_generic(size));
    return m;
}

// Each child is visited once and later members overwrite earlier ones, so with two "id" members
// the last wins; members the node lacks leave keys' earlier values untouched.
void readMultiKeys(JSNode* node, MultiKeys& keys) {
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // The switch groups keys by leadWord; in the "mask" and "opti" groups keyIs then checks
        // the full name, so only "maskid" and "optid" count there.
        switch (leadWord(key)) {
        case keyWord("id"):
            keys.id = child;
            break;
        case keyWord("id2"):
        case keyWord("oid"):
            // "id2", "oid" and "maskid" share one slot: whichever comes last in the node is kept.
            keys.second = child;
            break;
        case keyWord("mask"):
            if (keyIs(key, "maskid"))
                keys.second = child;
            break;
        case keyWord("opti"):
            // An "optid" that is not a bool key is skipped and presence keeps its previous value.
            if (keyIs(key, "optid") && isTypedKey(child, KEY_BOOL))
                keys.presence = readTypedKey(child);
            break;
        case keyWord("opt"):
            keys.optional = true;
            break;
        default:
            break;
        }
    }
}
