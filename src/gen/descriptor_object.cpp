// The descriptor object's answers, all from its type.
#include "gen/descriptor_object.h"

#include "gen/ctype.h"
#include "gen/generic_packer.h"

#include <stdlib.h>

DescriptorObject::~DescriptorObject() {
    m_type->destroyValues(this);
}

void DescriptorObject::operator delete(void* block) {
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
