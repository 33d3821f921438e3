// The window manager over fake windows: cascading, placement memory, raising
// instead of duplicating, and the session cycle (save, close-all, stop,
// reopen in order and place whatever the order and moment of the lookups'
// answers, the 6000 ms wait) with bad records.
#include "widgets/window_manager_fakes.h"

#include "log_capture.h"
#include "uik/settings_message.h"
#include "uik/timer.h"
#include "uik/timer_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

string words(std::vector<unsigned int> const& values) {
    string out;
    for (unsigned int v : values) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    return out;
}

void advanceClock(unsigned int ms) {
    static_cast<ManualTimerClock*>(getTimerManager()->getClock())->advance(ms);
}

TEST(CascadeBounds, StepsPastOccupiedCornersAndWraps) {
    Rect const area(0, 0, 300, 200);
    struct Case {
        char const* name;
        Rect start;
        std::vector<Point> corners;
        unsigned int maxSteps;
        Rect expected;
    } const cases[] = {
        {"free corner stays", Rect(10, 10, 110, 60), {{0, 0}}, 3, Rect(10, 10, 110, 60)},
        {"one step", Rect(10, 10, 110, 60), {{10, 10}}, 3, Rect(30, 30, 130, 80)},
        {"two steps", Rect(10, 10, 110, 60), {{10, 10}, {30, 30}}, 3, Rect(50, 50, 150, 100)},
        {"right edge wraps to left 0",
         Rect(190, 10, 290, 60),
         {{190, 10}},
         3,
         Rect(0, 30, 100, 80)},
        {"bottom edge wraps to top 0",
         Rect(10, 140, 110, 190),
         {{10, 140}},
         3,
         Rect(30, 0, 130, 50)},
        {"both edges wrap", Rect(190, 140, 290, 190), {{190, 140}}, 3, Rect(0, 0, 100, 50)},
        {"bounded by the step limit",
         Rect(0, 0, 100, 50),
         {{0, 0}, {20, 20}, {40, 40}},
         2,
         Rect(40, 40, 140, 90)},
    };
    for (Case const& c : cases) {
        vector<Point> corners;
        for (Point const& p : c.corners)
            corners.push_back(p);
        EXPECT_EQ(c.expected, cascadeBounds(c.start, corners, area, 20, c.maxSteps)) << c.name;
    }
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        releaseSettingsManager();
        setToolWindowSystem(&system);
        registerProvider("wmtest", provider);
    }
    void TearDown() override {
        // Stopped first: closing what a test left open then files no kind
        // records for the next test.
        stopWindowManager();
        std::vector<FakeToolWindow*> left(system.stack);
        for (FakeToolWindow* window : left)
            system.destroy(reinterpret_cast<IWindow*>(window));
        advanceClock(ReopenWaitMs);
        unregisterProvider("wmtest", provider);
        setToolWindowSystem(nullptr);
        releaseSettingsManager();
    }
    // A new login: the manager starts over with a fresh host.
    void login(IMessage* session) {
        stopWindowManager();
        host = new FakeHost;
        initWindowManager(host, session);
    }
    FakeToolWindow* open(FakeProducer* producer, void* argument = nullptr) {
        EXPECT_TRUE(openWindow(producer, argument));
        return producer->last;
    }

    FakeWindowSystem system;
    Reference<FakeProvider> provider{new FakeProvider};
    Reference<FakeHost> host;
    Reference<IMessage> session{createMessage()};
};

TEST_F(WindowManagerTest, NewWindowsAreCentredThenCascadedByType) {
    login(session);
    Reference<FakeProducer> a(new FakeProducer("wmtest", "cascade-a"));
    Reference<FakeProducer> b(new FakeProducer("wmtest", "cascade-b"));
    Reference<FakeProducer> other(new FakeProducer("wmother", "cascade-c"));
    FakeToolWindow* first = open(a);
    EXPECT_EQ(Rect(300, 250, 500, 350), first->bounds);
    EXPECT_EQ(Rect(320, 270, 520, 370), open(b)->bounds);
    EXPECT_EQ(Rect(300, 250, 500, 350), open(other)->bounds) << "another type is not cascaded";
    EXPECT_TRUE(first->visible);
    EXPECT_EQ(3, host->activations);
}

TEST_F(WindowManagerTest, AnOpenProducerAndArgumentAreRaisedNotDuplicated) {
    login(session);
    Reference<FakeProducer> p(new FakeProducer("wmtest", "raise"));
    int token1 = 0, token2 = 0;
    FakeToolWindow* w = open(p, &token1);
    w->bounds = Rect(700, 500, 900, 600); // partly outside the work area
    EXPECT_TRUE(openWindow(p, &token1));
    EXPECT_EQ(1, p->produced);
    EXPECT_EQ(Rect(600, 500, 800, 600), w->bounds) << "fitted back into the work area";
    EXPECT_TRUE(openedWindow(p, &token1));
    EXPECT_FALSE(openedWindow(p, &token2));
    open(p, &token2);
    EXPECT_EQ(2, p->produced);

    p->makesWindows = false;
    EXPECT_FALSE(openWindow(p, nullptr)) << "no object opens nothing";
    EXPECT_EQ(2u, getWindowManager()->trackedCount());
}

TEST_F(WindowManagerTest, AClosedKindsPlacementIsReusedAndSurvivesTheSession) {
    login(session);
    Reference<FakeProducer> p(new FakeProducer("wmtest", "placed"));
    FakeToolWindow* w = open(p);
    w->bounds = Rect(40, 50, 240, 150);
    w->maximized = true;
    system.destroy(reinterpret_cast<IWindow*>(w));
    EXPECT_EQ(0u, getWindowManager()->trackedCount());

    FakeToolWindow* again = open(p);
    EXPECT_EQ(Rect(40, 50, 240, 150), again->bounds);
    EXPECT_TRUE(again->maximized);

    // The kind table travels in "wm-id"; another record of the same kind
    // rewrites the same record.
    saveOpenWindows(session);
    ASSERT_TRUE(session->get("wm-id"));
    EXPECT_EQ(4u, session->get("wm-id")->size());
    IMessage* placement =
        getSettings(*reinterpret_cast<unsigned int const*>(session->get("wm-id")->data()), nullptr,
                    PlacementRecordFlags);
    ASSERT_TRUE(placement);
    EXPECT_EQ("wmtest", *placement->get("type"));
    EXPECT_EQ("placed", *placement->get("subtype"));
}

// Three windows, the middle one maximised, saved and reopened after a new
// login: the bottom one opens first so the topmost ends on top, each in its
// place; the reopen lookups carry type, subtype and the type id.
TEST_F(WindowManagerTest, ASavedSessionReopensInOrderAndPlace) {
    login(session);
    Reference<FakeProducer> p1(new FakeProducer("wmtest", "one", 11));
    Reference<FakeProducer> p2(new FakeProducer("wmtest", "two", 12));
    Reference<FakeProducer> p3(new FakeProducer("wmtest", "three", 13));
    open(p1)->bounds = Rect(10, 10, 110, 60);
    FakeToolWindow* middle = open(p2);
    middle->bounds = Rect(20, 30, 220, 130);
    middle->maximized = true;
    open(p3)->bounds = Rect(300, 200, 400, 260);
    saveOpenWindows(session);
    ASSERT_EQ(12u, session->get("open")->size());

    closeAllWindows();
    EXPECT_TRUE(system.stack.empty());
    provider->producers = {p1, p2, p3};
    system.shown.clear();
    LogCapture log;
    login(session);
    EXPECT_EQ((std::vector<std::string>{"three", "two", "one"}), provider->asked);
    EXPECT_EQ((std::vector<unsigned int>{13, 12, 11}), provider->flagsSeen);
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), system.shown);
    ASSERT_EQ(3u, system.stack.size());
    EXPECT_EQ("three", system.stack[0]->label);
    EXPECT_EQ(Rect(300, 200, 400, 260), system.stack[0]->bounds);
    EXPECT_TRUE(system.stack[1]->maximized);
    EXPECT_EQ(Rect(20, 30, 220, 130), system.stack[1]->bounds);
    EXPECT_EQ(1, host->lookupsDoneCalls);
    EXPECT_EQ((std::vector<bool>{false, true}),
              std::vector<bool>(system.workspaceToggles.end() - 2, system.workspaceToggles.end()));
    EXPECT_TRUE(log.contains("openPendingWindows done"));
}

// Answers that come later, in every order: the windows open only after the
// last, and always bottom first.
TEST_F(WindowManagerTest, LateAnswersInAnyOrderOpenOnceAfterTheLast) {
    Reference<FakeProducer> p[3] = {new FakeProducer("wmtest", "a"),
                                    new FakeProducer("wmtest", "b"),
                                    new FakeProducer("wmtest", "c")};
    provider->producers = {p[0], p[1], p[2]};
    int order[3] = {0, 1, 2};
    do {
        provider->answerNow = true;
        session->erase("open");
        login(session);
        for (auto& producer : p)
            open(producer);
        saveOpenWindows(session);
        closeAllWindows();
        provider->answerNow = false;
        provider->held.clear();
        provider->heldAnswers.clear();
        system.shown.clear();
        login(session);
        ASSERT_EQ(3u, provider->held.size());
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(system.shown.empty()) << "nothing opens before the last answer";
            provider->held[order[k]]->consume(provider->heldAnswers[order[k]]);
        }
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), system.shown);
        EXPECT_EQ(1, host->lookupsDoneCalls);
        closeAllWindows();
    } while (std::next_permutation(order, order + 3));
}

TEST_F(WindowManagerTest, NullLateAndMissingAnswers) {
    Reference<FakeProducer> kept(new FakeProducer("wmtest", "kept"));
    Reference<FakeProducer> gone(new FakeProducer("wmtest", "gone"));
    Reference<FakeProducer> orphan(new FakeProducer("wmnoprovider", "orphan"));
    login(session);
    open(kept);
    open(gone);
    open(orphan);
    saveOpenWindows(session);
    closeAllWindows();

    // The provider answers null for "gone" at once; "orphan" has no provider
    // and is never answered: the others open after 6000 ms.
    provider->producers = {kept};
    LogCapture log;
    login(session);
    EXPECT_TRUE(log.contains("ERROR: no object"));
    EXPECT_TRUE(system.shown.empty() || system.shown.back() != "kept");
    EXPECT_EQ(0, host->lookupsDoneCalls);
    advanceClock(ReopenWaitMs - 1);
    EXPECT_EQ(0, host->lookupsDoneCalls);
    system.shown.clear();
    advanceClock(1);
    EXPECT_EQ(1, host->lookupsDoneCalls);
    EXPECT_EQ((std::vector<std::string>{"kept"}), system.shown);
    advanceClock(ReopenWaitMs);
    EXPECT_EQ(1, host->lookupsDoneCalls) << "lookupsDone once";

    // An answer after the wait is dropped.
    Reference<IObjectConsumer> late;
    provider->answerNow = false;
    saveOpenWindows(session);
    closeAllWindows();
    login(session);
    ASSERT_EQ(1u, provider->held.size());
    advanceClock(ReopenWaitMs);
    provider->held[0]->consume(kept);
    EXPECT_TRUE(log.contains("object arrived too late"));
}

TEST_F(WindowManagerTest, AnEmptySessionIsDoneAtOnce) {
    login(session);
    EXPECT_EQ(1, host->lookupsDoneCalls);
    advanceClock(ReopenWaitMs);
    EXPECT_EQ(1, host->lookupsDoneCalls);
}

TEST_F(WindowManagerTest, SaveCloseAllAndStopKeepTheRecordsAsDecided) {
    login(session);
    Reference<FakeProducer> p(new FakeProducer("wmtest", "decide"));
    FakeToolWindow* w = open(p);
    w->bounds = Rect(5, 5, 105, 55);

    // Saving twice replaces the first save's records.
    saveOpenWindows(session);
    unsigned int firstId = *reinterpret_cast<unsigned int const*>(session->get("open")->data());
    saveOpenWindows(session);
    EXPECT_FALSE(getSettings(firstId, nullptr, OpenWindowRecordFlags));

    // The window stays tracked after the save: closing it records its kind.
    w->bounds = Rect(60, 70, 160, 120);
    system.destroy(reinterpret_cast<IWindow*>(w));
    EXPECT_EQ(Rect(60, 70, 160, 120), open(p)->bounds);
    EXPECT_EQ(2, p->produced) << "a second window was made after the close";

    // closeAllWindows records each window's kind as closing it alone does.
    p->last->bounds = Rect(400, 400, 500, 450);
    closeAllWindows();
    EXPECT_EQ(Rect(400, 400, 500, 450), open(p)->bounds);

    // After a stop closing writes nothing, and opening waits for a host.
    FakeToolWindow* last = p->last;
    last->bounds = Rect(1, 2, 101, 52);
    stopWindowManager();
    system.destroy(reinterpret_cast<IWindow*>(last));
    EXPECT_FALSE(openWindow(p, nullptr));
    login(session);
    EXPECT_EQ(Rect(400, 400, 500, 450), open(p)->bounds);
}

// A loaded file hands out the ids that reopening freed again; the next save
// must not take the record now living under such an id for one of its own.
TEST_F(WindowManagerTest, ASaveAfterReopeningKeepsRecordsThatReuseFreedIds) {
    Reference<FakeProducer> reopened(new FakeProducer("wmtest", "reopened"));
    Reference<FakeProducer> later(new FakeProducer("wmtest", "later"));
    provider->producers = {reopened};
    login(session);
    open(reopened);
    saveOpenWindows(getSettings(0, nullptr, 0));
    closeAllWindows();
    std::filesystem::path folder = std::filesystem::path(TOLVEX_BINARY_DIR) / "test-tmp";
    std::filesystem::create_directories(folder);
    string file = (folder / "window_manager.zef").string().c_str();
    ASSERT_TRUE(getSettingsManager()->saveSettings(file));
    releaseSettingsManager();
    getSettingsManager()->loadSettings(file);

    IMessage* loaded = getSettings(0, nullptr, 0);
    unsigned int freed = *reinterpret_cast<unsigned int const*>(loaded->get("open")->data());
    login(loaded);
    // Closing another kind files its placement under the freed id.
    system.destroy(reinterpret_cast<IWindow*>(open(later)));
    IMessage* placement = getSettings(freed, nullptr, PlacementRecordFlags);
    ASSERT_TRUE(placement);
    ASSERT_EQ("later", *placement->get("subtype"));
    saveOpenWindows(loaded);
    EXPECT_TRUE(getSettings(freed, nullptr, PlacementRecordFlags));
}

TEST_F(WindowManagerTest, BadRecordsAreReadAsThePartsSayAndNothingOpensTwice) {
    Reference<FakeProducer> p(new FakeProducer("wmtest", "bad"));
    provider->producers = {p};
    unsigned int shortBounds = 0, badTid = 0, kindless = 0;
    IMessage* r1 = getSettings(0xFFFFFFFF, &shortBounds, OpenWindowRecordFlags);
    r1->set("type", "wmtest");
    r1->set("subtype", "bad");
    r1->set("bounds", string("\x01\x02\x03", 3));
    IMessage* r2 = getSettings(0xFFFFFFFF, &badTid, OpenWindowRecordFlags);
    r2->set("type", "wmtest");
    r2->set("subtype", "bad");
    r2->set("tid", string("\x01\x02", 2));
    getSettings(0xFFFFFFFF, &kindless, OpenWindowRecordFlags)->set("maxz", string("\x01", 1));
    string open = words({shortBounds, badTid, kindless, 999, shortBounds});
    open.append("\x07\x07", 2); // a length not a multiple of 4
    session->set("open", open);
    session->set("wm-id", words({kindless, 12345}) + string("\x01", 1));

    LogCapture log;
    login(session);
    EXPECT_EQ(1, p->produced) << "one producer, one window";
    EXPECT_EQ(1, host->lookupsDoneCalls);
    EXPECT_EQ((std::vector<unsigned int>{0xFFFFFFFFu}),
              std::vector<unsigned int>(provider->flagsSeen.end() - 1, provider->flagsSeen.end()));
    EXPECT_EQ(Rect(300, 250, 500, 350), p->last->bounds)
        << "bounds of the wrong length read as none";
}

// Providers answer with whatever their type holds: a map, a row of it. Such
// an answer reopens nothing and is logged; a finder that knows rows may give
// their producer.
TEST_F(WindowManagerTest, AnswersThatAreNoProducersSkipTheirRecords) {
    struct Row : IBase {
        void* cast(unsigned int id) override { return id == 110 ? this : nullptr; }
    };
    Reference<FakeProducer> kept(new FakeProducer("wmtest", "kept"));
    Reference<FakeProducer> map(new FakeProducer("wmtest", "map"));
    Reference<FakeProducer> row(new FakeProducer("wmtest", "row"));
    static FakeProducer* rowProducer = nullptr;
    rowProducer = row;
    struct Finding {
        char const* name;
        ProducerOfAnswer finder;
        std::vector<std::string> shown;
    } const cases[] = {
        {"no finder", nullptr, {"kept"}},
        {"a finder for rows",
         [](IBase* answer) -> IWindowProducer* {
             return answer->cast(110) ? rowProducer : nullptr;
         },
         {"kept", "row"}},
    };
    for (Finding const& c : cases) {
        login(session);
        open(kept);
        open(map);
        open(row);
        saveOpenWindows(session);
        closeAllWindows();
        setProducerOfAnswer(c.finder);
        provider->producers = {kept};
        provider->otherAnswers = {{"map", new IBase}, {"row", new Row}};
        system.shown.clear();
        LogCapture log;
        login(session);
        EXPECT_EQ(c.shown, system.shown) << c.name;
        EXPECT_TRUE(log.contains("not a window producer")) << c.name;
        EXPECT_EQ(1, host->lookupsDoneCalls) << c.name;
        closeAllWindows();
    }
    setProducerOfAnswer(nullptr);
}

unsigned int settingsRecordCount() {
    unsigned int count = 0;
    for (unsigned int id = 0; id < 2000; ++id) {
        if (getSettings(id, nullptr, 0))
            ++count;
    }
    return count;
}

// Each save writes new open-window records; the tabs' and filter rows'
// records their windows wrote with the last ones must go with them, also
// when the windows reopen after a login. Closing all windows files the
// table's kind record once, with records of its own, which later closes
// reuse; a table opened anew takes up that record's state.
TEST_F(WindowManagerTest, SaveAndLoginCyclesKeepTheRecordCountSteady) {
    Reference<FakeProducer> table(new FakeProducer("wmtest", "table"));
    Reference<FakeTablePersistent> persistent(new FakeTablePersistent);
    table->persistent = persistent.get();
    provider->producers = {table};
    login(session);
    open(table);
    std::vector<unsigned int> counts;
    for (int cycle = 0; cycle < 5; ++cycle) {
        saveOpenWindows(session);
        saveOpenWindows(session);
        counts.push_back(settingsRecordCount());
        closeAllWindows();
        login(session);
        ASSERT_EQ(1u, system.stack.size()) << "the table reopens in cycle " << cycle;
    }
    // Session record, open-window record, two tabs, a filter row in each;
    // from the first close on, the kind record with two tabs and two rows.
    EXPECT_EQ((std::vector<unsigned int>{6, 11, 11, 11, 11}), counts);
    EXPECT_EQ(5, persistent->restored);
    closeAllWindows();
    open(table);
    EXPECT_EQ(6, persistent->restored) << "the new table takes up its kind's record";
}

// A login whose lookups are still out when the next login starts: their
// answers belong to the first cycle and must not fill the second's slots.
TEST_F(WindowManagerTest, AnAnswerOfAnEarlierLoginIsLateInTheNext) {
    Reference<FakeProducer> first(new FakeProducer("wmtest", "first"));
    Reference<FakeProducer> second(new FakeProducer("wmtest", "second"));
    Reference<IMessage> other(createMessage());
    login(session);
    open(first);
    saveOpenWindows(session);
    closeAllWindows();
    open(second);
    saveOpenWindows(other);
    closeAllWindows();

    provider->producers = {first, second};
    provider->answerNow = false;
    system.shown.clear();
    login(session);
    login(other);
    ASSERT_EQ(2u, provider->held.size());
    LogCapture log;
    provider->held[0]->consume(provider->heldAnswers[0]);
    EXPECT_TRUE(system.shown.empty()) << "the first login's answer opened a window";
    EXPECT_TRUE(log.contains("object arrived too late"));
    provider->held[1]->consume(provider->heldAnswers[1]);
    EXPECT_EQ((std::vector<std::string>{"second"}), system.shown);
}

// Asking whether a window is open logs each entry it compares: the entry's
// argument, two blanks and the asked one.
TEST_F(WindowManagerTest, AskingForAnOpenWindowLogsEachComparison) {
    login(session);
    Reference<FakeProducer> p(new FakeProducer("wmtest", "ck"));
    int first = 0, second = 0, other = 0;
    open(p, &first);
    open(p, &second);
    LogCapture log;
    EXPECT_TRUE(openedWindow(p, &second));
    EXPECT_FALSE(openedWindow(p, &other));
    std::vector<std::string> lines;
    for (std::string const& line : log.lines())
        if (line.compare(0, 4, "ck: ") == 0)
            lines.push_back(line);
    ASSERT_EQ(4u, lines.size()) << "two compared for the found window, two for the other";
    auto text = [](void const* pointer) {
        ostringstream stream;
        stream << pointer;
        return std::string(stream.str().c_str());
    };
    EXPECT_EQ("ck: " + text(&first) + "  " + text(&second), lines[0]);
    EXPECT_EQ("ck: " + text(&second) + "  " + text(&other), lines[3]);
}

} // namespace
