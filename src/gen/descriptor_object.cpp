// The descriptor object's answers, all from its type.
#include "gen/descriptor_object.h"

#include "gen/ctype.h"
#include "gen/generic_packer.h"

#include "base/block_pool.h"
#include "base/heap.h"

#include "base/address.h"
#include "data/field_values.h"
#include "values/accessor.h"
#include "values/convertor.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The record layouts of the descriptor types, on both word sizes (4-byte
// pointers in the program, 8 in the 64-bit tests): the header before the
// first value, and the value records slots keep and fields copy whole. A
// change here is a change of what the 32-bit program holds.
constexpr unsigned int onWordSize(unsigned int narrow, unsigned int wide) {
    // Chooses the expected figure for the build's pointer size: narrow for 4-byte pointers, wide
    // otherwise.
    return sizeof(void*) == 4 ? narrow : wide;
}
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "4- or 8-byte pointers");
// The header is IObject plus the one type pointer: 16 + 4 = 20 bytes on 32-bit builds and 24 + 8 =
// 32 on 64-bit ones. A mismatch stops the build instead of silently moving every slot offset.
static_assert(sizeof(IObject) == onWordSize(16, 24) && DESCRIPTOR_HEADER_SIZE == onWordSize(20, 32),
              "the object header before the values");
static_assert(sizeof(string) == onWordSize(4, 8) && sizeof(IObject*) == onWordSize(4, 8) &&
                  sizeof(vector<unsigned int>) == onWordSize(8, 16),
              "a text and an object are one pointer, a list two");
static_assert(sizeof(NumberPair) == 8 && offsetof(NumberPair, second) == 4, "number pair");
static_assert(sizeof(FlaggedValue) == 8 && offsetof(FlaggedValue, flagged) == 4, "flagged value");
static_assert(sizeof(IP6Address) == 16 && sizeof(Network6) == 20 &&
                  offsetof(Network6, length) == 16,
              "IPv6 address and network");
static_assert(sizeof(ZonedAddress) == 20 && offsetof(ZonedAddress, zone) == 16, "zoned address");
// Fields at offsets 16, 18, 20 and 24; only the total differs between word sizes, 28 against 32.
static_assert(sizeof(AddressValue) == onWordSize(28, 32) && offsetof(AddressValue, prefix) == 16 &&
                  offsetof(AddressValue, table) == 18 && offsetof(AddressValue, iface) == 20 &&
                  offsetof(AddressValue, extra) == 24,
              "address value");
static_assert(sizeof(RawPair) == onWordSize(16, 32) && offsetof(RawPair, mask) == onWordSize(8, 16),
              "raw value and mask");
static_assert(sizeof(NumberRangeList) == onWordSize(16, 32) &&
                  offsetof(NumberRangeList, ends) == onWordSize(8, 16),
              "number ranges");
static_assert(sizeof(RawListPair) == onWordSize(16, 32) &&
                  offsetof(RawListPair, masks) == onWordSize(8, 16),
              "raw values and masks");

} // namespace

// Runs before operator delete frees the block, so slot values that own memory are released while
// the record is still intact.
DescriptorObject::~DescriptorObject() {
    m_type->destroyValues(this);
}

unsigned long long DescriptorObject::footprint() {
    return m_type->footprintOf(this);
}

namespace {

// The prefix before each record: its size, padded to keep the record's
// alignment.
size_t const PREFIX = 8;

} // namespace

// For example, size 13 rounds to 16, plus the 8-byte prefix gives 24 bytes; 24 is stored in the
// prefix and the caller gets block + 8. Blocks up to BlockPool::LARGEST come from the shared pool,
// larger ones from malloc. A failed allocation stops the program through fatalStop instead of
// returning null.
void* DescriptorObject::allocateRecord(unsigned int size) {
    // Whole multiples of 8, so that the pool aligns the block to 8.
    size_t bytes = PREFIX + (size + 7) / 8 * 8;
    unsigned char* block = static_cast<unsigned char*>(
        bytes <= BlockPool::LARGEST ? sharedBlockPool().take(bytes) : malloc(bytes));
    if (!block)
        fatalStop("out of memory");
    // The zeroing has to come before the size is written, or it would wipe the stored size. It
    // also gives every slot value a zero start.
    memset(block, 0, bytes);
    // The size may take fewer than the 8 prefix bytes (a 4-byte size_t); the rest stay zero.
    memcpy(block, &bytes, sizeof bytes);
    return block + PREFIX;
}

// Reads back the size stored by allocateRecord. The same comparison with BlockPool::LARGEST then
// returns the block to the source it came from. Deleting null does nothing.
void DescriptorObject::operator delete(void* record) {
    if (!record)
        return;
    // The record pointer was handed out 8 bytes into the block, so stepping back PREFIX recovers
    // the block start.
    unsigned char* block = static_cast<unsigned char*>(record) - PREFIX;
    size_t bytes;
    memcpy(&bytes, block, sizeof bytes);
    if (bytes <= BlockPool::LARGEST)
        sharedBlockPool().give(block, bytes);
    else
        free(block);
}

IWindow* DescriptorObject::createWindow() {
    return m_type->openObject(this, false);
}

IPacker* DescriptorObject::getPacker() {
    return m_type->packer();
}

string DescriptorObject::getSubtype() {
    return m_type->typeKey(this);
}

bool DescriptorObject::canClone() {
    return m_type->canClone();
}

bool DescriptorObject::canRemove() {
    return m_type->canRemove();
}

void DescriptorObject::setToDefaults() {
    m_type->reset(this);
}

string DescriptorObject::toString() {
    return m_type->nameText(this);
}

string DescriptorObject::getName() {
    return m_type->titleFor(this);
}

string DescriptorObject::getAlias() {
    return m_type->aliasText(this);
}

void DescriptorObject::getFlags(vector<IFlag*>& flags) {
    m_type->flagsFor(flags, this);
}

IIcon* DescriptorObject::getIcon() {
    return m_type->iconFor(this);
}

Color DescriptorObject::getColor() {
    return m_type->colorFor(this, SysColor(8));
}

unsigned int DescriptorObject::getAttrs() {
    return m_type->attrsFor(this);
}

unsigned int DescriptorObject::getParentID() {
    return m_type->parentIdFor(this);
}
