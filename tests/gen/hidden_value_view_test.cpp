// The hidden value view: no caption, no widget, the value's address, and one
// event per listener on reload.
#include "views/view.h"
#include "gen/hidden_value_view.h"
#include "uik/event.h"

#include <gtest/gtest.h>

namespace {

class Counting : public EventListener {
public:
    void onEvent(IBase* event) override {
        ++events;
        EXPECT_NE(event, nullptr);
    }
    int events = 0;
};

TEST(HiddenValueView, PublishesTheValueAndTellsItsListeners) {
    unsigned int value = 5;
    Reference<IView> view(hiddenValueView(&value));
    EXPECT_EQ(view->value(), &value);
    EXPECT_EQ(view->createLabel(), nullptr);
    EXPECT_EQ(view->createWidget(nullptr), nullptr);
    EXPECT_TRUE(view->isActive());
    EXPECT_TRUE(view->isValid());
    EXPECT_FALSE(view->isChanged());
    view->reload(); // no listeners: nothing to tell

    Reference<Counting> a(new Counting()), b(new Counting());
    view->addValueListener(a);
    view->addValueListener(b);
    view->addValueListener(a);
    view->removeValueListener(a);
    Reference<Counting> stranger(new Counting());
    view->removeValueListener(stranger); // not there: nothing changes
    view->reload();
    EXPECT_EQ(a->events, 1) << "only the first of the two entries went";
    EXPECT_EQ(b->events, 1);
}

} // namespace
