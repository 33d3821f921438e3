// The about slot's record value (a vector of strings) and its binding.
#include "gen/slot_about.h"

#include "base/keys.h"
#include "data/held_bytes.h"
#include "data/field_kinds.h"

#include <new>

namespace {

typedef vector<string> Lines;

// Valid only after ctor has placed a Lines at the slot's offset. Before that, or after dtor, the
// reference names raw record bytes.
Lines& linesIn(Slot const* slot, void* record) {
    return *static_cast<Lines*>(slot->valueIn(record));
}

} // namespace

member SAbout::getMbr() {
    member m;
    init(m, offset(), mbr_type_StringArray());
    return m;
}

void SAbout::realize(SlotMaster* master) {
    // Both construction and destruction are asked for because the vector owns heap blocks: without
    // the dtor call each record would leak its lines.
    master->allocate(this, sizeof(Lines), true, true);
    member m = getMbr();
    // getMbr's member tells the string-array element where the list lies. It is destroyed once the
    // element is made.
    field(createStringArrayElement(m, kx::string_array_id(ABOUT_KEY), kx::bool_id(0xFFFFFFFFu),
                                   false));
    destroy(m);
    // Registered read-only and optional, so a reply may leave ABOUT_KEY out.
    master->addKey(this, true, true);
}

void SAbout::ctor(void* record) {
    new (valueIn(record)) Lines();
}

void SAbout::dtor(void* record) {
    linesIn(this, record).~Lines();
}

unsigned long long SAbout::heldBytes(void* record) {
    return ::heldBytes(linesIn(this, record));
}

void SAbout::copy(void* record, void const* from) {
    // The const_cast only fits linesIn's signature; the source list is read, never changed.
    linesIn(this, record) = linesIn(this, const_cast<void*>(from));
}

SAbout* sabout() {
    return new SAbout();
}

Slot* aboutFromNode(JSNode* node) {
    return fromNode(sabout(), node);
}
