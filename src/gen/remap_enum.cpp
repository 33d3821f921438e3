// The list of a values holder evaluated for another object: a field of this
// object (the master view) holds the id of an object in a device table, and
// the list offered is the holder's list for that object. A change of the
// master drops the inner list and announces the whole list changed; a change
// the inner list announces is passed on as it is.
#include "gen/object_enums.h"

#include "data/object_map.h"
#include "gen/enum_holder.h"
#include "objwin/object_pane.h"
#include "uik/watched_notifier.h"
#include "values/value_faces.h"

namespace {

class RemapEnum : public IEnum, public WatchedNotifier {
public:
    RemapEnum(CEnum* values, ObjectMap* map, IObjectPane* pane, IValue* masterView)
        : m_values(values), m_map(map), m_pane(pane), m_master(masterView) {
        m_masterListener = createMemberListener(this, &RemapEnum::onMasterChanged);
        m_innerListener = createMemberListener(this, &RemapEnum::onInnerChanged);
        m_master->addValueListener(m_masterListener);
    }
    ~RemapEnum() override {
        m_master->removeValueListener(m_masterListener);
        dropInner();
    }

    void getValues(vector<unsigned int>& values) override {
        IEnum* inner = current();
        if (inner)
            inner->getValues(values);
    }
    bool getName(unsigned int value, string* name) override {
        IEnum* inner = current();
        return inner && inner->getName(value, name);
    }
    string getDescription(unsigned int value) override {
        IEnum* inner = current();
        return inner ? inner->getDescription(value) : string();
    }
    int getStyle(unsigned int value) override {
        IEnum* inner = current();
        return inner ? inner->getStyle(value) : 0;
    }
    Notifier* getChangeSource() override { return this; }

private:
    // The inner list for the object the master names, made on demand.
    IEnum* current() {
        if (m_inner || !m_map)
            return m_inner.get();
        void* value = m_master->value();
        IObject* object = value ? m_map->find(*static_cast<unsigned int*>(value)) : nullptr;
        if (!object)
            return nullptr;
        m_inner = m_values->getEnum(object, m_pane.get());
        m_innerSource = m_inner ? m_inner->getChangeSource() : nullptr;
        if (m_innerSource)
            m_innerSource->add(m_innerListener);
        return m_inner.get();
    }

    void dropInner() {
        if (m_innerSource)
            m_innerSource->remove(m_innerListener);
        m_innerSource = nullptr;
        m_inner = nullptr;
    }

    void onMasterChanged(IBase*) {
        Reference<IBase> self(static_cast<IEnum*>(this));
        dropInner();
        Reference<IBase> changed(createAllChangedEvent());
        notify(changed.get());
    }

    void onInnerChanged(IBase* event) {
        Reference<IBase> self(static_cast<IEnum*>(this));
        notify(event);
    }

    CEnum* m_values;
    Reference<ObjectMap> m_map;
    Reference<IObjectPane> m_pane;
    Reference<IValue> m_master;
    Reference<IEnum> m_inner;
    Reference<Notifier> m_innerSource;
    Reference<EventListener> m_masterListener;
    Reference<EventListener> m_innerListener;
};

} // namespace

IEnum* createRemapEnum(CEnum* values, ObjectMap* map, IObjectPane* pane, IValue* masterView) {
    return new RemapEnum(values, map, pane, masterView);
}
