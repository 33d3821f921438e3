// Undo, Redo and Safe Mode against the simulated device's history over a
// logged-in link: the device refuses an undo with nothing left, the enter
// reply's id is kept and left with the same id, a reply that comes after
// the button was unchecked is left at once, and a session that ends in safe
// mode is unrolled by the device.
#include "app/main_window_safe_mode.h"

#include "base/keys.h"
#include "data/admin_link.h"
#include "devsim/core/history_service.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Target of the CMD_SET in writeSomething, ended by PATH_END like every path the handler takes.
unsigned int const SETTINGS_PATH[] = {30, 1, PATH_END};

// Each test gets a fresh admin link whose device has a HistoryService, added before the login so
// the service is there when the session starts.
class DeviceHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = linktest::newAdminLink();
        history = new devsim::HistoryService;
        link->device.addService(history);
        linktest::logInAsAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());
        link->deviceLog();
        // A new recorder for each test, so its events hold only the replies to that test's own
        // requests.
        replies = new linktest::Recorder;
    }
    void TearDown() override {
        linktest::endAdminLink();
        link = nullptr;
    }
    // Requests only reach the device, and replies only come back, when the link is pumped, so
    // every request here is followed by a pump before replies are read.
    void pump() { linktest::pumpDevice(link); }
    // A write that the device counts in its history.
    void writeSomething() {
        // An empty set message is enough: the device records any write to the path as one change
        // that can be undone.
        kx::message set;
        getGlobalHandler()->command(kx::CMD_SET, SETTINGS_PATH, set);
        pump();
    }
    // The newest recorded event is the answer to the request just pumped.
    kx::message lastReply() { return linktest::messageOf(replies->events.back()); }
    bool deviceSaid(std::string const& line) {
        std::vector<std::string> log = link->deviceLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    Reference<linktest::DeviceLink> link;
    // The tests read inSafeMode and undoable through this pointer to see the device's side.
    devsim::HistoryService* history = nullptr; // owned by the device session
    Reference<linktest::Recorder> replies;
};

// Traced: with an empty history, undo and redo are both refused; after one write, undo succeeds,
// redo then restores it, and a second redo is refused again.
TEST_F(DeviceHistoryTest, UndoAndRedoAreRefusedWithTheDevicesTextWhenNothingIsLeft) {
    struct Step {
        unsigned int command;
        bool write;
        bool error;
    } const steps[] = {
        {HISTORY_UNDO_COMMAND, false, true}, {HISTORY_REDO_COMMAND, false, true},
        {HISTORY_UNDO_COMMAND, true, false}, {HISTORY_REDO_COMMAND, false, false},
        {HISTORY_REDO_COMMAND, false, true},
    };
    for (Step const& step : steps) {
        if (step.write)
            writeSomething();
        requestHistoryStep(getGlobalHandler(), step.command, replies);
        pump();
        ASSERT_FALSE(replies->events.empty());
        string text;
        // The device's refusal text comes back in text, and the command is printed in hex if the
        // check fails.
        EXPECT_EQ(isError(lastReply(), nullptr, &text), step.error) << std::hex << step.command;
        if (step.error) {
            EXPECT_EQ(std::string(text.c_str()),
                      step.command == HISTORY_UNDO_COMMAND ? "nothing to undo" : "nothing to redo");
        }
    }
}

TEST_F(DeviceHistoryTest, EnteringKeepsTheIdAndUncheckingLeavesWithIt) {
    // Checking the button sends the enter request but returns SAFE_MODE_NONE, since the id is only
    // known once the reply arrives.
    unsigned int id = safeModeToggled(getGlobalHandler(), true, SAFE_MODE_NONE, replies);
    EXPECT_EQ(id, SAFE_MODE_NONE) << "no id before the reply";
    pump();
    ASSERT_EQ(replies->events.size(), 1u);
    ASSERT_TRUE(safeModeEntered(getGlobalHandler(), lastReply(), true, id));
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(history->inSafeMode());
    id = safeModeToggled(getGlobalHandler(), false, id, replies);
    pump();
    EXPECT_EQ(id, SAFE_MODE_NONE);
    EXPECT_TRUE(deviceSaid("safe mode 1 left"));
    EXPECT_EQ(replies->events.size(), 1u) << "leaving awaits no reply";
    // Unchecked without an id: nothing goes to the device.
    EXPECT_EQ(safeModeToggled(getGlobalHandler(), false, SAFE_MODE_NONE, replies), SAFE_MODE_NONE);
    // An unchanged frame count across the pump shows that no leave request was sent.
    unsigned int framesBefore = link->device.framesReceived();
    pump();
    EXPECT_EQ(link->device.framesReceived(), framesBefore);
}

TEST_F(DeviceHistoryTest, AReplyAfterTheButtonWasUncheckedIsLeftAtOnce) {
    unsigned int id = safeModeToggled(getGlobalHandler(), true, SAFE_MODE_NONE, replies);
    id = safeModeToggled(getGlobalHandler(), false, id, replies); // before the reply
    pump();
    ASSERT_EQ(replies->events.size(), 1u);
    // The reply arrives after the button was unchecked, so safeModeEntered leaves at once with the
    // reply's id, 1, and id stays SAFE_MODE_NONE.
    ASSERT_TRUE(safeModeEntered(getGlobalHandler(), lastReply(), false, id));
    pump();
    EXPECT_EQ(id, SAFE_MODE_NONE);
    EXPECT_TRUE(deviceSaid("safe mode 1 left"));
    EXPECT_FALSE(history->inSafeMode());
}

TEST_F(DeviceHistoryTest, AnErrorOrAnIdlessReplyLeavesNoSafeModeSession) {
    unsigned int id = 7;
    kx::message refused;
    refused.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
    // A reply with an error status returns false and leaves id as it was, at 7.
    EXPECT_FALSE(safeModeEntered(getGlobalHandler(), refused, true, id));
    EXPECT_EQ(id, 7u) << "an error changes nothing";
    // An empty message is not an error, but it carries no id, so id becomes SAFE_MODE_NONE.
    EXPECT_TRUE(safeModeEntered(getGlobalHandler(), kx::message(), true, id));
    EXPECT_EQ(id, SAFE_MODE_NONE);
}

TEST_F(DeviceHistoryTest, ASessionEndingInSafeModeIsUnrolled) {
    unsigned int id = safeModeToggled(getGlobalHandler(), true, SAFE_MODE_NONE, replies);
    pump();
    ASSERT_TRUE(safeModeEntered(getGlobalHandler(), lastReply(), true, id));
    writeSomething();
    writeSomething();
    // Ending the session while still in safe mode makes the device unroll both writes, leaving
    // nothing to undo.
    link->device.end();
    EXPECT_TRUE(deviceSaid("safe mode 1 unrolled: 2 changes"));
    EXPECT_EQ(history->undoable(), 0u);
}

} // namespace
