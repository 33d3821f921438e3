// Events, the plain notifier, the window notifier's pin rules and the
// built-in enumerations.
#include "uik/enumeration.h"
#include "uik/event.h"
#include "uik/notifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Counts its own destruction so tests can see references being dropped.
struct Probe : IBase {
    // The counter is borrowed through a pointer, so it must outlive the probe: the destructor
    // writes to it.
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

// A listener that records its calls under a name and runs an optional action.
struct Recorder : EventListener {
    // log and deaths are borrowed pointers that must outlive the recorder; deaths may be null, and
    // then its destruction goes uncounted.
    Recorder(std::vector<std::string>* log, std::string name, int* deaths = nullptr)
        : log(log), name(std::move(name)), deaths(deaths) {}
    ~Recorder() override {
        if (deaths)
            ++*deaths;
    }
    // The name is logged before the action runs, so a listener whose action removes itself or
    // others still shows in the log for the current call.
    void onEvent(IBase*) override {
        log->push_back(name);
        if (action)
            action();
    }
    std::vector<std::string>* log;
    std::string name;
    int* deaths;
    // Set after construction by the tests that need a listener to change a notifier in the middle
    // of a walk; left empty, a call only logs.
    std::function<void()> action;
};

// Turns n into a distinct non-null window pointer (n = 2 gives 0x2000) that points at no window
// object; the tests use it only as a key of the window notifier.
IWindow* fakeWindow(int n) {
    return reinterpret_cast<IWindow*>(static_cast<uintptr_t>(0x1000 * n));
}

TEST(Events, MessageEventHoldsItsSourceAndParameters) {
    int deaths = 0;
    Probe* source = new Probe(&deaths);
    Reference<IBase> event(createMsgEvent(source, 7, -3));
    IMsgEvent* msg = asMsgEvent(event);
    EXPECT_EQ(source, msg->getSource());
    EXPECT_EQ(7u, msg->getWParam());
    EXPECT_EQ(-3, msg->getLParam());
    // The event holds the only reference to the source, so dropping the event on the next line
    // brings deaths to 1.
    EXPECT_EQ(1, source->refCount());
    event = nullptr;
    EXPECT_EQ(1, deaths);
}

TEST(Events, MemberAndFunctionListenersCallTheirTargets) {
    struct Target {
        virtual ~Target() {}
        int calls = 0;
        void hit(IBase*) { ++calls; }
    } target;
    // member is declared after target, so it is destroyed before the stack object it calls into.
    Reference<EventListener> member(createMemberListener(&target, &Target::hit));
    member->onEvent(nullptr);
    EXPECT_EQ(1, target.calls);

    // A static local is reachable from the lambda without a capture; it is reset because a static
    // keeps its value if the test runs again in the same process.
    static int functionCalls;
    functionCalls = 0;
    Reference<EventListener> function(new FunctionListener([](IBase*) { ++functionCalls; }));
    function->onEvent(nullptr);
    EXPECT_EQ(1, functionCalls);
}

TEST(Notifier, RemoveTakesOnlyTheFirstOfTwinEntries) {
    std::vector<std::string> log;
    Reference<Notifier> n(createNotifier());
    Reference<EventListener> a(new Recorder(&log, "a"));
    Reference<EventListener> b(new Recorder(&log, "b"));
    n->add(a);
    n->add(b);
    n->add(a);
    // The list a, b, a loses only its first a, leaving b, a, which is the order the notification
    // logs.
    n->remove(a);
    n->notify(createEvent());
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), log);
}

// Listeners a, b and c are registered; a changes the list during the first
// notification only. That walk serves the registrations it started with,
// less those removed meanwhile; the second one sees the list as changed.
TEST(Notifier, WalkServesTheRegistrationsItStartedWithLessTheRemoved) {
    // Each case names the change, receives the four listeners, and gives the logs expected from
    // the first and the second notification.
    struct Case {
        char const* what;
        std::function<void(Notifier*, EventListener* a, EventListener* b, EventListener* c,
                           EventListener* d)>
            change;
        std::vector<std::string> first, second;
    } const cases[] = {
        {"a removes itself",
         [](Notifier* n, EventListener* a, EventListener*, EventListener*, EventListener*) {
             // a has already been called when it removes itself, so the first walk is whole; only
             // the second walk goes without a.
             n->remove(a);
         },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a removes a later one",
         [](Notifier* n, EventListener*, EventListener*, EventListener* c, EventListener*) {
             // c goes before the walk reaches it, so the first walk already stops after b.
             n->remove(c);
         },
         {"a", "b"},
         {"a", "b"}},
        {"a adds d",
         [](Notifier* n, EventListener*, EventListener*, EventListener*, EventListener* d) {
             // d arrives during the walk but is not among the registrations the walk started with;
             // the second walk calls it after c.
             n->add(d);
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"a removes b and adds it again",
         [](Notifier* n, EventListener*, EventListener* b, EventListener*, EventListener*) {
             // Removed during the walk, b is skipped even though it is added again at once; the
             // new registration goes to the end of the list, after c.
             n->remove(b);
             n->add(b);
         },
         {"a", "c"},
         {"a", "c", "b"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        Reference<Notifier> n(createNotifier());
        Recorder* a = new Recorder(&log, "a");
        // The listener for c is named cc because c already names the current case.
        Reference<EventListener> holdA(a), b(new Recorder(&log, "b")), cc(new Recorder(&log, "c")),
            d(new Recorder(&log, "d"));
        // The flag limits the change to the first notification; it is set after the change, so the
        // second walk calls a without touching the list.
        bool changed = false;
        a->action = [&] {
            if (!changed)
                c.change(n, a, b, cc, d);
            changed = true;
        };
        n->add(a);
        n->add(b);
        n->add(cc);
        int deaths = 0;
        // A Probe serves as the event so that its destruction shows when the notifier lets go of
        // it.
        n->notify(new Probe(&deaths));
        EXPECT_EQ(c.first, log);
        EXPECT_EQ(1, deaths); // the event is released after the walk
        log.clear();
        n->notify(createEvent());
        EXPECT_EQ(c.second, log);
    }
}

TEST(Notifier, ListenerRemovingItselfSurvivesItsOwnCall) {
    std::vector<std::string> log;
    int deaths = 0;
    Reference<Notifier> n(createNotifier());
    Recorder* self = new Recorder(&log, "self", &deaths);
    // self has no Reference in the test, so after remove it lives only through the walk; reading
    // self->name afterwards relies on that, and deaths reaching 1 shows it is released once, after
    // the walk.
    self->action = [&] {
        n->remove(self);
        log.push_back(self->name + " still alive");
    };
    n->add(self);
    n->notify(createEvent());
    EXPECT_EQ((std::vector<std::string>{"self", "self still alive"}), log);
    EXPECT_EQ(1, deaths);
}

// The notifier comes from getWindowNotifier and is never released here, and every test registers
// on the same fake windows, so TearDown removes windows 1 to 3 to leave no registrations behind
// for the next test.
class WindowNotifierTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int i = 1; i <= 3; ++i)
            wn->removeWindow(fakeWindow(i));
    }
    WindowNotifier* wn = getWindowNotifier();
    std::vector<std::string> log;
};

TEST_F(WindowNotifierTest, MatchesMessageAndValueWithZeroAsWildcard) {
    Reference<EventListener> any(new Recorder(&log, "any"));
    Reference<EventListener> cmd(new Recorder(&log, "cmd"));
    Reference<EventListener> cmd5(new Recorder(&log, "cmd5"));
    Reference<EventListener> other(new Recorder(&log, "other"));
    // A message or value of 0 at registration matches anything: any takes every message to window
    // 1, cmd every value of 0x111, cmd5 only 0x111 with 5; other sits on window 2 and is never
    // called here.
    wn->addListener(fakeWindow(1), any, 0, 0);
    wn->addListener(fakeWindow(1), cmd, 0x111, 0);
    wn->addListener(fakeWindow(1), cmd5, 0x111, 5);
    wn->addListener(fakeWindow(2), other, 0, 0);

    // Traced for 0x111 with 6: any and cmd match, cmd5's value 5 does not; 0x4E matches only the
    // full wildcard. Matches are called in registration order.
    struct Case {
        unsigned int msg;
        int value;
        std::vector<std::string> called;
    } cases[] = {
        {0x111, 5, {"any", "cmd", "cmd5"}},
        {0x111, 6, {"any", "cmd"}},
        {0x4E, 5, {"any"}},
    };
    for (auto const& c : cases) {
        log.clear();
        wn->notify(fakeWindow(1), c.msg, c.value, createEvent());
        EXPECT_EQ(c.called, log) << c.msg << "/" << c.value;
    }
    log.clear();
    wn->notify(fakeWindow(3), 2, 0, createEvent()); // no registrations: nothing
    EXPECT_TRUE(log.empty());
}

// Unlike the plain notifier, a listener removed during the walk is still called in that walk, then
// released once.
TEST_F(WindowNotifierTest, RemovedDuringWalkIsStillCalledOnceAndReleasedOnce) {
    int deaths = 0;
    Recorder* first = new Recorder(&log, "first");
    Recorder* second = new Recorder(&log, "second", &deaths);
    Reference<EventListener> holdFirst(first);
    // second has no Reference in the test; its registration is the only thing keeping it, so
    // deaths shows when the registration lets go.
    first->action = [&] { wn->removeListener(fakeWindow(1), second, 2, 0); };
    wn->addListener(fakeWindow(1), first, 2, 0);
    wn->addListener(fakeWindow(1), second, 2, 0);
    wn->notify(fakeWindow(1), 2, 0, createEvent());
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log);
    EXPECT_EQ(1, deaths);
    log.clear();
    // Once the walk is over, the removal holds: only first is called.
    wn->notify(fakeWindow(1), 2, 0, createEvent());
    EXPECT_EQ((std::vector<std::string>{"first"}), log);
}

TEST_F(WindowNotifierTest, SelfRemovalAndWindowRemovalInsideTheWalk) {
    int deaths = 0;
    Recorder* self = new Recorder(&log, "self", &deaths);
    self->action = [&] {
        wn->removeListener(fakeWindow(1), self, 2, 0);
        wn->removeWindow(fakeWindow(1)); // unpins a second time: must not double free
    };
    // self is held only by its registration, and inside the walk it is unpinned twice, once by
    // removeListener and once by removeWindow; deaths must still be exactly 1.
    wn->addListener(fakeWindow(1), self, 2, 0);
    wn->notify(fakeWindow(1), 2, 0, createEvent());
    EXPECT_EQ(1, deaths);
    wn->notify(fakeWindow(1), 2, 0, createEvent());
    EXPECT_EQ(1u, log.size());
}

TEST_F(WindowNotifierTest, AddedDuringWalkWaitsForTheNextNotification) {
    Recorder* first = new Recorder(&log, "first");
    Reference<EventListener> late(new Recorder(&log, "late"));
    Reference<EventListener> holdFirst(first);
    bool added = false;
    // The flag keeps the second walk from adding late again, which would register it twice.
    first->action = [&] {
        if (!added)
            wn->addListener(fakeWindow(1), late, 0, 0);
        added = true;
    };
    wn->addListener(fakeWindow(1), first, 0, 0);
    wn->notify(fakeWindow(1), 1, 1, createEvent());
    EXPECT_EQ((std::vector<std::string>{"first"}), log);
    wn->notify(fakeWindow(1), 1, 1, createEvent());
    EXPECT_EQ((std::vector<std::string>{"first", "first", "late"}), log);
}

TEST_F(WindowNotifierTest, RemoveListenerUnpinsEveryTwinRegistration) {
    Reference<EventListener> a(new Recorder(&log, "a"));
    wn->addListener(fakeWindow(1), a, 0x111, 0);
    wn->addListener(fakeWindow(1), a, 0x111, 0);
    wn->addListener(fakeWindow(1), a, 0x111, 3);
    wn->removeListener(fakeWindow(1), a, 0x111, 0);
    wn->notify(fakeWindow(1), 0x111, 3, createEvent());
    EXPECT_EQ((std::vector<std::string>{"a"}), log);
    // Both twins of (0x111, 0) went in one call; 2 counts the test's own reference and the
    // registration for value 3 that stays.
    EXPECT_EQ(2, a->refCount());
}

TEST(Enumeration, NameListSkipsEmptyNamesButStillNamesThem) {
    // The null pointer ends the list; the empty name at index 1 is left out of the values but can
    // still be looked up.
    static char const* names[] = {"a", "", "c", nullptr};
    Reference<IEnum> e(createEnum(names));
    vector<unsigned int> values;
    e->getValues(values);
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(0u, values[0]);
    EXPECT_EQ(2u, values[1]);
    string name("x");
    EXPECT_TRUE(e->getName(1, &name));
    EXPECT_TRUE(name.empty());
    // 3 is past the last name, so it has no name.
    EXPECT_FALSE(e->getName(3, &name));
    // With a null output the call only answers whether the value has a name.
    EXPECT_TRUE(e->getName(2, nullptr));
    EXPECT_EQ(e.get(), e->castEnum(200));
    EXPECT_EQ(nullptr, e->castEnum(201));
    EXPECT_EQ(nullptr, e->getChangeSource());
}

TEST(Enumeration, MapKeepsTableOrderAndFirstNameWins) {
    // The {0, nullptr} entry ends the table. Value 9 appears twice but is listed once, where it
    // first appears, and keeps its first name y.
    static MapEntry const entries[] = {{9, "y"}, {5, "x"}, {9, "z"}, {0, nullptr}};
    Reference<IEnum> e(createEnum(entries));
    vector<unsigned int> values;
    e->getValues(values);
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(9u, values[0]);
    EXPECT_EQ(5u, values[1]);
    string name;
    EXPECT_TRUE(e->getName(9, &name));
    EXPECT_EQ(string("y"), name);
    // 0 is only the terminator's value, so it is not a member of the enumeration.
    EXPECT_FALSE(e->getName(0, &name));

    // The event hands back its type, value and flag as given, the all-ones value included.
    Reference<IEnumEvent> ev(createEnumEvent(IEnumEvent::AllChanged, 0xFFFFFFFF, true));
    EXPECT_EQ(IEnumEvent::AllChanged, ev->getType());
    EXPECT_EQ(0xFFFFFFFFu, ev->getValue());
    EXPECT_TRUE(ev->getFlag());
}

} // namespace
