// The field condition group (see condition_group.h). The sources' value
// listeners are removed when the group goes, so a view that outlives the
// form never calls a dead group; an alternative's link back to its parent
// is a plain pointer, so a chain is no reference cycle.
#include "objwin/condition_group.h"

#include "base/vector.h"
#include "views/view.h"
#include "data/predicate.h"

namespace {

class Condition : public ConditionGroup {
public:
    Condition(IConditionHost* host, bool hide, Condition* parent)
        : m_parent(parent), m_host(host), m_hide(hide) {
        m_listener = createMemberListener(this, &Condition::onValueChanged);
    }

    ~Condition() override {
        if (m_alternative)
            m_alternative->m_parent = nullptr;
        for (Term& term : m_terms)
            term.source->removeValueListener(m_listener);
    }

    void addTerm(IView* source, Predicate* predicate) override {
        if (!source)
            return;
        source->addValueListener(m_listener);
        m_terms.push_back(Term{source, predicate});
        evaluate();
    }

    ConditionGroup* alternative() override {
        if (!m_alternative)
            m_alternative = new Condition(m_host, m_hide, this);
        return m_alternative.get();
    }

    void addView(IView* view) override {
        if (!view)
            return;
        m_views.push_back(Reference<IView>(view));
        if (!m_state)
            apply(view, false);
    }

    bool evaluate() override {
        Condition* root = this;
        while (root->m_parent)
            root = root->m_parent;
        return root->evaluateAsRoot();
    }

    bool state() override {
        Condition* root = this;
        while (root->m_parent)
            root = root->m_parent;
        return root->m_state;
    }

private:
    struct Term {
        Reference<IView> source;
        Predicate* predicate;
    };

    // The chain holds when any group's terms hold, the root first; the walk
    // goes to the chain's end.
    bool evaluateAsRoot() {
        bool result = false;
        for (Condition* group = this; group && !result; group = group->m_alternative.get())
            result = group->termsHold();
        if (result == m_state)
            return false;
        m_state = result;
        for (Reference<IView>& view : m_views)
            apply(view.get(), result);
        if (m_host)
            m_host->conditionApplied(this, m_hide);
        return true;
    }

    // An inactive source fails the group; a source without a value is not
    // tested.
    bool termsHold() {
        for (Term& term : m_terms) {
            if (!term.source->isActive())
                return false;
            void* value = term.source->value();
            if (value && !(term.predicate && term.predicate->test(value)))
                return false;
        }
        return true;
    }

    void apply(IView* view, bool on) {
        if (m_hide) {
            if (on)
                view->show();
            else
                view->hide();
        } else if (on) {
            view->enable();
        } else {
            view->disable();
        }
    }

    void onValueChanged(IBase*) { evaluate(); }

    Reference<EventListener> m_listener;
    vector<Term> m_terms;
    // Not counted: the parent holds its alternative, and clears this when
    // it goes.
    Condition* m_parent;
    Reference<Condition> m_alternative;
    IConditionHost* m_host;
    vector<Reference<IView>> m_views;
    bool m_state = true;
    bool m_hide;
};

} // namespace

ConditionGroup* createConditionGroup(IConditionHost* host, bool hide) {
    return new Condition(host, hide, nullptr);
}
