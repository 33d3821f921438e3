// The Hide Passwords setting in its IValue form: the value tracks the
// setting and every real switch reaches the value listeners.
#include <gtest/gtest.h>

#include "values/hide_passwords.h"
#include "values/value_faces.h"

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

} // namespace
