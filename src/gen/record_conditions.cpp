// The form fields that follow their conditions on the object's record (see
// record_conditions.h). A source view without a widget joins the object's
// view group, which reloads and updates it on every change of the object;
// it then tells its listeners, the form's condition groups, whose terms
// judge the record through the slot's conditions.
//
// A record that comes while the user edits may turn a field with an edit
// read-only or hidden. The form then sends only what the device still
// allows: the edit stays in the field (shown, greyed, when read-only) and
// goes again with the field should the device allow it once more before
// the commit; otherwise the commit leaves it out, as any read-only or
// hidden field, and tells the user which edits it did not send and why.
#include "gen/record_conditions.h"

#include "data/error_text.h"
#include "data/predicate.h"
#include "views/shared_edit.h"
#include "views/view.h"
#include "gen/slot.h"
#include "gen/slot_condition.h"
#include "gen/views.h"
#include "objwin/condition_group.h"
#include "objwin/object_pane.h"
#include "widgets/listener_list.h"

namespace {

// Holds while no condition around the slot hides it.
class ShownTest : public Predicate {
public:
    explicit ShownTest(Slot* slot) : m_slot(slot) {}
    bool test(void const* record) override {
        return record && !slotHidden(m_slot, const_cast<void*>(record));
    }

private:
    Slot* m_slot;
};

// Holds while the slot's own condition leaves it writable.
class WritableTest : public Predicate {
public:
    explicit WritableTest(SlotCondition* condition) : m_condition(condition) {}
    bool test(void const* record) override {
        return record && !m_condition->makesReadOnly(const_cast<void*>(record));
    }

private:
    SlotCondition* m_condition;
};

// The record as a watched value; it owns the tests the groups make of it,
// which the groups' terms hold it for. It registers after the form's fields,
// so the fields have reloaded or updated when it tells the groups.
class RecordSource : public IView {
public:
    explicit RecordSource(void* record) : m_record(record) {}
    ~RecordSource() override {
        for (Predicate* test : m_tests)
            delete test;
    }

    // A test the source owns; follow adds the field it governs: read-only
    // (or hidden) while it fails.
    void keep(Predicate* test) { m_tests.push_back(test); }
    void follow(Predicate* test, IView* view, bool hides, string const& title) {
        m_governed.push_back(Governed{test, Reference<IView>(view), hides, title, string()});
    }

    void* value() override { return m_record; }
    void addValueListener(EventListener* listener) override { m_listeners.add(listener); }
    void removeValueListener(EventListener* listener) override { m_listeners.remove(listener); }
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    // The fields showed the record: no edit is left to withhold.
    void reload() override {
        m_withheld.clear();
        m_listeners.fireEvent();
    }
    // A record came: edits of fields it turns off are withheld. A field
    // reloads from the record while it is off (it counts as unchanged
    // then), so its edit is shown again here after each record, and once
    // the field is on again it is a pending edit as before.
    void update() override {
        vector<Governed> editing;
        for (Governed const& field : m_governed)
            if (field.view->isActive() && field.view->isChanged())
                editing.push_back(withText(field));
        m_listeners.fireEvent();
        for (Governed const& field : editing)
            if (!field.test->test(m_record))
                m_withheld.push_back(field);
        vector<Governed> still;
        for (Governed const& field : m_withheld) {
            if (ISharedEdit* edit = sharedEditOf(field.view))
                edit->followEdit(field.text);
            if (!field.view->isActive())
                still.push_back(field);
        }
        m_withheld = still;
    }
    // The commit leaves the withheld edits out (the fields reload in their
    // own save) and says so.
    void save() override {
        if (m_withheld.empty())
            return;
        string text("The device changed while you edited; these edits were not sent:");
        for (Governed const& field : m_withheld)
            text += "\n" + field.title + (field.hides ? " is hidden now" : " is read-only now");
        m_withheld.clear();
        showError("Not sent", text);
    }
    // Withheld edits are still to be told of by a commit.
    bool isChanged() override { return !m_withheld.empty(); }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    struct Governed {
        Predicate* test;
        Reference<IView> view;
        bool hides;
        string title;
        // What the field showed when its edit was withheld.
        string text;
    };

    static ISharedEdit* sharedEditOf(IView* view) {
        return static_cast<ISharedEdit*>(view->cast(SHARED_EDIT_ID));
    }

    static Governed withText(Governed field) {
        if (ISharedEdit* edit = sharedEditOf(field.view))
            field.text = edit->editText();
        return field;
    }

    void* m_record;
    vector<Predicate*> m_tests;
    vector<Governed> m_governed;
    vector<Governed> m_withheld;
    ListenerList m_listeners;
};

// The source takes the test over whether or not the pane makes a group.
void govern(IObjectPane* pane, bool hide, RecordSource* source, Predicate* test, IView* view,
            string const& title) {
    source->keep(test);
    ConditionGroup* group = pane->createCondition(hide);
    if (!group)
        return;
    source->follow(test, view, hide, title);
    group->addTerm(source, test);
    group->addView(view);
}

} // namespace

void followRecordConditions(IObjectPane* pane, void* record, Views& views) {
    vector<Views::Follower> followers;
    views.takeFollowers(followers);
    Reference<RecordSource> source;
    for (Views::Follower const& follower : followers) {
        IView* view = views.at(follower.slot->index());
        if (!view)
            continue;
        if (!source) {
            source = new RecordSource(record);
            pane->registerView(nullptr, source.get());
        }
        string title = follower.slot->getTitle();
        if (mayBeHidden(follower.slot))
            govern(pane, true, source, new ShownTest(follower.slot), view, title);
        SlotCondition* condition = follower.slot->condition();
        if (!follower.readOnly && condition && condition->hasMakeRo())
            govern(pane, false, source, new WritableTest(condition), view, title);
    }
}
