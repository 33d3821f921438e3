// The nested object's owner (see slot_object_owner.h).
#include "gen/slot_object_owner.h"

#include "data/change_events.h"

namespace {

// Holds the nested object by reference and the outer object by plain pointer. Listeners are kept
// here, and every other request goes on to the outer object's owner, so the nested object shares
// that owner's readiness, provider name and commits.
class NestedOwner : public NestedObjectOwner {
public:
    NestedOwner(IObject* nested, IObject* outer) : m_nested(nested), m_outer(outer) {
        // Being the nested object's owner is what routes its changed() calls here. The destructor
        // clears the link only while this is still the owner, so an owner set later is left alone.
        m_nested->setOwner(this);
    }
    ~NestedOwner() override {
        if (m_nested->getOwner() == this)
            m_nested->setOwner(nullptr);
    }

    // Once detached, outerOwner() yields null: commit reports the message to its listener, refresh
    // does nothing, and isReady and canChange answer true.
    void detach() override { m_outer = nullptr; }

    // A null listener is ignored, and the same listener added twice is stored twice.
    void addListener(IObject*, EventListener* listener) override {
        if (listener)
            m_listeners.push_back(Reference<EventListener>(listener));
    }
    void removeListener(IObject*, EventListener* listener) override {
        eraseListener(m_listeners, listener);
    }
    // The nested object goes to the device inside the outer one.
    void commit(IObject* object, EventListener* done) override {
        if (IObjectOwner* owner = outerOwner())
            owner->commit(m_outer, done);
        else
            tellResult(done, object, true, "The object is not part of a device object");
    }
    void refresh(IObject*, unsigned int filter) override {
        if (IObjectOwner* owner = outerOwner())
            owner->refresh(m_outer, filter);
    }
    bool isReady() override {
        IObjectOwner* owner = outerOwner();
        return !owner || owner->isReady();
    }
    bool canChange() override {
        IObjectOwner* owner = outerOwner();
        return !owner || owner->canChange();
    }
    string getProviderName() override {
        IObjectOwner* owner = outerOwner();
        return owner ? owner->getProviderName() : string();
    }
    void changed(IObject*) override {
        // The local reference keeps this owner alive while listeners run, even if one of them
        // drops the last other reference.
        Reference<IBase> self(this);
        tellChanged(m_listeners, this);
        // Own listeners hear first, then the change climbs to the outer object's owner as a change
        // of the outer object.
        if (IObjectOwner* owner = outerOwner())
            owner->changed(m_outer);
    }

private:
    IObjectOwner* outerOwner() const { return m_outer ? m_outer->getOwner() : nullptr; }

    Reference<IObject> m_nested;
    IObject* m_outer;
    vector<Reference<EventListener>> m_listeners;
};

} // namespace

NestedObjectOwner* createNestedObjectOwner(IObject* nested, IObject* outer) {
    return new NestedOwner(nested, outer);
}
