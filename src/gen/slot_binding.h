// Binding slots to message keys from descriptor nodes. A slot kind's
// descriptor constructor names the members that carry its keys ("id",
// "highid", "maskid" ...) as typed key texts, and these readers make the
// field of the key type the letter names on the slot's member. A member
// that is missing, not a string, or of another letter than the kind accepts
// binds nothing (null), as does a pair without one of its two keys; the
// type then reports the slot as keyed without a field.
#pragma once

#include "base/member.h"

class IField;
struct JSNode;

// "id" with the letter: u32 (u), addr6 (a), string (s), u64 (q), MAC (r) or
// an address record (m).
IField* bindSingleKey(JSNode* node, char letter, member const& m);
// The number kinds: "id" with u and "scale" (default 1), or "id" with b.
IField* bindNumberKey(JSNode* node, member const& m);
// "id" and the second u32 key named by secondName, both required.
IField* bindKeyPair(JSNode* node, char const* secondName, member const& m);
// "set": "id" (U) as a one- or two-item array, else "id" (u) with an
// optional "maskid" (u).
IField* bindSetKey(JSNode* node, member const& m);
// "dateandtime": "id" (u) with "timeid" (u) as two keys, or "id" alone as
// one key of seconds.
IField* bindDateTimeKey(JSNode* node, member const& m);
// "ip6addr" with "ifaceid": "id" (a) and "ifaceid" (u).
IField* bindZonedAddressKey(JSNode* node, member const& m);
// "network6": "id" (a) and "maskid" (u).
IField* bindNetwork6Key(JSNode* node, member const& m);
// "macnetwork": "id" (r) and "maskid" (r).
IField* bindMacNetworkKey(JSNode* node, member const& m);
// A list: "id" with an array letter (U, B, Q, A, S, R, M) makes that
// type's array field; any other letter binds nothing.
IField* bindListKey(JSNode* node, member const& m);

// The members the setup code lays fixed values out with: two u32 words
// (mbr_type_NumberPair), or a plain value of 1, 4, 8 or 16 bytes, at the
// offset. Release each with destroy().
member pairMember(unsigned int offset);
member plainMember(unsigned int size, unsigned int offset);

// The list members of the multi-value kinds, collected while the node is
// walked: the binding is made after the last member.
struct MultiKeys {
    MultiKeys() : id(nullptr), second(nullptr), presence(0xFFFFFFFFu), optional(false) {}
    JSNode* id;            // "id"
    JSNode* second;        // "maskid", "id2" or "oid"
    unsigned int presence; // "optid" (b), 0xFFFFFFFF when none
    bool optional;         // "opt" given
};
void readMultiKeys(JSNode* node, MultiKeys& keys);
