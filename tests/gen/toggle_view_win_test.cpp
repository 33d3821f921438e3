// The toggle view over a real button bar under Wine: one button per state,
// only the one leading to the next state shown, clicks cycling the index,
// and the index kept in the window's settings.
#include <windows.h>

#include "views/view.h"
#include "gen/toggle_view.h"
#include "log_capture.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/toolbar.h"

#include <gtest/gtest.h>

namespace {

// A pane whose button bar is the toolbar.
class Pane : public IBase {
public:
    explicit Pane(IToolbar* bar) : m_bar(bar) {}
    // The pane answers only IToolbar::ID, and only when it was given a bar. A pane built over null
    // answers nothing, which is what the last test relies on.
    void* cast(unsigned int id) override {
        return id == IToolbar::ID && m_bar ? static_cast<IToolbar*>(m_bar) : nullptr;
    }

private:
    IToolbar* m_bar;
};

// Counts every value change event the view sends, whatever its source.
class Counting : public EventListener {
public:
    void onEvent(IBase*) override { ++events; }
    int events = 0;
};

// The view's value is an unsigned index into the list of state names.
unsigned int indexOf(IView* view) {
    return *static_cast<unsigned int*>(view->value());
}

TEST(ToggleView, ClicksCycleThroughTheStates) {
    Reference<IToolbar> bar(createToolbar(false));
    Reference<Pane> pane(new Pane(bar));
    Reference<IView> view(toggleView("mode", pane, vector<string>{"One", "Two", "Three"}));
    ASSERT_NE(view.get(), nullptr);
    Reference<Counting> changes(new Counting());
    view->addValueListener(changes);
    int const first = IToolbar::FirstAutomaticID;

    // Only the button leading to the next state is shown. At index 0 that is first + 1, so clicks
    // on first and first + 2 change nothing and send no event.
    EXPECT_EQ(indexOf(view), 0u);
    bar->click(first); // hidden: nothing happens
    bar->click(first + 2);
    EXPECT_EQ(indexOf(view), 0u);
    EXPECT_EQ(changes->events, 0);
    int const expected[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        // From index i, the shown button is first + (i + 1) % 3. The clicks take the index to 1,
        // then 2, then wrap round to 0, with one event each.
        bar->click(first + (i + 1) % 3);
        EXPECT_EQ(indexOf(view), static_cast<unsigned int>(expected[i])) << i;
    }
    EXPECT_EQ(changes->events, 3);
}

TEST(ToggleView, TheIndexLivesInTheSettings) {
    Reference<IToolbar> bar(createToolbar(false));
    Reference<Pane> pane(new Pane(bar));
    Reference<IView> view(toggleView("mode", pane, vector<string>{"One", "Two", "Three"}));
    IPersistent* persistent = static_cast<IPersistent*>(view->cast(108));
    ASSERT_NE(persistent, nullptr);
    bar->click(IToolbar::FirstAutomaticID + 1);
    Reference<IMessage> saved(createMessage());
    // store writes the current index, 1 after the click, under the view's name "mode" as a packed
    // unsigned.
    persistent->store(saved, 0);
    unsigned int stored = 0;
    EXPECT_TRUE(unpackData(saved->get(string("mode")), stored));
    EXPECT_EQ(stored, 1u);

    Reference<IMessage> other(createMessage());
    other->set(string("mode"), packData(2u));
    persistent->restore(other);
    EXPECT_EQ(indexOf(view), 2u);
    other->set(string("mode"), packData(string("xy")));
    persistent->restore(other);
    EXPECT_EQ(indexOf(view), 2u) << "an entry of another size is ignored";
    other->set(string("mode"), packData(7u));
    persistent->restore(other);
    EXPECT_EQ(indexOf(view), 0u) << "an index past the last state selects the first";
}

TEST(ToggleView, APaneWithoutAButtonBarIsADescriptorFault) {
    LogCapture log;
    Reference<Pane> pane(new Pane(nullptr));
    // The view cannot work without a button bar, so toggleView returns null and logs an assertion
    // from its own source file.
    EXPECT_EQ(toggleView("mode", pane, vector<string>{"One"}), nullptr);
    EXPECT_TRUE(log.contains("ASSERT in gen/toggle_view.cpp:")) << log.text();
}

} // namespace
