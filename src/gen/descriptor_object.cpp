// The descriptor object's answers, all from its type.
#include "gen/descriptor_object.h"

#include "gen/ctype.h"
#include "gen/generic_packer.h"

#include "base/block_pool.h"
#include "base/heap.h"

#include <stdlib.h>
#include <string.h>

DescriptorObject::~DescriptorObject() {
    m_type->destroyValues(this);
}

namespace {

// The prefix before each record: its size, padded to keep the record's
// alignment.
size_t const PREFIX = 8;

} // namespace

void* DescriptorObject::allocateRecord(unsigned int size) {
    size_t bytes = PREFIX + size;
    unsigned char* block = static_cast<unsigned char*>(
        bytes <= BlockPool::LARGEST ? sharedBlockPool().take(bytes) : malloc(bytes));
    if (!block)
        fatalStop("out of memory");
    memset(block, 0, bytes);
    memcpy(block, &bytes, sizeof bytes);
    return block + PREFIX;
}

void DescriptorObject::operator delete(void* record) {
    if (!record)
        return;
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
