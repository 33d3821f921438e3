// Field binders that special slot kinds make for values the packer element
// kinds do not cover: a sparse grid of numbers, an IPv6 network under two
// keys, and a date and time kept as two words but carried in one key. Each
// takes the member of the slot's value (at the slot's offset) and is given
// the record.
#pragma once

#include "base/keys.h"
#include "base/member.h"

class IField;

// vector<unsigned int> of cells cells, carried as (index, value) pairs of
// the non-zero cells in one u32 array.
IField* createSparseGridBinder(member const& m, kx::u32_array_id key, unsigned int cells);
// A 20-byte Network6 (address, prefix length) under an addr6 and a u32 key;
// with a member of another layout the binder touches nothing.
IField* createNetwork6Binder(member const& m, kx::addr6_id key, kx::u32_id lengthKey);
// A NumberPair (day start, seconds in the day) from one u32 of seconds; a
// member of another type is a broken invariant and stops the program.
IField* createDateTimeBinder(member const& m, kx::u32_id key);
