// The global service list: getService by group and name, services read from
// descriptor nodes and their keys, container look-up by title and the
// producers of later containers. Services live for the whole process, so
// every test names its own services apart from the others'.
#include "gen/ctype.h"
#include "gen/service.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(string const& s) {
    return std::string(s.c_str());
}

TEST(ServiceList, GetServiceMatchesGroupAndNameExactly) {
    CService grouped("svc-grp", "svc-one", "Grouped One", 10);
    CService plain("svc-one", "Plain One", 20);
    CService later("svc-grp", "svc-one", "Later Twin", 30);
    CService unnamed("svc-grp", nullptr, "No Name", 40);

    struct {
        char const* group;
        char const* name;
        DescriptorService* expected;
    } const cases[] = {
        {"svc-grp", "svc-one", grouped.service()}, // the first in list order
        {nullptr, "svc-one", plain.service()},     // null group: ungrouped only
        {"svc-grp", "SVC-ONE", nullptr},           // case matters
        {"SVC-GRP", "svc-one", nullptr},
        {"other", "svc-one", nullptr},
        {"svc-grp", "svc-on", nullptr}, // no prefix match
        {"svc-grp", nullptr, nullptr},  // an unnamed service never matches
    };
    for (auto const& c : cases)
        EXPECT_EQ(getService(c.group, c.name), c.expected)
            << (c.group ? c.group : "(null)") << "/" << (c.name ? c.name : "(null)");
    EXPECT_EQ(grouped.service()->prio(), 10u);
    EXPECT_EQ(grouped.service()->cast(SERVICE_INTERFACE_ID), grouped.service());
}

TEST(ServiceList, DisableServiceStopsItsWindow) {
    CType* form = ctype();
    form->title("Form");
    CService service("svc-dis", "svc-disabled", "Disabled", 1);
    service.add(*form);
    disableService("svc-dis", "svc-disabled");
    disableService("svc-dis", "svc-missing"); // nothing to disable: no harm
    EXPECT_TRUE(service.service()->disabled());
    EXPECT_EQ(service.service()->produce(), nullptr);
}

TEST(ServiceList, ReadsServiceNodeAndItsKey) {
    Parsed parsed("{name:'svc-node', group:'svc-nodes', title:'Status Info Long', icon:7,"
                  " nonpublic:1, selector:0, c:[{title:'Untyped'}, 5]}");
    CService service(parsed.node);
    DescriptorService* s = service.service();
    EXPECT_EQ(getService("svc-nodes", "svc-node"), s);
    EXPECT_STREQ(s->title(), "Status Info Long");
    EXPECT_EQ(std::string(s->getKey().c_str()), "status-inf");
    EXPECT_EQ(s->prio(), 500u); // "prio" absent
    EXPECT_TRUE(s->nonpublic());
    EXPECT_FALSE(s->selector());
    // Container nodes without a "type" and non-objects give no container.
    EXPECT_EQ(s->containerCount(), 0u);

    Parsed notObject("[1,2]");
    CService empty(notObject.node);
    EXPECT_EQ(empty.service()->name(), nullptr);
    EXPECT_EQ(std::string(empty.service()->getKey().c_str()), "");
}

TEST(ServiceList, FindsContainersAndTheirProducers) {
    CType* first = ctype();
    first->title("Lead");
    CType* untitled = ctype();
    CType* later = ctype();
    later->title("Status Info");
    CService service("svc-find", "Main Things", 5);
    service.add(*first).add(*untitled).add(*later);
    DescriptorService* s = service.service();

    EXPECT_EQ(s->findContainer("Lead"), first);
    EXPECT_EQ(s->findContainer("Status Info"), later);
    EXPECT_EQ(s->findContainer("status info"), nullptr);

    // The service stands for a null title and for its first container.
    EXPECT_EQ(s->findProducer(nullptr), s);
    EXPECT_EQ(s->findProducer("Lead"), s);
    EXPECT_EQ(s->findProducer("Status Info"), nullptr); // producers come with init
    s->init();
    IWindowProducer* producer = s->findProducer("Status Info");
    ASSERT_NE(producer, nullptr);
    EXPECT_EQ(std::string(producer->getSubtype().c_str()), "main-thing/status-inf");
    EXPECT_EQ(std::string(producer->getType().c_str()), "srvc");
    EXPECT_EQ(s->getProducer(producer->getSubtype()), producer);
    EXPECT_EQ(s->getProducer(s->getKey()), s);
    EXPECT_EQ(s->getProducer("main-thing/"), nullptr);
    EXPECT_EQ(s->findProducer("Missing"), nullptr);
}

TEST(ServiceList, KeysAreTenCharactersWithBlanksAsDashes) {
    struct {
        char const* title;
        char const* key;
    } const cases[] = {
        {"Status Info Long", "status-inf"},
        {"Short", "short"},
        {"Ten Chars!", "ten-chars!"},
        {"A\tB C", "a-b-c"},
        {"", ""},
        {nullptr, ""},
    };
    for (auto const& c : cases) {
        CService service("key-svc", c.title, 1);
        EXPECT_EQ(str(service.service()->getKey()), c.key) << (c.title ? c.title : "(null)");
    }
}

// A refused container leaves the service at once, before a later one could
// inherit from it.
TEST(ServiceList, RefusedContainersAreLeftOutBeforeLaterOnesNameThem) {
    Parsed parsed(
        "{name:'rfs-svc', title:'Refusing', prio:7, group:'rfs-grp', c:["
        " {type:'map', title:'Generic', path:[0x77,1], generic:'rfs-generic',"
        "  typeon:'Missing', c:[{type:'number', name:'Value', id:'u1'}]},"
        " {type:'map', title:'Child', inherit:'rfs-generic', typevalue:1,"
        "  c:[{type:'number', name:'Other', id:'u2'}]},"
        " {type:'map', title:'Kept', path:[0x77,2], c:[{type:'number', name:'N', id:'u1'}]}"
        "]}");
    CService service(parsed.node);
    DescriptorService* s = service.service();
    EXPECT_EQ(s->prio(), 7u);
    EXPECT_STREQ(s->group(), "rfs-grp");
    EXPECT_EQ(s->findContainer("Generic"), nullptr);
    ASSERT_NE(s->findContainer("Kept"), nullptr);
    EXPECT_TRUE(s->findContainer("Kept")->realized());
    s->init();
    s->start();
    s->reset();
}

// A refused query takes the maps that inherit from its results along: its
// results leave the generic names with it.
TEST(ServiceList, ARefusedQueryTakesTheMapsOfItsResultsAlong) {
    Parsed parsed(
        "{name:'rfs-query-svc', title:'Refusing Query', c:["
        " {type:'query', title:'Scan', path:[0x77,3], generic:'rfs-scan', typeon:'Missing',"
        "  c:[{type:'number', name:'Kind', id:'u1'}]},"
        " {type:'map', title:'Open', inherit:'rfs-scan', typevalue:1,"
        "  c:[{type:'number', name:'Port', id:'u2'}]},"
        " {type:'item', title:'Kept', path:[0x77,4], c:[{type:'number', name:'N', id:'u1'}]}]}");
    LogCapture log;
    CService service(parsed.node);
    DescriptorService* s = service.service();
    EXPECT_TRUE(log.contains("ASSERT in "));
    EXPECT_EQ(s->findContainer("Scan"), nullptr);
    EXPECT_EQ(s->findContainer("Open"), nullptr);
    EXPECT_NE(s->findContainer("Kept"), nullptr);
    EXPECT_EQ(s->containerCount(), 1u);
}

} // namespace
