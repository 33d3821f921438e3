// The object window's commands against a real object map over an in-process
// table, with a fake form and a fake window: the button column, OK and
// Apply with changed, unchanged, new and invalid forms, the wait for
// background repairs, Copy and Enable/Disable with their questions, Remove,
// the row commands a new row does not offer until it is added, and the
// device-side rename and removal with and without edits.
#include <gtest/gtest.h>

#include "data/map_test_util.h"
#include "objwin/command_fakes.h"
#include "objwin/object_commands.h"
#include "objwin/unanswered_commits.h"

#include <functional>
#include <string>
#include <vector>

using namespace maptest;
using namespace commandfakes;

namespace {

// The table number placed in PATH. The TableHandler in SetUp serves it, so the object map built on
// PATH talks to that in-process table.
unsigned int const TABLE = 7;
unsigned int const PATH[] = {0, TABLE, 0xFFFFFFFFu};
// Message keys of the enabled and dynamic roles. lastSet() reads ENABLED_KEY to see what a toggle
// sent.
kx::bool_id const ENABLED_KEY(0x12);
kx::bool_id const DYNAMIC_KEY(0x13);

// A record with a name, a number and the enabled and dynamic roles.
class Rule : public IObject {
public:
    IPacker* getPacker() override;
    string getName() override { return name; }
    string name;
    unsigned int value = 0;
    bool enabled = false;
    bool dynamic = false;
};

// The rules' packer, counting how often a form's request was said to have
// carried a record.
class CountingPacker : public IPacker {
public:
    // Forwards every call to the inner packer except sent(), which is counted and not passed on.
    explicit CountingPacker(IPacker* inner) : m_inner(inner) {}
    void add(unsigned int key, IField* field) override { m_inner->add(key, field); }
    void addLoadOnly(unsigned int key, IField* field) override { m_inner->addLoadOnly(key, field); }
    void load(kx::message const& m, void* record) override { m_inner->load(m, record); }
    void save(kx::message& m, void const* record) override { m_inner->save(m, record); }
    bool set(unsigned int key, void* record, void const* value) override {
        return m_inner->set(key, record, value);
    }
    bool get(unsigned int key, void const* record, void* out) override {
        return m_inner->get(key, record, out);
    }
    bool has(unsigned int key) override { return m_inner->has(key); }
    bool isSaved(unsigned int key) override { return m_inner->isSaved(key); }
    void sent(void*) override { ++sents; }

    int sents = 0;

private:
    Reference<IPacker> m_inner;
};

// Built once and kept in a static, so every Rule in every test shares it. Its sents count
// therefore grows across tests, which is why the tests compare against a value read first.
CountingPacker* rulePacker() {
    static Reference<CountingPacker> packer;
    if (!packer) {
        Rule probe;
        // Offsets are measured from the IObject part of Rule because makeRule hands the map an
        // IObject pointer as the record. Offsets taken from any other base would misplace every
        // field.
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
        auto offset = [&](void* field) {
            return (unsigned int)(reinterpret_cast<char*>(field) - base);
        };
        member name, value, enabled, dynamic;
        init(name, offset(&probe.name), mbr_type_string());
        init(value, offset(&probe.value), mbr_type_generic(4));
        init(enabled, offset(&probe.enabled), mbr_type_generic(sizeof(bool)));
        init(dynamic, offset(&probe.dynamic), mbr_type_generic(sizeof(bool)));
        packer = new CountingPacker(createPacker());
        // Keys 10 and 11 are plain fields. The ROLE_ENABLED and ROLE_DYNAMIC slots tie the two
        // bools to the roles the commands read and toggle.
        packer->add(10, createStringElement(name, NAME_KEY));
        packer->add(11, createU32Element(value, VALUE_KEY));
        packer->add(ROLE_ENABLED, createBoolElement(enabled, ENABLED_KEY));
        packer->add(ROLE_DYNAMIC, createBoolElement(dynamic, DYNAMIC_KEY));
        destroy(name);
        destroy(value);
        destroy(enabled);
        destroy(dynamic);
    }
    return packer.get();
}

IPacker* Rule::getPacker() {
    return rulePacker();
}

// The message is ignored. Fields are filled later through the packer, at the offsets computed
// against this same IObject pointer.
void* makeRule(kx::message const&) {
    return static_cast<IObject*>(new Rule);
}

Rule* rule(IObject* object) {
    return static_cast<Rule*>(object);
}

// Each test starts from one device record "web" with value 80, an open map that reports to events,
// and that record's object as the window's target.
class ObjectCommandsTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        device = new TableHandler(TABLE);
        kx::message web = record("web", 80);
        device->addObject(web);
        map = createObjectMap(makeRule, PATH, true, 0);
        map->open(false);
        map->addListener(events);
        settle();
        vector<unsigned int> ids;
        map->getIDs(ids);
        // ids[0] is the only record the table holds at this point.
        object = map->find(ids[0]);
        pane = new FakePane;
    }
    // Detaching first stops the commands from reacting while the map and the device are released
    // below.
    void TearDown() override {
        if (commands)
            commands->detach();
        commands = nullptr;
        object = nullptr;
        map->removeListener(events.get());
        map = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    // Kept in commands so TearDown can detach whatever the test left attached.
    ObjectCommands* make(IObject* target, bool readOnly = false) {
        commands = createObjectCommands(pane, target, readOnly, &frame);
        commands->attach();
        return commands.get();
    }
    std::vector<unsigned int> buttonIds() {
        vector<ButtonSpec> specs;
        commands->buttons(specs);
        std::vector<unsigned int> ids;
        for (ButtonSpec const& b : specs)
            ids.push_back(b.id);
        return ids;
    }
    unsigned int sent(unsigned int command) { return device->count(command); }
    // The newest CMD_SETOBJ request, searched from the end, or an empty message if none was sent.
    kx::message lastSet() {
        for (auto r = device->requests.rbegin(); r != device->requests.rend(); ++r)
            if (r->getU32(kx::SYS_CMD, 0) == kx::CMD_SETOBJ)
                return *r;
        return kx::message();
    }

    Reference<TableHandler> device;
    Reference<ObjectMap> map;
    Reference<EventLog> events = new EventLog;
    Reference<IObject> object;
    Reference<FakePane> pane;
    FakeFrame frame;
    Reference<ObjectCommands> commands;
};

// Editable is the only case that offers ids 2, 3, 5 and 6. Any one of a view-only window, a
// dynamic object or a read-only map drops them all, leaving five buttons.
TEST_F(ObjectCommandsTest, ButtonColumnFollowsEditabilityAndTheMap) {
    typedef std::vector<unsigned int> Ids;
    struct Case {
        char const* what;
        bool readOnlyWindow, dynamic, mapReadOnly;
        Ids expected;
    } const cases[] = {
        {"editable", false, false, false, Ids{1, 2, 3, 4, 5, 6, 8, 9, 11}},
        {"view-only window", true, false, false, Ids{1, 4, 8, 9, 11}},
        {"dynamic object", false, true, false, Ids{1, 4, 8, 9, 11}},
        {"read-only map", false, false, true, Ids{1, 4, 8, 9, 11}},
    };
    for (Case const& c : cases) {
        rule(object)->dynamic = c.dynamic;
        map->setReadOnly(c.mapReadOnly);
        make(object, c.readOnlyWindow);
        EXPECT_EQ(c.expected, buttonIds()) << c.what;
        commands->detach();
    }
    // Without map commands for add and remove there is no Copy or Remove.
    rule(object)->dynamic = false;
    map->setReadOnly(false);
    // A map made with false as its third argument gives an object without map add and remove
    // commands, so ids 8 and 9 vanish, while 2, 3, 5 and 6 stay.
    Reference<ObjectMap> plain(createObjectMap(makeRule, PATH, false, 0));
    Reference<IObject> loose(plain->createObject(record("x", 1), NO_OBJECT_ID));
    make(loose);
    EXPECT_EQ((Ids{1, 2, 3, 4, 5, 6, 11}), buttonIds());
}

TEST_F(ObjectCommandsTest, OkAndApplyCommitOnlyWhatNeedsIt) {
    make(object);
    commands->press(BUTTON_APPLY);
    EXPECT_EQ(0u, sent(kx::CMD_SETOBJ)) << "Apply on an unchanged object does nothing";
    commands->press(BUTTON_OK);
    EXPECT_EQ(1, frame.closes) << "OK on an unchanged object closes without a request";
    EXPECT_EQ(0u, sent(kx::CMD_SETOBJ));

    pane->changed = true;
    // The fake pane runs edit when asked to save, so the value reaches the record only through the
    // commit path.
    pane->edit = [this] { rule(object)->value = 81; };
    commands->press(BUTTON_APPLY);
    settle();
    EXPECT_EQ(1u, sent(kx::CMD_SETOBJ));
    // The device's stored copy now carries the edited 81 instead of 80.
    EXPECT_EQ(81u, device->objects().begin()->second.getU32(VALUE_KEY, 0));
    EXPECT_EQ(1, pane->reloads) << "Apply reloads once the device confirms";
    EXPECT_EQ(1, frame.closes);

    pane->changed = true;
    commands->press(BUTTON_OK);
    // Unlike Apply, OK closes only after the reply, so the close count stays 1 until settle
    // delivers it.
    EXPECT_EQ(1, frame.closes) << "OK closes only when the device confirms";
    settle();
    EXPECT_EQ(2, frame.closes);
}

// Values sent only once (a typed password) are dropped by the packer once a
// commit's request carried them: each request says so, and only those.
TEST_F(ObjectCommandsTest, EachCommitTellsThePackerItsRequestWent) {
    make(object);
    // The shared packer already holds counts from earlier tests.
    int before = rulePacker()->sents;
    commands->press(BUTTON_APPLY);
    EXPECT_EQ(before, rulePacker()->sents) << "nothing was committed";
    pane->changed = true;
    commands->press(BUTTON_APPLY);
    settle();
    EXPECT_EQ(1u, sent(kx::CMD_SETOBJ));
    EXPECT_EQ(before + 1, rulePacker()->sents);
    pane->changed = true;
    commands->press(BUTTON_OK);
    settle();
    EXPECT_EQ(before + 2, rulePacker()->sents);
}

TEST_F(ObjectCommandsTest, FailedCommitKeepsTheWindowAndTheEdits) {
    make(object);
    // Every write is refused, so OK must neither close nor reload, and the owner reports the
    // failure in one message box.
    device->failWrites = true;
    pane->changed = true;
    commands->press(BUTTON_OK);
    settle();
    EXPECT_EQ(0, frame.closes);
    EXPECT_EQ(0, pane->reloads);
    EXPECT_EQ(1u, boxes.captions().size()) << "the owner shows the device's error";
}

// A new object is added on OK even though the pane reports no changes.
TEST_F(ObjectCommandsTest, NewObjectInMapIsAlwaysAddedByOk) {
    Reference<IObject> fresh(map->createObject(record("new", 1), NO_OBJECT_ID));
    make(fresh);
    commands->press(BUTTON_OK);
    settle();
    EXPECT_EQ(1u, sent(kx::CMD_ADDOBJ));
    EXPECT_EQ(1, frame.closes);
}

TEST_F(ObjectCommandsTest, InvalidFieldShowsOneErrorAndCommitsNothing) {
    make(object);
    pane->changed = true;
    pane->valid = false;
    commands->press(BUTTON_OK);
    settle();
    // The pane's save log must read false, then true. An invalid field stops the commit with a
    // single shown error.
    EXPECT_EQ((std::vector<bool>{false, true}), pane->saves);
    EXPECT_EQ(1, pane->errorsShown);
    EXPECT_EQ(0u, sent(kx::CMD_SETOBJ));
    EXPECT_EQ(0, frame.closes);

    pane->valid = true; // the user fixes the field
    // The same commands object commits normally once validity returns.
    commands->press(BUTTON_OK);
    settle();
    EXPECT_EQ(1u, sent(kx::CMD_SETOBJ));
    EXPECT_EQ(1, frame.closes);
}

TEST_F(ObjectCommandsTest, BackgroundRepairCommitsWhenItEnds) {
    make(object);
    pane->changed = true;
    pane->valid = false;
    // While a repair runs, an invalid pane is not an error. The commit waits for finishRepair.
    pane->repairing = true;
    commands->press(BUTTON_APPLY);
    EXPECT_EQ(0, pane->errorsShown) << "no error while a repair runs";
    EXPECT_EQ(0u, sent(kx::CMD_SETOBJ));
    pane->finishRepair();
    settle();
    EXPECT_EQ((std::vector<bool>{false, true}), pane->saves);
    EXPECT_EQ(1u, sent(kx::CMD_SETOBJ));
}

TEST_F(ObjectCommandsTest, LateReplyAfterTheWindowWentDoesNothing) {
    make(object);
    pane->changed = true;
    commands->press(BUTTON_OK);
    // Detaching before settle delivers the reply: the late confirmation must not close a frame
    // that is gone.
    commands->detach(); // the user closed the frame meanwhile
    settle();
    EXPECT_EQ(1u, sent(kx::CMD_SETOBJ));
    EXPECT_EQ(0, frame.closes);
}

TEST_F(ObjectCommandsTest, CopyAsksAboutEditsAndCopiesWhatTheAnswerSays) {
    make(object);
    // Without edits, no question is asked, and the copy has no ID and the stored name.
    commands->press(BUTTON_COPY);
    ASSERT_EQ(1u, frame.copies.size()) << "no edits: copied at once";
    EXPECT_FALSE(frame.copies[0]->hasID());
    EXPECT_STREQ("web", frame.copies[0]->getName().c_str());

    pane->changed = true;
    pane->edit = [this] { rule(object)->name = "edited"; };
    commands->press(BUTTON_COPY);
    ASSERT_EQ(1u, frame.questions.size());
    EXPECT_EQ("Request for commit|Do you want commit all the changes before copying?",
              frame.questions[0]);
    // No copies the stored values and sends nothing.
    frame.reply(false);
    ASSERT_EQ(2u, frame.copies.size());
    EXPECT_STREQ("web", frame.copies[1]->getName().c_str()) << "No: the stored values";
    EXPECT_EQ(0u, sent(kx::CMD_SETOBJ));

    commands->press(BUTTON_COPY);
    // Yes starts the commit and copies the edited name at once. The commit reaches the device only
    // at settle, and the copy itself is never added here.
    frame.reply(true);
    ASSERT_EQ(3u, frame.copies.size()) << "Yes: copied without waiting for the reply";
    EXPECT_STREQ("edited", frame.copies[2]->getName().c_str());
    settle();
    EXPECT_EQ(1u, sent(kx::CMD_SETOBJ));
    EXPECT_EQ(0u, sent(kx::CMD_ADDOBJ)) << "a copy reaches the device only from its own window";
}

TEST_F(ObjectCommandsTest, EnableToggleCommitsTheRoleAndAsksAboutEdits) {
    make(object);
    // With no edits, the toggle sends one CMD_SETOBJ with the enabled role set and reloads the
    // pane after the reply.
    commands->press(BUTTON_ENABLE);
    settle();
    ASSERT_EQ(1u, sent(kx::CMD_SETOBJ));
    EXPECT_TRUE(lastSet().getBool(ENABLED_KEY, false));
    EXPECT_TRUE(commands->isEnabled());
    EXPECT_EQ(1, pane->reloads);

    pane->changed = true;
    commands->press(BUTTON_DISABLE);
    ASSERT_EQ(1u, frame.questions.size());
    EXPECT_EQ("Request for commit|Do you want commit all the changes before disabling?",
              frame.questions[0]);
    // No leaves the edits unsaved (an empty save log) but still sends the disable.
    frame.reply(false);
    EXPECT_EQ(std::vector<bool>{}, pane->saves) << "No: the edits are not saved";
    EXPECT_FALSE(commands->isEnabled());
    settle();
    EXPECT_EQ(2u, sent(kx::CMD_SETOBJ));
    EXPECT_FALSE(lastSet().getBool(ENABLED_KEY, true));

    Reference<IObject> fresh(map->createObject(record("new", 1), NO_OBJECT_ID));
    rule(fresh)->name = "new";
    commands->detach();
    make(fresh);
    // A new object has no device row to toggle, so a note titled with its name is shown and
    // nothing is added.
    commands->press(BUTTON_ENABLE);
    EXPECT_EQ(std::vector<std::string>{"new Error|Can not enable/disable not added object"},
              frame.notes);
    EXPECT_EQ(0u, sent(kx::CMD_ADDOBJ));
}

// A copy is a new object of the table: the commands of a row on the device
// (Enable, Disable, Comment, Copy, Remove) are not offered and do nothing
// until Apply adds it; the device's removal of a row the user keeps as new
// takes them away again.
TEST_F(ObjectCommandsTest, ANewObjectOffersNoRowCommandsUntilItIsAdded) {
    // Copy gives an object without an ID, and a window on it must refuse Comment, Copy and Remove
    // until Apply adds it.
    make(object);
    EXPECT_TRUE(commands->offersRowCommands());
    commands->press(BUTTON_COPY);
    ASSERT_EQ(1u, frame.copies.size());
    Reference<IObject> copy(frame.copies[0]);
    commands->detach();
    frame = FakeFrame();
    make(copy);
    EXPECT_FALSE(commands->offersRowCommands());
    for (unsigned int id : {BUTTON_COMMENT, BUTTON_COPY, BUTTON_REMOVE})
        commands->press(id);
    settle();
    EXPECT_EQ(0, frame.comments);
    EXPECT_TRUE(frame.copies.empty());
    EXPECT_EQ(0, frame.closes);
    EXPECT_EQ(0u, sent(kx::CMD_REMOVEOBJ));

    commands->press(BUTTON_APPLY);
    settle();
    ASSERT_EQ(1u, sent(kx::CMD_ADDOBJ));
    ASSERT_TRUE(copy->hasID());
    EXPECT_TRUE(commands->offersRowCommands());
    // rowCommands on the frame counts showings of the row commands; adding the copy shows them
    // once.
    EXPECT_EQ(1, frame.rowCommands) << "shown once the device holds it";

    pane->changed = true;
    // With edits pending, the removal asks a question. Answering yes keeps the object as new, and
    // the row commands go away again.
    device->removeObject(copy->getID());
    map->reload();
    settle();
    frame.reply(true);
    EXPECT_FALSE(commands->offersRowCommands());
    EXPECT_EQ(0, frame.rowCommands) << "kept as new after its removal";
}

TEST_F(ObjectCommandsTest, RemoveSendsTheRemovalAndCloses) {
    make(object);
    commands->press(BUTTON_REMOVE);
    EXPECT_EQ(1, frame.closes);
    settle();
    EXPECT_EQ(1u, sent(kx::CMD_REMOVEOBJ));
}

TEST_F(ObjectCommandsTest, FollowsRenamesAndRemovalsOnTheDevice) {
    make(object);
    unsigned int id = object->getID();
    kx::message renamed = record("www", 80);
    renamed.setU32(kx::STD_ID, id);
    // A renamed record with the same ID: after reload, the frame shows the new name and a disabled
    // state.
    device->setObject(id, renamed);
    map->reload();
    settle();
    EXPECT_EQ("www", frame.shownName);
    EXPECT_EQ(0, frame.shownEnabled);

    // Removed with edits: the user may keep them as a new object.
    pane->changed = true;
    device->removeObject(id);
    map->reload();
    settle();
    ASSERT_EQ(1u, frame.questions.size());
    EXPECT_EQ("www was removed|Object was removed. Do you want to make a copy of it?",
              frame.questions[0]);
    // Yes strips the ID and keeps the window open, so the next OK sends CMD_ADDOBJ instead of
    // CMD_SETOBJ.
    frame.reply(true);
    EXPECT_FALSE(object->hasID());
    EXPECT_EQ(0, frame.closes);
    commands->press(BUTTON_OK);
    settle();
    EXPECT_EQ(1u, sent(kx::CMD_ADDOBJ)) << "OK now adds the kept object";
}

// Without edits there is nothing to keep, so the removal closes the frame silently.
TEST_F(ObjectCommandsTest, RemovalOfAnUnchangedObjectClosesWithoutAQuestion) {
    make(object);
    device->removeObject(object->getID());
    map->reload();
    settle();
    EXPECT_TRUE(frame.questions.empty());
    EXPECT_EQ(1, frame.closes);
}

// What the notice of a lost link says of a form: its edits not applied
// (typed before a commit or while one waits), or a commit whose answer
// never came (it may or may not have reached the device). A failure the
// lost link itself reported is no answer.
TEST_F(ObjectCommandsTest, AFormTellsWhatItHoldsThatTheDeviceMayNotHave) {
    make(object);
    // FORM_SETTLED with no edits, FORM_UNAPPLIED once the pane reports changes, and
    // FORM_UNANSWERED between sending and the reply.
    EXPECT_EQ(FORM_SETTLED, commands->inFlight());
    pane->changed = true;
    EXPECT_EQ(FORM_UNAPPLIED, commands->inFlight());
    commands->press(BUTTON_APPLY);
    EXPECT_EQ(FORM_UNANSWERED, commands->inFlight()) << "sent, not answered yet";
    settle();
    EXPECT_EQ(FORM_SETTLED, commands->inFlight()) << "the device confirmed";
    commands->detach();

    struct Case {
        char const* what;
        bool failed;
        char const* text;
        FormInFlight expected;
    } const cases[] = {
        {"confirmed", false, "", FORM_SETTLED},
        {"refused by the device", true, "", FORM_SETTLED},
        {"ended by the lost link", true, "connection lost", FORM_UNANSWERED},
    };
    // WaitingOwner holds each commit's listener, so the test can deliver a result by hand. A
    // failure whose text is "connection lost" leaves the form unanswered, while a plain refusal
    // settles it.
    for (Case const& c : cases) {
        Reference<WaitingOwner> owner(new WaitingOwner);
        Reference<IObject> loose(new Rule);
        loose->setOwner(owner.get());
        make(loose);
        pane->changed = true;
        commands->press(BUTTON_OK);
        ASSERT_EQ(1u, owner->waiting.size()) << c.what;
        EXPECT_EQ(FORM_UNANSWERED, commands->inFlight()) << c.what;
        // Typed while the commit waits: not applied, whatever the answer.
        pane->changed = true;
        EXPECT_EQ(FORM_UNAPPLIED, commands->inFlight()) << c.what;
        pane->changed = false;
        Reference<IBase> result(createResultEvent(loose, c.failed, c.text));
        owner->waiting[0]->onEvent(result);
        EXPECT_EQ(c.expected, commands->inFlight()) << c.what;
        commands->detach();
        commands = nullptr;
    }
}

// Apply, then the form closes before the answer: the commit stays listed
// for the notice of a lost link, named by its object and the values it
// sent, until the device answers; one that the lost link ended stays.
TEST_F(ObjectCommandsTest, ACommitWithoutAnAnswerIsListedAfterItsFormCloses) {
    // Drained first, so entries left by earlier tests do not show up in this test's lists.
    vector<string> stale;
    takeUnansweredCommits(stale);
    struct Case {
        char const* what;
        bool answered;
        char const* text;
        std::vector<std::string> listed;
    } const cases[] = {
        {"no answer yet", false, "", {"ether1 (MTU: 1111; Password: (a new password))"}},
        {"confirmed", true, "", {}},
        {"ended by the lost link",
         true,
         "connection lost",
         {"ether1 (MTU: 1111; Password: (a new password))"}},
    };
    for (Case const& c : cases) {
        Reference<WaitingOwner> owner(new WaitingOwner);
        Reference<Rule> loose(new Rule);
        loose->name = "ether1";
        loose->setOwner(owner.get());
        make(loose);
        pane->changed = true;
        pane->edits = {"MTU: 1111", "Password: (a new password)"};
        commands->press(BUTTON_APPLY);
        // The form closes before any answer, so only the unanswered list can still name the
        // commit.
        commands->press(BUTTON_CANCEL);
        commands->detach();
        commands = nullptr;
        ASSERT_EQ(1u, owner->waiting.size()) << c.what;
        if (c.answered) {
            // A result counts as failed exactly when it carries text. "connection lost" fails it,
            // and such a commit stays listed.
            Reference<IBase> result(createResultEvent(loose, *c.text != 0, c.text));
            owner->waiting[0]->onEvent(result);
        }
        vector<string> listed;
        takeUnansweredCommits(listed);
        std::vector<std::string> got;
        for (string const& line : listed)
            got.push_back(line.c_str());
        EXPECT_EQ(c.listed, got) << c.what;
    }
    // Enable without edits names what it sent.
    EXPECT_EQ("ether1 (Enabled: yes)",
              std::string(describeCommit("ether1", vector<string>(1, "Enabled: yes")).c_str()));
    // With no name and nothing sent, the description falls back to a fixed phrase.
    EXPECT_EQ("an object without a name",
              std::string(describeCommit("", vector<string>()).c_str()));
}

} // namespace

// A form with edits asks what to do however its object leaves the table,
// also when the table hears of it in a notice told as a whole or in a load
// that fails; OK then never adds the device's removed object back unasked.
TEST_F(ObjectCommandsTest, AFormWithEditsAsksHoweverItsObjectLeaves) {
    // Each case removes the form's object in a different way. The form must ask its question
    // either way, and answering no must close it without adding the object back.
    struct Case {
        char const* what;
        std::function<void(unsigned int id)> drop;
    } const cases[] = {
        {"a notice of sixty records",
         [this](unsigned int id) {
             std::vector<kx::message> records;
             // Fifty-nine other records, IDs 1000 to 1058, plus the removal inserted at index 30,
             // make one notice of sixty.
             for (unsigned int other = 1000; other < 1059; ++other) {
                 records.push_back(record("other", other));
                 records.back().setU32(kx::STD_ID, other);
             }
             kx::message removal;
             removal.setU32(kx::STD_ID, id);
             removal.setU32(kx::STD_DEAD, 1);
             records.insert(records.begin() + 30, removal);
             device->notifyRecords(device->subscriber(), records);
         }},
        {"a load that fails",
         [this](unsigned int) {
             // A failing full load must also count as the object leaving the table.
             device->failGetAll = kx::ERROR_NOTALLOWED;
             map->load(0);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        kx::message shown = record("shown", 8);
        unsigned int id = device->addObject(shown);
        settle();
        ASSERT_NE(nullptr, map->find(id));
        FakeFrame own;
        Reference<FakePane> edited(new FakePane);
        edited->changed = true;
        // Each case builds its own frame and pane, separate from the fixture's, so their questions
        // and closes are counted apart.
        Reference<ObjectCommands> form(createObjectCommands(edited, map->find(id), false, &own));
        form->attach();
        c.drop(id);
        settle();
        ASSERT_EQ(1u, own.questions.size()) << "the form did not hear that its object left";
        EXPECT_EQ("shown was removed|Object was removed. Do you want to make a copy of it?",
                  own.questions[0]);
        own.reply(false);
        EXPECT_EQ(1, own.closes);
        form->detach();
        // Answering no must not send the removed object back to the device.
        EXPECT_EQ(0u, sent(kx::CMD_ADDOBJ));
    }
}
