// Field conditions: a set of field views that depend on the values of other
// fields of the form. Each term pairs a view whose value is watched with a
// predicate tested on that value; the group's views are enabled (or shown,
// in hide mode) only while the terms hold. A group may have a chain of
// alternatives: the condition holds when the root's terms hold, or any
// alternative's down the chain does. A view disabled or hidden by one
// condition counts as inactive for the conditions that read it, so the
// conditions of one form re-evaluate one another through their host.
#pragma once

#include "uik/event.h"

class IView;
class Predicate;
class ConditionGroup;

// What a condition needs of the form that holds it.
class IConditionHost {
public:
    // A group changed what its views show: in hide mode the form relays
    // out; the form's other conditions may now read inactive sources.
    virtual void conditionApplied(ConditionGroup* group, bool hideMode) = 0;

protected:
    ~IConditionHost() {}
};

class ConditionGroup : public virtual IBase {
public:
    // Watches the source's value and tests it with the predicate, which is
    // not owned: it must outlive the group (the descriptor type keeps its
    // conditions' predicates). Re-evaluates.
    virtual void addTerm(IView* source, Predicate* predicate) = 0;
    // The next alternative, made on the first call with the same host and
    // mode; the caller adds its terms.
    virtual ConditionGroup* alternative() = 0;
    // The view follows the condition; disabled or hidden at once when the
    // condition is false.
    virtual void addView(IView* view) = 0;
    // Evaluates the whole chain from its root and applies a changed result
    // to the root's views; true when the result changed.
    virtual bool evaluate() = 0;
    // The last evaluated result of the chain.
    virtual bool state() = 0;
};

// host may be null (nothing is told). hide: show and hide the views rather
// than enable and disable them.
ConditionGroup* createConditionGroup(IConditionHost* host, bool hide);
