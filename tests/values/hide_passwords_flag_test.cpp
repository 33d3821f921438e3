// The Hide Passwords setting in its IValue form: the value tracks the
// setting and every real switch reaches the value listeners.
#include "death_test_style.h"

#include <gtest/gtest.h>

#include "values/hide_passwords.h"
#include "values/value_faces.h"

#include <stdlib.h>

namespace {

class Counter : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

TEST(HidePasswordsFlag, FollowsTheSettingAndTellsEverySwitch) {
    IValue* flag = getHidePasswordsFlag();
    bool const* shown = static_cast<bool const*>(flag->value());
    EXPECT_TRUE(*shown) << "on at start";
    Reference<Counter> counter(new Counter);
    flag->addValueListener(counter);
    setHidePasswords(true);
    EXPECT_EQ(0, counter->count) << "no switch, no call";
    setHidePasswords(false);
    EXPECT_FALSE(*static_cast<bool const*>(flag->value()));
    setHidePasswords(true);
    EXPECT_EQ(2, counter->count);
    flag->removeValueListener(counter);
    setHidePasswords(false);
    EXPECT_EQ(2, counter->count);
    setHidePasswords(true);
}

// A password view kept by a static made before the flag's first use: it
// leaves the flag's listeners when it ends at exit, after the notifier would
// have ended.
struct ViewEndedAtExit {
    Reference<IValue> flag;
    Reference<Counter> counter{new Counter};
    ~ViewEndedAtExit() { flag->removeValueListener(counter); }
};

// Runs in a child of its own, where the flag was not used before.
void listenUntilExit() {
    static ViewEndedAtExit view;
    view.flag = getHidePasswordsFlag();
    view.flag->addValueListener(view.counter);
    exit(0);
}

TEST(HidePasswordsFlagDeathTest, AViewEndedAtExitStillLeavesTheListeners) {
    useRerunDeathTests();
    EXPECT_EXIT(listenUntilExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
