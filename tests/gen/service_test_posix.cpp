// Services over the native stand-ins of the field factory: launcher entries
// at init and start, the three window layouts (over fake containers), the
// object provider "srvc" and the project's descriptor set read as services.
// Services live for the whole process, so every test names its own services
// apart from the others'.
#include "gen/container_doit.h"
#include "gen/ctype.h"
#include "gen/descriptorfile.h"
#include "gen/field_factory.h"
#include "gen/service.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "objwin/object_window.h"
#include "objwin/table_window.h"
#include "parse_helpers.h"
#include "uik/provider.h"
#include "uik/sprite_icons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string str(string const& s) {
    return std::string(s.c_str());
}

// A container whose window and answers the test chooses; it writes its
// lifecycle calls into a shared log.
class FakeContainer : public CType {
public:
    enum Window { NONE, FORM, OTHER };
    FakeContainer(char const* title, Window window, std::string* log, bool table = false)
        : m_window(window), m_table(table), m_log(log) {
        if (title)
            this->title(title);
    }
    bool isTable() override {
        return m_table && getTitle() && (!getPredicate() || getPredicate()->test(nullptr));
    }
    IBase* createWindow(bool embedded) override {
        note(embedded ? "page:" : "window:");
        if (m_window == FORM)
            return fieldObjectWindow(nullptr, 0, false, embedded);
        if (m_window == OTHER)
            return static_cast<IBase*>(fieldTableWindow("other", false));
        return nullptr;
    }
    void addTo(IBase* window) override {
        note("addTo:");
        addedTo = window;
    }
    void init() override { note("init:"); }
    void start() override { note("start:"); }
    void release() override { note("release:"); }
    IObject* getObject() override { return model; }

    IBase* addedTo = nullptr;
    IObject* model = nullptr;

private:
    void note(char const* what) {
        if (m_log)
            *m_log += std::string(what) + (getTitle() ? getTitle() : "-") + " ";
    }
    Window m_window;
    bool m_table;
    std::string* m_log;
};

FakeContainer* fake(char const* title, FakeContainer::Window window, std::string* log = nullptr,
                    bool table = false) {
    return new FakeContainer(title, window, log, table);
}

FakeContainer* hidden(FakeContainer* container) {
    container->hidden(true);
    return container;
}

FakeContainer* gated(FakeContainer* container, bool passes) {
    container->predicate(new Fact(passes));
    return container;
}

// The launcher calls since the last clear, one line each.
std::string launcherText() {
    std::string text;
    for (LauncherCall const& call : standInLauncherCalls())
        text += str(call.kind) + "|" + str(call.group) + "|" + str(call.title) + "|" +
                std::to_string(call.prio) + ";";
    return text;
}

// Keeps what it is given.
class Catch : public IObjectConsumer {
public:
    void consume(IBase* object) override {
        ++calls;
        got = object;
    }
    int calls = 0;
    IBase* got = nullptr;
};

IBase* lookUp(string const& key) {
    Reference<Catch> consumer(new Catch);
    lookupObject(SERVICE_PROVIDER_NAME, key, 0, consumer.get());
    EXPECT_EQ(consumer->calls, 1) << key.c_str(); // answered at once, always
    return consumer->got;
}

// init adds the entries of services without a predicate, start those whose
// predicate passes; nonpublic and disabled services never get one.
TEST(ServiceLauncher, EntriesComeAtInitOrStartAsThePredicateSays) {
    enum Pred { NO_PRED, PASSES, FAILS };
    struct {
        char const* group;
        char const* name;
        Pred pred;
        bool nonpublic;
        bool disabled;
        char const* atInit;
        char const* atStart;
    } const cases[] = {
        {nullptr, "lch-top", NO_PRED, false, false, "entry||lch-top|500;", ""},
        {"lch-grp", "lch-in", NO_PRED, false, false, "group entry|lch-grp|lch-in|500;", ""},
        {nullptr, "lch-pass", PASSES, false, false, "", "entry||lch-pass|500;"},
        {"lch-grp", "lch-gpass", PASSES, false, false, "", "group entry|lch-grp|lch-gpass|500;"},
        {nullptr, "lch-fail", FAILS, false, false, "", ""},
        {nullptr, "lch-hidden", NO_PRED, true, false, "", ""},
        {nullptr, "lch-hidpass", PASSES, true, false, "", ""},
        {nullptr, "lch-off", NO_PRED, false, true, "", ""},
        {nullptr, "lch-offpass", PASSES, false, true, "", ""},
        {nullptr, nullptr, NO_PRED, false, false, "", ""}, // nameless, ungrouped: none
    };
    for (auto const& c : cases) {
        CService service(c.group, c.name, "Launcher Case", 500);
        if (c.pred != NO_PRED)
            service.on(new Fact(c.pred == PASSES));
        if (c.nonpublic)
            service.nonpublic();
        if (c.disabled)
            service.service()->disable();
        clearStandInLauncherCalls();
        service.service()->init();
        EXPECT_EQ(launcherText(), c.atInit) << (c.name ? c.name : "(null)");
        clearStandInLauncherCalls();
        service.service()->start();
        EXPECT_EQ(launcherText(), c.atStart) << (c.name ? c.name : "(null)");
        for (LauncherCall const& call : standInLauncherCalls())
            EXPECT_EQ(call.producer, service.service()); // a click asks the service
    }
}

TEST(ServiceLauncher, IconsAndPrioReachTheLauncher) {
    Parsed top("{name:'icn-top', title:'Top', icon:9, prio:40, groupIcon:3}");
    Parsed grouped("{name:'icn-in', group:'icn-grp', title:'In', icon:5, groupIcon:7}");
    Parsed plain("{name:'icn-plain', title:'Plain'}");
    CService a(top.node), b(grouped.node), c(plain.node);
    freeSpriteIcons();
    clearStandInLauncherCalls();
    a.service()->init();
    b.service()->init();
    c.service()->init();
    EXPECT_EQ(launcherText(), "entry||icn-top|40;group entry|icn-grp|icn-in|500;"
                              "group icon|icn-grp||0;entry||icn-plain|500;");
    // A top entry takes its own icon, a group its group icon; an entry in a
    // group has none, and 0 asks for none.
    vector<int> const& asked = spriteIconsAsked();
    EXPECT_EQ(std::vector<int>(asked.begin(), asked.end()), (std::vector<int>{9, 7}));
}

TEST(ServiceLauncher, ContainersInitStartAndResetInTheirOrders) {
    std::string log;
    CService service("lcy-svc", "Lifecycle", 1);
    service.add(*fake("A", FakeContainer::NONE, &log)).add(*fake("B", FakeContainer::NONE, &log));
    service.service()->init();
    service.service()->start();
    service.service()->reset();
    EXPECT_EQ(log, "init:A init:B start:A start:B release:B release:A ");

    std::string gatedLog;
    CService failing("lcy-svc", "Lifecycle Gated", 1);
    failing.on(new Fact(false)).add(*fake("C", FakeContainer::NONE, &gatedLog));
    failing.service()->init();
    failing.service()->start(); // a failing predicate starts no container
    EXPECT_EQ(gatedLog, "init:C ");
}

// The form layout: the first titled container's object window, with a button
// for each later container that is titled, shown and has a producer.
TEST(ServiceWindows, FormGetsButtonsForLaterShownContainers) {
    std::string log;
    CService service("frm-svc", "Form Window", 1);
    service.add(*fake(nullptr, FakeContainer::FORM, &log))
        .add(*hidden(fake("Lead", FakeContainer::FORM, &log))) // the lead's "hide" is not asked
        .add(*fake(nullptr, FakeContainer::FORM))
        .add(*hidden(fake("Hidden", FakeContainer::FORM)))
        .add(*gated(fake("Gated", FakeContainer::FORM), false))
        .add(*gated(fake("Status Info", FakeContainer::FORM), true))
        .add(*fake("Later", FakeContainer::NONE));
    DescriptorService* s = service.service();
    s->init();
    unsigned int before = standInWindowButtons().size();
    Reference<IBase> window(s->produce());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->cast(ObjectWindow::ID), nullptr);
    EXPECT_EQ(log, "init:- init:Lead window:Lead ");
    std::vector<std::string> buttons;
    for (unsigned int i = before; i < standInWindowButtons().size(); ++i) {
        WindowButton const& button = standInWindowButtons()[i];
        EXPECT_EQ(button.window, window.get());
        EXPECT_NE(button.listener, nullptr);
        buttons.push_back(str(button.text));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"Status Info", "Later"}));
    // Without init there are no producers, hence no buttons.
    CService early("frm-svc", "Form Early", 1);
    early.add(*fake("One", FakeContainer::FORM)).add(*fake("Two", FakeContainer::FORM));
    before = standInWindowButtons().size();
    Reference<IBase> bare(early.service()->produce());
    EXPECT_NE(bare, nullptr);
    EXPECT_EQ(standInWindowButtons().size(), before);
}

TEST(ServiceWindows, FormFallsThroughToTheNextWindowAndKeepsOtherWindowsBare) {
    std::string log;
    CService service("frm-svc", "Form Fallthrough", 1);
    service.add(*fake("None", FakeContainer::NONE, &log))
        .add(*fake("Other", FakeContainer::OTHER, &log))
        .add(*fake("Later", FakeContainer::FORM, &log));
    service.service()->init();
    unsigned int before = standInWindowButtons().size();
    Reference<IBase> window(service.service()->produce());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->cast(ObjectWindow::ID), nullptr); // not an object window: as it is
    EXPECT_EQ(log, "init:None init:Other init:Later window:None window:Other ");
    EXPECT_EQ(standInWindowButtons().size(), before);
}

TEST(ServiceWindows, TablesShareOneWindowWithATabEach) {
    struct {
        char const* name;
        bool leadTable;
        bool secondTable;
        char const* tabs;
        unsigned int tabbed;
    } const cases[] = {
        {"tbl-two", true, true, "One|Two|", 1},
        {"tbl-one", true, false, "", 0},
    };
    for (auto const& c : cases) {
        std::string log;
        FakeContainer* second = fake("Two", FakeContainer::FORM, &log, c.secondTable);
        FakeContainer* form = fake("Extra", FakeContainer::FORM, &log);
        FakeContainer* hid = hidden(fake("Three", FakeContainer::FORM, &log, c.secondTable));
        CService service("tbl-svc", c.name, "Tables Here", 1);
        service.add(*fake("One", FakeContainer::FORM, &log, c.leadTable))
            .add(*second)
            .add(*hid)
            .add(*form);
        Reference<IBase> window(service.service()->produce());
        StandIn const* made = standInOf(window.get());
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(str(made->kind), "fieldTableWindow:Tables Here");
        EXPECT_EQ(str(made->text), c.tabs) << c.name;
        EXPECT_EQ(made->offset, c.tabbed) << c.name;
        // Every container but the hidden one adds itself; none makes a window.
        EXPECT_EQ(log, "addTo:One addTo:Two addTo:Extra ") << c.name;
        EXPECT_EQ(form->addedTo, window.get());
    }
}

TEST(ServiceWindows, FirstTitledTableLeadsAfterUntitledContainers) {
    std::string log;
    CService service("tbl-svc", "Tables Late", 1);
    service.add(*fake(nullptr, FakeContainer::FORM, &log))
        .add(*fake("Late Table", FakeContainer::FORM, &log, true));
    Reference<IBase> window(service.service()->produce());
    StandIn const* made = standInOf(window.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(str(made->kind), "fieldTableWindow:Tables Late");
    EXPECT_EQ(made->offset, 0u);
    EXPECT_EQ(log, "addTo:- addTo:Late Table ");
}

TEST(ServiceWindows, SelectorPagesAreTheShownContainersThatMakeAWindow) {
    std::string log;
    IObject* model = reinterpret_cast<IObject*>(&log); // only passed on
    FakeContainer* last = fake("E", FakeContainer::FORM, &log);
    last->model = model;
    CService service("sel-svc", "Selector", 1);
    service.selector()
        .add(*fake("A", FakeContainer::FORM, &log))
        .add(*hidden(fake("B", FakeContainer::FORM, &log)))
        .add(*gated(fake("C", FakeContainer::FORM, &log), false))
        .add(*fake(nullptr, FakeContainer::FORM, &log))
        .add(*fake("D", FakeContainer::NONE, &log))
        .add(*last);
    Reference<IBase> window(service.service()->produce());
    StandIn const* made = standInOf(window.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(str(made->kind), "fieldSelectorWindow:Selector");
    EXPECT_EQ(str(made->caption), "A;E;");
    EXPECT_EQ(made->value, model);
    EXPECT_EQ(made->lines, 1u); // the first page shown once
    EXPECT_EQ(log, "page:A page:D page:E ");
}

TEST(ServiceWindows, DisabledOrFailingServicesBuildNone) {
    std::string log;
    CService off("win-svc", "Off", 1);
    off.add(*fake("A", FakeContainer::FORM, &log));
    off.service()->disable();
    CService failing("win-svc", "Failing", 1);
    failing.on(new Fact(false)).add(*fake("B", FakeContainer::FORM, &log));
    EXPECT_EQ(off.service()->produce(), nullptr);
    EXPECT_EQ(failing.service()->produce(), nullptr);
    EXPECT_EQ(off.service()->produce(nullptr), nullptr);
    EXPECT_EQ(log, "");
}

// "srvc" answers with the first service's producer of the key, at once;
// null when none answers.
TEST(ServiceProvider, ReopensWindowsByKey) {
    registerServiceProvider();
    registerServiceProvider(); // once only
    std::string log;
    CService first("prv-svc", "Provider Twin", 1);
    first.add(*fake("Lead", FakeContainer::FORM)).add(*fake("Status Info", FakeContainer::FORM));
    CService twin("prv-svc", "Provider Twin", 1);
    CService secret("prv-secret", "Provider Secret", 1);
    secret.nonpublic().add(*fake("Hidden Form", FakeContainer::FORM));
    CService gatedOff("prv-gated", "Provider Gated", 1);
    gatedOff.on(new Fact(false)).add(*fake("Gated Form", FakeContainer::FORM, &log));
    for (CService* s : {&first, &twin, &secret, &gatedOff})
        s->service()->init();

    EXPECT_EQ(lookUp("provider-t"), first.service());
    IBase* later = lookUp("provider-t/status-inf");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later, first.service()->findProducer("Status Info"));
    EXPECT_EQ(lookUp("provider-t/status-info"), nullptr);
    EXPECT_EQ(lookUp("Provider-t"), nullptr); // exact
    EXPECT_EQ(lookUp("no-such-key"), nullptr);

    // A nonpublic service has no entry but reopens; a failed predicate
    // answers the key and produces nothing.
    IWindowProducer* reopened =
        static_cast<IWindowProducer*>(static_cast<DescriptorService*>(lookUp("provider-s")));
    ASSERT_EQ(reopened, secret.service());
    Reference<IBase> window(reopened->produce());
    EXPECT_NE(window, nullptr);
    ASSERT_EQ(lookUp("provider-g"), gatedOff.service());
    EXPECT_EQ(gatedOff.service()->produce(), nullptr);
    EXPECT_EQ(log, "init:Gated Form "); // no window asked
}

// The project's descriptor set read as the session reads it, one service per
// element: every container node of a service lands in it, the table
// service opens one tabbed window, the selector one page per item, and the
// service gated on the device's architecture stays out of the launcher.
TEST(ServiceSet, FixtureSetBuildsItsServices) {
    unsigned int mark = serviceCount();
    struct Sink : IDescriptorElementSink {
        void element(JSNode* node) override {
            JSNode* list = node->child("c");
            CService service(node);
            EXPECT_EQ(service.service()->containerCount(), list ? list->childCount() : 0u)
                << service.service()->title();
        }
    } sink;
    std::string text =
        readFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/services.jg");
    LogCapture log;
    DescriptorFileReader reader(&sink);
    EXPECT_TRUE(reader.feed(text.data(), static_cast<unsigned int>(text.size())));
    EXPECT_TRUE(reader.finish());
    EXPECT_FALSE(log.contains("ASSERT in")) << log.text();
    // A refused predicate would hide its service without a word in the set.
    EXPECT_FALSE(log.contains("pred or mixes")) << log.text();
    EXPECT_GE(serviceCount(), mark + 11);

    clearStandInLauncherCalls();
    for (unsigned int i = mark; i < serviceCount(); ++i)
        serviceAt(i)->init();
    for (unsigned int i = mark; i < serviceCount(); ++i)
        serviceAt(i)->start();
    std::string entries = launcherText();
    EXPECT_NE(entries.find("entry||Tables|500;"), std::string::npos) << entries;
    EXPECT_NE(entries.find("group entry|Tools|Commands|500;"), std::string::npos) << entries;
    EXPECT_EQ(entries.find("Gated"), std::string::npos) << entries; // arch is not "tile"
    // Its value kinds fail with no value; its device fact lets it in.
    EXPECT_NE(entries.find("entry||Lists|500;"), std::string::npos) << entries;

    DescriptorService* tables = getService(nullptr, "Tables");
    ASSERT_NE(tables, nullptr);
    Reference<IBase> window(tables->produce());
    StandIn const* made = standInOf(window.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(str(made->kind), "fieldTableWindow:Tables");
    EXPECT_EQ(made->offset, 1u);
    EXPECT_EQ(str(made->text), "Entries|Drop Entries|Mark Entries|Entry Log|Table Entries|");

    // A terminal container without fields opens the console at once: no
    // window of its own, the opener called with its record.
    static int consoles = 0;
    setTerminalOpener([](kx::message const&) { ++consoles; });
    DescriptorService* terminal = getService(nullptr, "Terminal");
    ASSERT_NE(terminal, nullptr);
    Reference<IBase> none(terminal->produce());
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(1, consoles);
    setTerminalOpener(nullptr);

    for (unsigned int i = mark; i < serviceCount(); ++i)
        serviceAt(i)->reset();
    window = nullptr;
    dropServicesAfter(mark);
}

} // namespace
