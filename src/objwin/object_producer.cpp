// An object's window producer (see object_producer.h).
#include "objwin/object_producer.h"

#include "base/tree.h"
#include "data/object.h"
#include "uik/window.h"
#include "widgets/window_manager.h"

namespace {

// Keeps at most one window producer per object in a map that is never freed: getObjectProducer
// answers the live producer when there is one and otherwise makes a new one, which enters itself
// in the map. Each producer builds its window through the object's own createWindow and takes its
// entry out when it is destroyed.
class ObjectProducer;

// The live producers by object; each removes itself when freed. Never
// destroyed, so producers released during static destruction still find it.
map<IObject*, ObjectProducer*>& producers() {
    static map<IObject*, ObjectProducer*>* all = new map<IObject*, ObjectProducer*>;
    return *all;
}

class ObjectProducer : public IWindowProducer {
public:
    // Registering here is what lets a second getObjectProducer for the same object find this
    // producer and not make another.
    explicit ObjectProducer(IObject* object) : m_object(object) { producers()[object] = this; }
    ~ObjectProducer() override { producers().erase(m_object.get()); }

    IBase* produce() override { return m_object->createWindow(); }
    IBase* produce(void*) override { return produce(); }
    string getType() override { return m_object->getType(); }
    string getSubtype() override { return m_object->getSubtype(); }
    unsigned int getTypeId() override { return m_object->getKeyID(); }

private:
    Reference<IObject> m_object;
};

} // namespace

IWindowProducer* getObjectProducer(IObject* object) {
    map<IObject*, ObjectProducer*>::iterator found = producers().find(object);
    if (found != producers().end())
        return found->second;
    // No reference is added here; whoever holds the answer owns the new producer.
    return new ObjectProducer(object);
}

IWindowProducer* producerOfObjectAnswer(IBase* answer) {
    // A cast to the object interface answers null for anything that is not a device object, so
    // only objects get a producer.
    void* object = answer ? answer->cast(OBJECT_INTERFACE_ID) : nullptr;
    return object ? getObjectProducer(static_cast<IObject*>(object)) : nullptr;
}

bool openObjectWindow(IObject* object) {
    if (!object)
        return false;
    Reference<IWindowProducer> producer(getObjectProducer(object));
    return openWindow(producer.get(), nullptr);
}
