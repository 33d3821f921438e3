// The change relays of filtered enumerations: lazy subscription to their
// source, the event they forward, and the order and number of the calls.
#include "views/enum_relays.h"

#include "data/object.h"
#include "uik/enumeration.h"
#include "values/value_faces.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A minimal object; its owner, set in objectRig, is what the relay subscribes through.
class PlainObject : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
};

// An owner that keeps its registrations so that tests can see them and fire
// them as container events.
class FakeOwner : public IObjectOwner {
public:
    // Each registration is kept as an object and listener pair, with a reference held. Adding
    // twice gives two entries.
    void addListener(IObject* object, EventListener* l) override {
        registered.push_back({object, Reference<EventListener>(l)});
    }
    // Only the first matching entry is erased, so a duplicate registration needs a second removal.
    void removeListener(IObject* object, EventListener* l) override {
        for (auto it = registered.begin(); it != registered.end(); ++it)
            if (it->first == object && it->second.get() == l) {
                registered.erase(it);
                return;
            }
    }
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "fake"; }
    void changed(IObject*) override {}
    // Listeners run over a copy, so one that adds or removes during the pass cannot break the
    // loop. A single event object serves every listener.
    void fire() {
        auto copy = registered;
        Reference<IBase> event(createEvent());
        for (auto& r : copy)
            r.second->onEvent(event);
    }
    std::vector<std::pair<IObject*, Reference<EventListener>>> registered;
};

// A view's value face with the same bookkeeping.
class FakeValue : public IValue {
public:
    void* value() override { return nullptr; }
    void addValueListener(EventListener* l) override { registered.push_back(l); }
    void removeValueListener(EventListener* l) override {
        for (auto it = registered.begin(); it != registered.end(); ++it)
            if (it->get() == l) {
                registered.erase(it);
                return;
            }
    }
    // Same copy-then-call pass as FakeOwner::fire, with one shared event.
    void fire() {
        auto copy = registered;
        Reference<IBase> event(createEvent());
        for (auto& r : copy)
            r->onEvent(event);
    }
    std::vector<Reference<EventListener>> registered;
};

// One relay over one source, the same questions asked of either kind.
struct Rig {
    Reference<Notifier> relay;
    std::function<size_t()> subscriptions;
    std::function<EventListener*()> subscribed;
    std::function<void()> fire;
};

Rig objectRig() {
    auto owner = Reference<FakeOwner>(new FakeOwner);
    auto object = Reference<PlainObject>(new PlainObject);
    // The owner must be set before the relay is made, so that its subscription lands in
    // owner->registered.
    object->setOwner(owner);
    Rig rig;
    rig.relay = createObjectChangeRelay(object);
    // The lambdas hold references, which keep the source alive for the Rig's whole life.
    rig.subscriptions = [owner, object] { return owner->registered.size(); };
    rig.subscribed = [owner] { return owner->registered.back().second.get(); };
    rig.fire = [owner] { owner->fire(); };
    return rig;
}

Rig valueRig() {
    auto value = Reference<FakeValue>(new FakeValue);
    Rig rig;
    rig.relay = createValueChangeRelay(value);
    rig.subscriptions = [value] { return value->registered.size(); };
    rig.subscribed = [value] { return value->registered.back().get(); };
    rig.fire = [value] { value->fire(); };
    return rig;
}

// Each call's type, value and flag is kept, along with the event pointer for identity checks.
// onCall lets a test act in the middle of a pass.
struct Recorder : public EventListener {
    void onEvent(IBase* e) override {
        IEnumEvent* ev = asEnumEvent(e);
        calls.push_back({ev->getType(), ev->getValue(), ev->getFlag()});
        events.push_back(e);
        if (onCall)
            onCall();
    }
    struct Call {
        int type;
        unsigned int value;
        bool flag;
    };
    std::vector<Call> calls;
    std::vector<IBase*> events;
    std::function<void()> onCall;
};

// Parameterised by a factory, so every test runs once for each relay kind.
class RelayTest : public ::testing::TestWithParam<Rig (*)()> {};

TEST_P(RelayTest, SubscribesOnlyWhileItHasListeners) {
    Rig rig = GetParam()();
    Reference<Recorder> a(new Recorder), b(new Recorder), stranger(new Recorder);
    EXPECT_EQ(rig.subscriptions(), 0u);
    // Removing a listener that was never added must not subscribe or unsubscribe anything.
    rig.relay->remove(stranger); // an idle relay stays idle
    EXPECT_EQ(rig.subscriptions(), 0u);

    rig.relay->add(a);
    rig.relay->add(b);
    // Two listeners share one subscription at the source.
    EXPECT_EQ(rig.subscriptions(), 1u);
    // Holding a reference to the first listener keeps it alive, so a newer one cannot reuse its
    // address and pass the EXPECT_NE by chance.
    Reference<EventListener> first(rig.subscribed());
    rig.relay->remove(stranger);
    rig.relay->remove(a);
    EXPECT_EQ(rig.subscriptions(), 1u);
    rig.relay->remove(b);
    EXPECT_EQ(rig.subscriptions(), 0u);

    // A later add registers a fresh member listener.
    rig.relay->add(a);
    EXPECT_EQ(rig.subscriptions(), 1u);
    EXPECT_NE(rig.subscribed(), first.get());
    rig.relay->remove(a);
}

TEST_P(RelayTest, ForwardsEachChangeAsOneAllChangedEvent) {
    Rig rig = GetParam()();
    Reference<Recorder> a(new Recorder), b(new Recorder);
    rig.relay->add(a);
    rig.relay->add(b);
    // a is now listed twice, so one change reaches it twice and b once.
    rig.relay->add(a); // twice: called twice
    rig.fire();
    ASSERT_EQ(a->calls.size(), 2u);
    ASSERT_EQ(b->calls.size(), 1u);
    EXPECT_EQ(a->calls[0].type, IEnumEvent::AllChanged);
    EXPECT_EQ(a->calls[0].value, 0xFFFFFFFFu);
    EXPECT_FALSE(a->calls[0].flag);
    // One event object for the whole pass.
    EXPECT_EQ(a->events[0], b->events[0]);
    EXPECT_EQ(a->events[1], b->events[0]);

    // Removing a once drops one of its two entries. The next fire gives a its third call, and the
    // relay stays subscribed.
    rig.relay->remove(a); // one entry left, still subscribed
    rig.fire();
    EXPECT_EQ(a->calls.size(), 3u);
    EXPECT_EQ(rig.subscriptions(), 1u);
    rig.relay->remove(a);
    rig.relay->remove(b);
}

TEST_P(RelayTest, ListenerAddedDuringAPassIsCalledInIt) {
    Rig rig = GetParam()();
    Reference<Recorder> a(new Recorder), late(new Recorder);
    Notifier* relay = rig.relay;
    // late is added only during a's first call, and only once. The test checks that a listener
    // added mid-pass is still called in the same pass.
    a->onCall = [&] {
        if (late->calls.empty() && a->calls.size() == 1)
            relay->add(late);
    };
    rig.relay->add(a);
    rig.fire();
    EXPECT_EQ(late->calls.size(), 1u);
    // The relay was already subscribed, so the add during the pass does not register again.
    EXPECT_EQ(rig.subscriptions(), 1u);
    rig.relay->remove(a);
    rig.relay->remove(late);
    EXPECT_EQ(rig.subscriptions(), 0u);
}

TEST_P(RelayTest, AnswersNoInterface) {
    Rig rig = GetParam()();
    // cast must answer null for each of these ids.
    for (unsigned int id : {0u, 1u, 200u, 201u, 213u})
        EXPECT_EQ(rig.relay->cast(id), nullptr) << id;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelayTest, ::testing::Values(&objectRig, &valueRig));

// Without an owner, add and remove must still work, and no call may arrive.
TEST(ObjectChangeRelay, ObjectWithoutOwnerRegistersNowhereAndNeverFires) {
    Reference<PlainObject> object(new PlainObject);
    Reference<Notifier> relay(createObjectChangeRelay(object));
    Reference<Recorder> a(new Recorder);
    relay->add(a);
    relay->remove(a);
    EXPECT_TRUE(a->calls.empty());
}

} // namespace
