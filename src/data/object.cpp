// The plain defaults of IObject's virtual operations, its allocation from
// the block pool, and the name lookup of services.
#include "data/object.h"

#include "base/block_pool.h"
#include "data/packer.h"
#include "data/placement_hint.h"
#include "uik/invariant.h"

#include <string.h>

// Objects up to the pool's largest block come from the shared block pool and bigger ones from the
// global heap. operator delete picks the same source from the same size.
void* IObject::operator new(size_t bytes) {
    if (bytes > BlockPool::LARGEST)
        return ::operator new(bytes);
    return sharedBlockPool().take(bytes);
}

void IObject::operator delete(void* object, size_t bytes) {
    // Called before the memory goes back, while the address still belongs to this object.
    dropPlacementHint(object);
    if (bytes > BlockPool::LARGEST)
        ::operator delete(object);
    else
        sharedBlockPool().give(object, bytes);
}

void* IObject::cast(unsigned int id) {
    return id == OBJECT_INTERFACE_ID ? this : nullptr;
}

IWindow* IObject::createWindow() {
    return nullptr;
}

void* IObject::reserved(unsigned int) {
    return nullptr;
}

string IObject::getType() {
    // The type is the owning model's provider name, so an object must have an owner before this is
    // asked.
    if (!m_owner)
        toolkitAssert("api/object", 28);
    return m_owner->getProviderName();
}

string IObject::getSubtype() {
    IPacker* packer = getPacker();
    if (!packer)
        return string();
    // The field is read as four raw bytes and returned as a four-byte text. With no packer, or
    // when the read fails, the result is empty.
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!packer->get(5, this, bytes))
        return string();
    return string(reinterpret_cast<char const*>(bytes), 4);
}

unsigned long long IObject::footprint() {
    return sizeof(IObject);
}

unsigned int IObject::getKeyID() {
    return m_id;
}

bool IObject::canClone() {
    return true;
}

// By default an object is removable exactly when it is clonable, so overriding canClone alone
// changes both answers.
bool IObject::canRemove() {
    return canClone();
}

void IObject::setToDefaults() {}

string IObject::toString() {
    return string("unknown");
}

string IObject::getName() {
    return toString();
}

string IObject::getAlias() {
    return string();
}

void IObject::getFlags(vector<IFlag*>&) {}

IIcon* IObject::getIcon() {
    return nullptr;
}

Color IObject::getColor() {
    return SysColor(8);
}

unsigned int IObject::getAttrs() {
    return 0;
}

unsigned int IObject::getParentID() {
    return NO_OBJECT_ID;
}

CType* IObject::getCType() {
    return nullptr;
}

void* IService::cast(unsigned int id) {
    return id == OBJECT_INTERFACE_ID ? this : nullptr;
}

IService* IService::getProducer(string const& name) {
    string own = getName();
    // A service is its own producer only for a byte-exact equal name; any other name gets null.
    if (own.length() != name.length() || memcmp(own.data(), name.data(), own.length()) != 0)
        return nullptr;
    return this;
}

IService* castService(IService* service, unsigned int id) {
    return id == OBJECT_INTERFACE_ID ? service : nullptr;
}
