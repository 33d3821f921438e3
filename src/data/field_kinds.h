// The field kinds of packers, one factory each. Every factory takes the
// record's member first, keeps its own copy of it, and returns a new IField
// (count 0). Kinds that check the member's width stop the program with an
// "ASSERT in api/packer" line when it differs: binding a field to a member of
// the wrong width is a programming error.
//
// Member value types by kind: flags are one byte (0 false), numbers u32, big
// numbers u64, addresses IP6Address, strings `string`, raw values byte
// vectors; the composite kinds use the types of data/field_values.h.
// Optional key arguments take 0xFFFFFFFF for "none" (see data/packer.h).
#pragma once

#include "base/keys.h"
#include "base/member.h"
#include "data/packer.h"

// --- flags ---
IField* createBoolElement(member const& m, kx::bool_id key);
// A u32 key holding 0 or 1.
IField* createBoolElement(member const& m, kx::u32_id key);
IField* createBoolInvElement(member const& m, kx::bool_id key);
// Saved only when true; false clears the key on the device.
IField* createOptBoolElement(member const& m, kx::bool_id key);
IField* createBoolDefaultElement(member const& m, kx::bool_id key);
// One bit mask of a u32 key shared by several flags.
IField* createBoolElement(member const& m, kx::u32_id key, unsigned mask);
IField* createBoolInvElement(member const& m, kx::u32_id key, unsigned mask);
// True when the u32 key equals the value.
IField* createFlagElement(member const& m, kx::u32_id key, unsigned value);

// --- numbers ---
IField* createU32Element(member const& m, kx::u32_id key);
IField* createU32Element(member const& m, kx::bool_id key);
// The first item of a u32 array.
IField* createU32Element(member const& m, kx::u32_array_id key);
// The record holds the key's value times the scale.
IField* createU32Element(member const& m, kx::u32_id key, unsigned scale);
IField* createU32DefaultElement(member const& m, kx::u32_id key, unsigned int def);
IField* createU32DefaultElement(member const& m, kx::u32_array_id key, unsigned int def);
IField* createAddr6Element(member const& m, kx::addr6_id key);
IField* createU64Element(member const& m, kx::u64_id key);
IField* createU64Element(member const& m, kx::u64_array_id key);
IField* createU64DefaultElement(member const& m, kx::u64_id key, unsigned long long def);
IField* createStringElement(member const& m, kx::string_id key);
IField* createStringDefaultElement(member const& m, kx::string_id key);
IField* createMacElement(member const& m, kx::raw_id key);
IField* createMacDefaultElement(member const& m, kx::raw_id key);

// --- composite values ---
// ZonedAddress: the address and a u32 zone.
IField* createAddr6ZonedElement(member const& m, kx::addr6_id key, kx::u32_id zoneKey);
// AddressValue in a nested message under key, or in the message itself when
// key is 0xFFFFFFFF.
IField* createAddressElement(member const& m, unsigned key);
// RawPair: value and mask under two raw keys.
IField* createMacNetworkElement(member const& m, kx::raw_id key, kx::raw_id maskKey);
// A vector of message byte forms.
IField* createMessageArrayElement(member const& m, kx::message_array_id key);
// NumberPair from one or two u32 keys, with an optional presence key.
IField* createU32PairElement(member const& m, kx::u32_id key, kx::u32_id second,
                             kx::bool_id presence);
IField* createU32PairDefaultElement(member const& m, kx::u32_id key, kx::u32_id second);
// NumberPair from a u32 array of one or two items.
IField* createU32SetElement(member const& m, kx::u32_array_id key);
// One bit of a NumberPair's first word.
IField* createBitElement(member const& m, kx::bool_id key, unsigned int bit);
// Bits 1 and 0 of a u32 from two bool keys.
IField* createBitsElement(member const& m, kx::bool_id high, kx::bool_id low);
// A flag member that says whether the inner field is present.
IField* createOptionalElement(member const& m, IField* inner);

// --- lists ---
IField* createU32ArrayElement(member const& m, kx::u32_array_id key, kx::bool_id presence,
                              bool optional);
IField* createBoolArrayElement(member const& m, kx::bool_array_id key);
IField* createU64ArrayElement(member const& m, kx::u64_array_id key);
IField* createStringArrayElement(member const& m, kx::string_array_id key, kx::bool_id presence,
                                 bool optional);
IField* createRawArrayElement(member const& m, kx::raw_array_id key);
IField* createAddr6ArrayElement(member const& m, kx::addr6_array_id key);
// NumberRangeList from a starts array and an ends array.
IField* createU32ArrayPairElement(member const& m, kx::u32_array_id key, kx::u32_array_id second,
                                  kx::bool_id presence);
// NumberRangeList from one array of start, end pairs.
IField* createU32RangeArrayElement(member const& m, kx::u32_array_id key);
// RawListPair from two raw arrays.
IField* createRawArrayPairElement(member const& m, kx::raw_array_id key, kx::raw_array_id second,
                                  kx::bool_id presence);
// A vector of Network6 from an address array and a prefix-length array.
IField* createAddr6ArrayPairElement(member const& m, kx::addr6_array_id key,
                                    kx::u32_array_id second, kx::bool_id presence);
