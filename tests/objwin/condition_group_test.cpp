// Field conditions over fake views: the truth table of terms and
// alternatives, enable against hide mode, views added while false, and
// conditions that read a view another condition governs.
#include <gtest/gtest.h>

#include "fake_view.h"
#include "gen/predicate.h"
#include "objwin/condition_group.h"

namespace {

// Holds for the one value it was made with.
class Equals : public Predicate {
public:
    explicit Equals(unsigned int wanted) : Predicate(PRED_U32), m_wanted(wanted) {}
    bool test(void const* value) override {
        return *static_cast<unsigned int const*>(value) == m_wanted;
    }

private:
    unsigned int m_wanted;
};

class Host : public IConditionHost {
public:
    void conditionApplied(ConditionGroup*, bool hideMode) override {
        ++applied;
        if (hideMode)
            ++relayouts;
        for (Reference<ConditionGroup>& c : conditions)
            c->evaluate();
    }
    vector<Reference<ConditionGroup>> conditions;
    int applied = 0;
    int relayouts = 0;
};

struct TruthRow {
    unsigned int a, b, c; // the sources' values
    bool aActive;
    bool holds;
};

// Root: a == 1 and b == 2; alternative: c == 3; its alternative: c == 4.
TEST(ConditionGroupTest, TermsAndTheWholeChainOfAlternatives) {
    TruthRow const rows[] = {
        {1, 2, 0, true, true},   // root holds
        {1, 9, 0, true, false},  // a root term fails, no alternative holds
        {1, 9, 3, true, true},   // first alternative
        {0, 0, 4, true, true},   // the chain's last alternative still decides
        {1, 2, 0, false, false}, // an inactive source fails the root
        {1, 2, 3, false, true},  // ... but not the alternative that skips it
    };
    Equals isOne(1), isTwo(2), isThree(3), isFour(4);
    for (TruthRow const& row : rows) {
        Reference<FakeView> a(new FakeView(row.a)), b(new FakeView(row.b)), c(new FakeView(row.c));
        Reference<FakeView> target(new FakeView);
        if (!row.aActive)
            a->disable();
        Reference<ConditionGroup> root(createConditionGroup(nullptr, false));
        root->addView(target);
        root->addTerm(a, &isOne);
        root->addTerm(b, &isTwo);
        root->alternative()->addTerm(c, &isThree);
        root->alternative()->alternative()->addTerm(c, &isFour);
        EXPECT_EQ(row.holds, root->state()) << row.a << row.b << row.c << row.aActive;
        EXPECT_EQ(row.holds, target->isActive()) << row.a << row.b << row.c << row.aActive;
        EXPECT_EQ(row.holds ? 0 : -1, target->enabled) << "enable mode never hides";
        EXPECT_EQ(1, target->shown);
    }
}

TEST(ConditionGroupTest, FollowsValueChangesAndSkipsSourcesWithoutValue) {
    Equals isOne(1);
    Reference<FakeView> source(new FakeView(0)), target(new FakeView);
    Host host;
    Reference<ConditionGroup> condition(createConditionGroup(&host, true));
    condition->addTerm(source, &isOne);
    condition->addView(target);
    EXPECT_EQ(0, target->shown) << "a view added while false is hidden at once";
    EXPECT_EQ(0, target->enabled) << "hide mode never disables";

    source->set(1);
    EXPECT_EQ(1, target->shown);
    source->set(1);
    EXPECT_EQ(1, target->shown) << "an unchanged result is not applied twice";
    source->set(5);
    EXPECT_EQ(0, target->shown);
    EXPECT_EQ(3, host.relayouts) << "each change of a hide condition relays the form out";

    source->hasValue = false;
    source->set(5);
    EXPECT_EQ(1, target->shown) << "a source without a value is not tested";
}

TEST(ConditionGroupTest, ConditionsChainAndNestWithOtherConditions) {
    Equals isOne(1);
    Reference<FakeView> first(new FakeView(1)), second(new FakeView(1)), target(new FakeView);
    Host host;
    // second is enabled only while first == 1; target only while second == 1
    // and usable only while both an enable and a hide condition hold.
    Reference<ConditionGroup> outer(createConditionGroup(&host, false));
    Reference<ConditionGroup> inner(createConditionGroup(&host, false));
    Reference<ConditionGroup> shown(createConditionGroup(&host, true));
    host.conditions.push_back(outer);
    host.conditions.push_back(inner);
    host.conditions.push_back(shown);
    outer->addTerm(first, &isOne);
    outer->addView(second);
    inner->addTerm(second, &isOne);
    inner->addView(target);
    shown->addTerm(first, &isOne);
    shown->addView(target);
    EXPECT_TRUE(target->isActive());

    first->set(0);
    EXPECT_FALSE(second->isActive());
    EXPECT_FALSE(inner->state()) << "a source disabled by another condition counts as false";
    EXPECT_EQ(-1, target->enabled);
    EXPECT_EQ(0, target->shown);

    first->set(1);
    EXPECT_TRUE(inner->state());
    EXPECT_TRUE(target->isActive()) << "enabled and shown again only when both conditions hold";
}

TEST(ConditionGroupTest, ReleasingTheGroupUnhooksItsSources) {
    Equals isOne(1);
    Reference<FakeView> source(new FakeView(1));
    {
        Reference<ConditionGroup> condition(createConditionGroup(nullptr, false));
        condition->addTerm(source, &isOne);
        condition->alternative()->addTerm(source, &isOne);
        EXPECT_EQ(2u, source->listeners.size());
    }
    EXPECT_EQ(0u, source->listeners.size());
    source->set(0); // reaches no dead group
}

} // namespace
