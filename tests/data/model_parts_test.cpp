// The parts models are built from: object defaults and subtypes, service
// names, the function object factory, the command table and its policies,
// and the registries of shared models.
#include "map_test_util.h"

#include "data/command_table.h"
#include "data/function_factory.h"

#include <gtest/gtest.h>

using namespace maptest;

namespace {

TEST(Objects, DefaultsOfANewObject) {
    Reference<Item> o(new Item);
    EXPECT_FALSE(o->hasID());
    // A new object has no id and the parent 0xFFFFFFFFu; setting the id 0xFFFFFFFFu below takes
    // its id away again.
    EXPECT_EQ(0xFFFFFFFFu, o->getParentID());
    EXPECT_TRUE(o->canClone());
    EXPECT_TRUE(o->canRemove());
    EXPECT_TRUE(o->getAlias().empty());
    // Of the ids tried, cast answers the object itself only for 110.
    EXPECT_EQ(o.get(), o->cast(110));
    for (unsigned int id : {1u, 205u, 1013u})
        EXPECT_EQ(nullptr, o->cast(id)) << id;
    o->setID(4);
    EXPECT_TRUE(o->hasID());
    o->setID(0xFFFFFFFFu);
    EXPECT_FALSE(o->hasID());

    // A type with no packer that refuses cloning.
    struct Plain : IObject {
        IPacker* getPacker() override { return nullptr; }
        bool canClone() override { return false; }
    };
    Reference<Plain> plain(new Plain);
    EXPECT_EQ(string("unknown"), plain->getName());
    EXPECT_FALSE(plain->canRemove()) << "follows canClone";
    EXPECT_TRUE(plain->getSubtype().empty());
}

TEST(Objects, SubtypeIsTheFourBytesOfKeyFive) {
    // Its packer maps the four bytes of kind, at their offset from the IObject base, to key 0x20
    // under packer key 5.
    struct Typed : IObject {
        unsigned char kind[4] = {0x41, 0x42, 0x43, 0x44};
        IPacker* getPacker() override {
            static Reference<IPacker> packer;
            if (!packer) {
                Typed probe;
                member m;
                init(m,
                     (unsigned int)(reinterpret_cast<char*>(probe.kind) -
                                    reinterpret_cast<char*>(static_cast<IObject*>(&probe))),
                     mbr_type_generic(4));
                packer = createPacker();
                packer->add(5, createU32Element(m, kx::u32_id(0x20)));
                destroy(m);
            }
            return packer;
        }
    };
    Reference<Typed> typed(new Typed);
    // The subtype is those four bytes as text; Item's packer has no element 5, so its subtype is
    // empty.
    EXPECT_EQ(string("ABCD"), typed->getSubtype());
    Reference<Item> untyped(new Item);
    EXPECT_TRUE(untyped->getSubtype().empty());
}

TEST(Services, ProducerOnlyForTheExactName) {
    struct Named : IService {
        string getName() override { return "Interfaces"; }
    };
    Reference<Named> s(new Named);
    // getProducer matches the name exactly: a prefix, a suffix, a change of case and the empty
    // string all fail.
    EXPECT_EQ(s.get(), s->getProducer("Interfaces"));
    for (char const* other : {"Interface", "Interfaces2", "interfaces", ""})
        EXPECT_EQ(nullptr, s->getProducer(other)) << other;
    // castService answers the service for 110 and null for 111.
    EXPECT_EQ(s.get(), castService(s, 110));
    EXPECT_EQ(nullptr, castService(s, 111));
}

// Objects made and objects alive, so the test can see a prototype being made and freed.
int g_made = 0;
int g_alive = 0;

struct Counted : Item {
    Counted() { ++g_made, ++g_alive; }
    ~Counted() override { --g_alive; }
};

// Sets the id 42 on each object made, to show whether the factory keeps or clears it.
void* makeCounted(kx::message const&) {
    IObject* o = new Counted;
    o->setID(42);
    return o;
}

TEST(FunctionFactory, MakesObjectsAndAnswersThePackerFromAPrototype) {
    Reference<IObjectFactory> plain(createFunctionObjectFactory(makeCounted, NO_SELECTOR_KEY));
    Reference<IObject> made(plain->create(kx::message()));
    EXPECT_EQ(42u, made->getID()) << "returned as the maker left it";
    // With selector key 0x30 and a record carrying 7 there, the object comes back with no id,
    // unlike with NO_SELECTOR_KEY.
    Reference<IObjectFactory> selected(createFunctionObjectFactory(makeCounted, 0x30));
    kx::message r;
    r.setU32(kx::u32_id(0x30), 7);
    Reference<IObject> chosen(selected->create(r));
    EXPECT_FALSE(chosen->hasID()) << "the model gives it its id";

    // getPacker makes exactly one prototype and frees it before returning: g_made goes from 0 to
    // 1, and g_alive ends where it began.
    g_made = 0;
    int alive = g_alive;
    EXPECT_EQ(made->getPacker(), plain->getPacker());
    EXPECT_EQ(1, g_made);
    EXPECT_EQ(alive, g_alive) << "the prototype is gone again";

    // A factory with no maker answers no subtype and no packer, and getSubtypes empties the list
    // it is given, dropping the "old" entry put there first.
    Reference<IObjectFactory> empty(createFunctionObjectFactory(nullptr, 0x30));
    EXPECT_EQ(nullptr, empty->createSubtype(3));
    EXPECT_EQ(nullptr, empty->getPacker());
    vector<pair<string, unsigned int>> subtypes;
    subtypes.push_back(pair<string, unsigned int>("old", 1));
    empty->getSubtypes(subtypes);
    EXPECT_TRUE(subtypes.empty());
}

// Builds a policies reply: one record per pair, with the command in STD_ID and its verdict under
// bool key 2.
kx::message policyReply(std::vector<std::pair<unsigned int, bool>> const& records) {
    kx::message reply;
    vector<vector<unsigned char>>& list = reply.editMessageArray(kx::STD_OBJS);
    for (auto const& p : records) {
        kx::message r;
        r.setU32(kx::STD_ID, p.first);
        r.setBool(kx::bool_id(2), p.second);
        vector<unsigned char> b;
        r.flatten(b);
        list.push_back(b);
    }
    return reply;
}

// Hands the reply to the table as a message event, the way a policy answer arrives.
void deliver(CommandTable& table, kx::message const& reply) {
    Reference<IBase> event(createMessageEvent(reply));
    table.onPolicies(event);
}

TEST(CommandTables, VerdictsGoToTheFirstEnabledEntryOfTheCommand) {
    // Two entries for CMD_START and one with 0xFFFFFFFFu, which set leaves disabled.
    CommandTable3 table;
    table.entry(0).set(kx::CMD_START, true);
    table.entry(1).set(kx::CMD_START, true);
    table.entry(2).set(0xFFFFFFFFu, true);
    EXPECT_FALSE(table.entry(2).enabled) << "no command, never enabled";
    Reference<linktest::Recorder> ready(new linktest::Recorder);
    bool readyWhileTold = true;
    // Records whether the table already counts as received while its listeners are told; the test
    // expects that it does not.
    ready->action = [&](IBase*) { readyWhileTold = table.isReceived(); };
    table.addListener(ready);
    // The reply gives CMD_START true and then false, plus CMD_CANCEL, which no entry has. Entry 0
    // takes the last record's false, and entry 1 is expected to stay unallowed.
    deliver(table,
            policyReply({{kx::CMD_START, true}, {kx::CMD_START, false}, {kx::CMD_CANCEL, true}}));
    EXPECT_FALSE(table.entry(0).allowed) << "the last record wins";
    EXPECT_FALSE(table.entry(1).allowed) << "only the first entry of a command";
    EXPECT_EQ(1u, ready->events.size());
    EXPECT_FALSE(readyWhileTold);
    EXPECT_TRUE(table.isReceived());

    // With the listener gone, and an unknown listener removed without effect, a second reply still
    // updates entry 0 but tells no one.
    table.removeListener(ready);
    Reference<linktest::Recorder> never(new linktest::Recorder);
    table.removeListener(never);
    deliver(table, policyReply({{kx::CMD_START, true}}));
    EXPECT_EQ(1u, ready->events.size());
    EXPECT_TRUE(table.entry(0).allowed);

    CommandTable1 disabled;
    disabled.entry(0).set(kx::CMD_SET, false);
    // setAllowed answers true for the command, yet the disabled entry keeps allowed false.
    EXPECT_TRUE(disabled.setAllowed(kx::CMD_SET, true));
    EXPECT_FALSE(disabled.entry(0).allowed) << "a disabled entry loses the verdict";
}

TEST(CommandTables, AnErrorMarksReceivedAndTellsTheFailure) {
    CommandTable7 table;
    // allowed is set by hand so that the test can see an error leave it alone.
    table.entry(0).set(kx::CMD_GETALL, true);
    table.entry(0).allowed = true;
    Reference<linktest::Recorder> ready(new linktest::Recorder);
    table.addListener(ready);
    kx::message error;
    // The error reply: SYS_STATUS 2, with ERROR_NOTALLOWED as its errno.
    error.setU32(kx::SYS_STATUS, 2);
    error.setU32(kx::SYS_ERRNO, kx::ERROR_NOTALLOWED);
    deliver(table, error);
    EXPECT_TRUE(table.isReceived());
    EXPECT_TRUE(table.hasFailed());
    EXPECT_EQ(kx::ERROR_NOTALLOWED, table.errorCode());
    EXPECT_TRUE(table.entry(0).allowed) << "verdicts stay";
    EXPECT_EQ(1u, ready->events.size()) << "told, so that no model waits for ever";
}

TEST(Registries, FindByWholePath) {
    MapRegistry registry;
    int a = 0, b = 0, c = 0;
    // A path matches only a path with the same length and hops, so P1, a prefix of P14, finds
    // nothing, and neither does P90.
    unsigned int const P14[] = {1, 4, 0xFFFFFFFFu};
    unsigned int const P147[] = {1, 4, 7, 0xFFFFFFFFu};
    unsigned int const P1[] = {1, 0xFFFFFFFFu};
    unsigned int const P14copy[] = {1, 4, 0xFFFFFFFFu};
    unsigned int const P90[] = {90, 0xFFFFFFFFu};
    registry.add(&a, P14);
    registry.add(&b, P147);
    EXPECT_EQ(&a, registry.find(P14copy));
    EXPECT_EQ(&b, registry.find(P147));
    EXPECT_EQ(nullptr, registry.find(P1));
    EXPECT_EQ(nullptr, registry.find(P90));
    // A second model under an equal path: find keeps answering the one added first, and indexOf
    // places c at 2.
    registry.add(&c, P14copy);
    EXPECT_EQ(&a, registry.find(P14)) << "the older one first";
    EXPECT_EQ(2u, registry.indexOf(P14, &c));
    // Removing b under a path it was not added with leaves it registered.
    registry.remove(&b, P1);
    // Once a goes, the later model c under the same path is found.
    registry.remove(&a, P14);
    EXPECT_EQ(&c, registry.find(P14));
    EXPECT_EQ(&b, registry.find(P147));
}

// A descriptor's path may start with any number: far first hops cost no
// table of their size, and still find only their own model.
TEST(Registries, FarFirstHopsShareABucketAndStayApart) {
    MapRegistry registry;
    int far1 = 0, far2 = 0;
    unsigned int const Far1[] = {0x66666640u, 1, 0xFFFFFFFFu};
    unsigned int const Far2[] = {0xFFFFFFFEu, 1, 0xFFFFFFFFu};
    unsigned int const Near[] = {4096, 1, 0xFFFFFFFFu};
    // Both far paths are added and found apart; Near, whose first hop 4096 neither of them has,
    // finds nothing.
    registry.add(&far1, Far1);
    registry.add(&far2, Far2);
    EXPECT_EQ(&far1, registry.find(Far1));
    EXPECT_EQ(&far2, registry.find(Far2));
    EXPECT_EQ(nullptr, registry.find(Near));
    // Removing one far path leaves the other one found.
    registry.remove(&far1, Far1);
    EXPECT_EQ(nullptr, registry.find(Far1));
    EXPECT_EQ(&far2, registry.find(Far2));
}

} // namespace
