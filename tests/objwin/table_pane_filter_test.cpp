// What hosts add to a table pane: function filter hooks, the saved "sel"
// bytes, status fields following their object, and the wait for a restored
// filter value that the enumeration learns later.
#include "data/object.h"
#include "values/convertor.h"
#include "objwin/table_pane_filter.h"
#include "uik/enumeration.h"
#include "uik/notifier.h"
#include "uik/settings_message.h"
#include "uik/status_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Counter : IObject {
    unsigned int count = 0;
    IPacker* getPacker() override { return nullptr; }
};

// Builds a 4-byte generic member whose offset is measured from the IObject base of a stack probe
// rather than from the Counter itself, so the offset matches the IObject pointer that member
// readers are given for any Counter; the caller destroys the member when done, as the status field
// test does right after createStatusField.
member countMember() {
    Counter probe;
    member m;
    init(m,
         (unsigned int)(reinterpret_cast<char*>(&probe.count) -
                        reinterpret_cast<char*>(static_cast<IObject*>(&probe))),
         mbr_type_generic(4));
    return m;
}

// An owner that keeps its listeners per object and tells them on change.
struct Owner : IObjectOwner {
    // Holds a Reference to each listener, so a listener stays alive while registered; the status
    // field test relies on this list emptying when the field is released.
    std::vector<Reference<EventListener>> listeners;
    void addListener(IObject*, EventListener* l) override { listeners.push_back(l); }
    // Removes only the first matching entry and ignores a listener that was never added.
    void removeListener(IObject*, EventListener* l) override {
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].get() == l) {
                listeners.erase(listeners.begin() + i);
                return;
            }
    }
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "owner"; }
    void changed(IObject*) override {
        // Iterates over a copy so that a listener which adds or removes itself inside onEvent
        // cannot invalidate the loop over the live vector.
        auto copy = listeners;
        for (auto& l : copy)
            l->onEvent(nullptr);
    }
};

struct Text : IStatusText {
    std::vector<std::string> shown;
    // Keeps every text in order, blanks included, so a test can check the whole sequence such as
    // "none", "", "42".
    void setText(string const& text) override { shown.push_back(text.c_str()); }
};

// Counts onEvent calls; PendingFilterValue is given it as the refresh listener, so calls is the
// number of refilters asked for.
struct Count : EventListener {
    int calls = 0;
    void onEvent(IBase*) override { ++calls; }
};

// Values that can be learnt later.
struct LateEnum : IEnum {
    // The change source handed out by getChangeSource; learn() notifies it once per new value.
    Reference<Notifier> notifier{createNotifier()};
    std::vector<unsigned int> known;
    void getValues(vector<unsigned int>& values) override {
        for (unsigned int v : known)
            values.push_back(v);
    }
    // Names only learnt values, as their decimal text; an unknown value returns false and leaves
    // the name untouched.
    bool getName(unsigned int value, string* name) override {
        for (unsigned int v : known)
            if (v == value) {
                *name = std::to_string(v).c_str();
                return true;
            }
        return false;
    }
    Notifier* getChangeSource() override { return notifier; }
    void learn(unsigned int value) {
        // The value is appended before the notice goes out, so a listener that looks the value up
        // on the notice already finds it.
        known.push_back(value);
        notifier->notify(nullptr);
    }
};

// Numbers, with 0xFFFFFFFF as no value.
struct NumberText : IConvertor {
    // Turns the 0xFFFFFFFF marker into "none" and any other number into its decimal text, so 42
    // becomes "42".
    string toString(void const* value) override {
        unsigned int n = *static_cast<unsigned int const*>(value);
        return n == 0xFFFFFFFFu ? string("none") : string(std::to_string(n).c_str());
    }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return true; }
    // False only for the marker; the status field test expects a blank text after a change that
    // leaves this false with hideNone set.
    bool hasValue(void const* value) override {
        return *static_cast<unsigned int const*>(value) != 0xFFFFFFFFu;
    }
    void setDefault(void*) override {}
    string describe() override { return string(); }
    bool less(void const*, void const*) override { return false; }
};

// Accepts when the parity of count equals the filter value: with count 7, 7 % 2 is 1, so value 1
// accepts and value 0 rejects.
bool acceptEven(IObject* object, IEnum*, unsigned int const* value) {
    return static_cast<Counter*>(object)->count % 2 == *value;
}
// Writes the filter value into count, so prepare(row, nullptr, 7) leaves count at 7.
void prepareCount(IObject* object, IEnum*, unsigned int const* value) {
    static_cast<Counter*>(object)->count = *value;
}

TEST(TablePaneFilterTest, FunctionHooksCallWithTheValue) {
    Reference<ITableFilter> filter(createFunctionTableFilter(acceptEven, prepareCount));
    Reference<Counter> row(new Counter);
    filter->prepare(row, nullptr, 7);
    EXPECT_EQ(7u, row->count);
    EXPECT_TRUE(filter->accept(row, nullptr, 1));
    EXPECT_FALSE(filter->accept(row, nullptr, 0));
}

// The value is stored in "sel" as four bytes, lowest byte first, so 0x01020304 is written as 04 03
// 02 01.
TEST(TablePaneFilterTest, SavedSelectionIsReadOnlyFromExactlyFourBytes) {
    Reference<IMessage> settings(createMessage());
    writeSavedSelection(settings, 0x01020304);
    EXPECT_EQ(std::string("\x04\x03\x02\x01", 4),
              std::string(settings->get("sel")->c_str(), settings->get("sel")->size()));
    unsigned int value = 0;
    EXPECT_TRUE(readSavedSelection(settings, &value));
    EXPECT_EQ(0x01020304u, value);
    // Empty, three-byte and five-byte values must each fail; value is preset to 9 each time to
    // prove that a failed read writes nothing.
    for (char const* bad : {"", "abc", "abcde"}) {
        settings->set("sel", bad);
        value = 9;
        EXPECT_FALSE(readSavedSelection(settings, &value)) << bad;
        EXPECT_EQ(9u, value);
    }
    // A missing "sel" key fails the same way as a wrong length.
    settings->erase("sel");
    EXPECT_FALSE(readSavedSelection(settings, &value));
}

TEST(TablePaneFilterTest, StatusFieldShowsTheValueFirstAndHidesNoneOnChange) {
    Reference<Owner> owner(new Owner);
    Reference<Counter> object(new Counter);
    object->setOwner(owner);
    object->count = 0xFFFFFFFFu; // no value
    Reference<Text> text(new Text);
    member m = countMember();
    // The true argument is hideNone, which matters only for changes after the first text.
    Reference<IBase> field(createStatusField(object, m, new NumberText, true, text));
    destroy(m);
    ASSERT_EQ(1u, text->shown.size()); // shown whatever hideNone says
    ASSERT_EQ(1u, owner->listeners.size());
    // The first change still holds the marker, so with hideNone the text becomes blank; the
    // second, after count is set to 42, shows "42".
    owner->changed(object);
    object->count = 42;
    owner->changed(object);
    EXPECT_EQ((std::vector<std::string>{"none", "", "42"}), text->shown);
    // Dropping the only reference to the field must take its listener off the owner.
    field = nullptr;
    EXPECT_TRUE(owner->listeners.empty());
}

// The pending value 5 is unknown at first, so each change of the enumeration asks for a refilter;
// the change that makes 5 known refilters once more and stops listening, so learning 6 adds no
// call.
TEST(TablePaneFilterTest, PendingValueRefiltersOnEveryChangeUntilTheValueIsKnown) {
    Reference<LateEnum> values(new LateEnum);
    Reference<Count> refresh(new Count);
    Reference<PendingFilterValue> pending(new PendingFilterValue(values, 5, refresh));
    EXPECT_TRUE(pending->isListening());
    values->learn(3);
    values->learn(4);
    EXPECT_EQ(2, refresh->calls);
    EXPECT_TRUE(pending->isListening());
    values->learn(5);
    EXPECT_EQ(3, refresh->calls);
    EXPECT_FALSE(pending->isListening());
    values->learn(6);
    EXPECT_EQ(3, refresh->calls);
}

TEST(TablePaneFilterTest, PendingValueWithoutChangeSourceNeverListens) {
    // Fixed leaves getChangeSource to IEnum's own version; the pending value must then not listen,
    // and stop() must still be callable when nothing was subscribed.
    struct Fixed : IEnum {
        void getValues(vector<unsigned int>&) override {}
        bool getName(unsigned int, string*) override { return false; }
    };
    Reference<IEnum> values(new Fixed);
    Reference<Count> refresh(new Count);
    Reference<PendingFilterValue> pending(new PendingFilterValue(values, 5, refresh));
    EXPECT_FALSE(pending->isListening());
    pending->stop();
}

} // namespace
