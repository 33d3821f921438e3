// The object and value change relays: one class template over the two
// sources, which differ only in how the member listener is registered.

#include "views/enum_relays.h"

#include "base/vector.h"
#include "data/object.h"
#include "uik/enumeration.h"
#include "values/value_faces.h"

namespace {

// Registration with an object's owner, read again at every use: the owner
// may be set after the relay is made.
struct ObjectSource {
    typedef IObject Source;
    static void subscribe(IObject* object, EventListener* listener) {
        if (IObjectOwner* owner = object->getOwner())
            owner->addListener(object, listener);
    }
    static void unsubscribe(IObject* object, EventListener* listener) {
        if (IObjectOwner* owner = object->getOwner())
            owner->removeListener(object, listener);
    }
};

struct ValueSource {
    typedef IValue Source;
    static void subscribe(IValue* view, EventListener* listener) {
        view->addValueListener(listener);
    }
    static void unsubscribe(IValue* view, EventListener* listener) {
        view->removeValueListener(listener);
    }
};

template <class Kind> class ChangeRelay : public Notifier {
public:
    typedef typename Kind::Source Source;
    explicit ChangeRelay(Source* source) : m_source(source) {}

    void* cast(unsigned int) override { return nullptr; }

    void add(EventListener* listener) override {
        m_listeners.push_back(Reference<EventListener>(listener));
        if (m_sourceListener)
            return;
        m_sourceListener = createMemberListener(this, &ChangeRelay::sourceChanged);
        Kind::subscribe(m_source, m_sourceListener);
    }

    void remove(EventListener* listener) override {
        for (unsigned int i = 0; i < m_listeners.size(); ++i) {
            if (m_listeners[i].get() == listener) {
                m_listeners.erase(m_listeners.begin() + i);
                break;
            }
        }
        if (!m_listeners.empty() || !m_sourceListener)
            return;
        Kind::unsubscribe(m_source, m_sourceListener);
        m_sourceListener = nullptr;
    }

    // Nothing fires a relay from outside: only its source does.
    void notify(IBase*) override {}

private:
    // The event received is not read: every change of the source counts.
    // The length is read again before each call, so that a listener added
    // during the walk is called in the same pass.
    void sourceChanged(IBase*) {
        Reference<IBase> event(createEnumEvent(IEnumEvent::AllChanged, 0xFFFFFFFFu, false));
        Reference<Notifier> self(this);
        for (unsigned int i = 0; i < m_listeners.size(); ++i) {
            Reference<EventListener> listener = m_listeners[i];
            listener->onEvent(event);
        }
    }

    Reference<Source> m_source;
    vector<Reference<EventListener>> m_listeners;
    // Set exactly while the listeners are not empty; it holds no reference
    // on the relay, so the two never keep each other alive.
    Reference<EventListener> m_sourceListener;
};

} // namespace

Notifier* createObjectChangeRelay(IObject* object) {
    return new ChangeRelay<ObjectSource>(object);
}

Notifier* createValueChangeRelay(IValue* view) {
    return new ChangeRelay<ValueSource>(view);
}
