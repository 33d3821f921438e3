// The sub-object list (see sub_object_list.h). Every alternative keeps its
// own view group over the list's object and the views placed for it, so
// switching alternatives hides one set and shows the other; form-wide
// operations (save, validate, repairs) reach only the alternative shown,
// and the groups of nested objects added under an alternative go with it.
// Broken calls from descriptor files (a view before the first case, a
// discriminator field not 4 bytes wide) are logged and ignored.
#include "objwin/sub_object_list.h"

#include "base/stream.h"
#include "data/object.h"
#include "views/view_group.h"
#include "objwin/condition_group.h"
#include "objwin/object_grid.h"
#include "objwin/view_placement.h"
#include "uik/tabs.h"
#include "widgets/field_pane.h"

#include <string.h>

namespace {

// The only field width accepted as a discriminator. The member type must be the generic type of
// this many bytes, or the Discriminator is invalid.
unsigned int const DISCRIMINATOR_BYTES = 4;

// Where the discriminator's value comes from: a view's published value, or
// a 32-bit field of an object whose owner reports its changes.
class Discriminator {
public:
    // Over a view no field is used. m_field is still initialised so the destructor's destroy stays
    // paired with an init in both constructors.
    Discriminator(IView* view) : m_view(view), m_field(), m_valid(true) { init(m_field); }
    Discriminator(IObject* source, member const& field)
        : m_source(source), m_valid(field.type == mbr_type_generic(DISCRIMINATOR_BYTES)) {
        init(m_field, field);
        if (!m_valid)
            logStream << "sub-object list: the discriminator field is no 32-bit number" << endl;
    }
    ~Discriminator() { destroy(m_field); }

    // A field that tells its listeners only committed edits is followed
    // as the user types too.
    void listen(EventListener* listener) {
        // A view source is followed through its value listeners and, when the view offers one, its
        // typed-changes source. An object source is followed through its owner, and only when the
        // field is valid and an owner exists; otherwise choose runs only through reload.
        if (m_view) {
            m_view->addValueListener(listener);
            if (INotifySource* typed = typedChanges())
                typed->addListener(listener);
        } else if (m_valid && m_source->getOwner())
            m_source->getOwner()->addListener(m_source, listener);
    }
    // Mirrors listen step for step, so the listener leaves each place it was added to.
    void stopListening(EventListener* listener) {
        if (m_view) {
            m_view->removeValueListener(listener);
            if (INotifySource* typed = typedChanges())
                typed->removeListener(listener);
        } else if (m_valid && m_source->getOwner())
            m_source->getOwner()->removeListener(m_source, listener);
    }
    // A pointer to the 32-bit value, or null when there is none.
    void const* value(unsigned int& copy) {
        // The value is copied into the caller's variable, and that copy is what is returned. A
        // view's value is thus read as exactly sizeof(unsigned int) bytes.
        void const* value = nullptr;
        if (m_view)
            value = m_view->value();
        else if (m_valid)
            value = fieldOf(m_field, static_cast<IObject*>(m_source.get()));
        if (!value)
            return nullptr;
        memcpy(&copy, value, sizeof copy);
        return &copy;
    }

private:
    INotifySource* typedChanges() {
        // Null when the view's cast offers no typed-changes source.
        return static_cast<INotifySource*>(m_view->cast(TYPED_CHANGES_ID));
    }

    // Declared and never defined, so a Discriminator cannot be copied. Each one belongs to the
    // single List that deletes it.
    Discriminator(Discriminator const&);
    Discriminator& operator=(Discriminator const&);

    Reference<IView> m_view;
    Reference<IObject> m_source;
    member m_field;
    bool m_valid;
};

struct Alternative : IBase {
    // A test function, when set, decides alone and also sees a null value. A value list never
    // matches a missing value. Example: values {2, 5} match a discriminator of 5 but not 3.
    bool matches(void const* value) {
        if (test)
            return test(value, context);
        if (!value)
            return false;
        unsigned int v = *static_cast<unsigned int const*>(value);
        for (unsigned int i = 0; i < values.size(); ++i)
            if (values[i] == v)
                return true;
        return false;
    }
    vector<unsigned int> values;
    SubListCaseTest test = nullptr;
    void* context = nullptr;
    // The alternative's own group first, then those of nested objects.
    vector<Reference<ViewGroup>> groups;
    // Views placed while this alternative was the last one added. Without a tab page they are
    // shown and hidden with it.
    vector<Reference<IView>> views;
};

class List : public SubObjectList {
public:
    List(IFieldPane* container, IObject* object, Discriminator* discriminator, ITabbedPane* tabs,
         int page)
        : m_object(object), m_discriminator(discriminator), m_container(container), m_tabs(tabs),
          m_page(page) {
        // Every change of the discriminator runs choose. The listener is removed in the destructor
        // before the discriminator is deleted.
        m_listener = createMemberListener(this, &List::onDiscriminatorChanged);
        m_discriminator->listen(m_listener);
    }
    ~List() override {
        // Stopping comes before the delete because stopListening still needs the discriminator's
        // view or source.
        m_discriminator->stopListening(m_listener);
        delete m_discriminator;
    }

    // --- IView ---
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {
        // Every alternative's groups reload, not just the current one's, so a hidden alternative
        // is fresh when it is switched to. The loop runs over a copy, so a reload that re-enters
        // choose cannot disturb it.
        vector<Reference<Alternative>> cases(m_cases);
        for (Reference<Alternative>& alternative : cases)
            for (Reference<ViewGroup>& group : alternative->groups)
                group->reload();
        choose();
    }
    void update() override {
        vector<Reference<Alternative>> cases(m_cases);
        for (Reference<Alternative>& alternative : cases)
            for (Reference<ViewGroup>& group : alternative->groups)
                group->update();
    }
    // Only the shown alternative saves. Edits under hidden alternatives are neither saved nor
    // counted by isChanged.
    void save() override {
        if (!m_current)
            return;
        for (Reference<ViewGroup>& group : m_current->groups)
            group->save();
    }
    bool isChanged() override {
        if (m_current)
            for (Reference<ViewGroup>& group : m_current->groups)
                if (group->isChanged())
                    return true;
        return false;
    }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    void show() override {}
    void hide() override {}
    // The first failing group stores its title and text for explainError, and later groups are not
    // checked.
    bool isValid() override {
        if (m_current)
            for (Reference<ViewGroup>& group : m_current->groups)
                if (!group->validate(m_errorTitle, m_errorText))
                    return false;
        return true;
    }
    void explainError(string& title, string& text) override {
        title = m_errorTitle;
        text = m_errorText;
    }
    // Every group of the current alternative is asked, even after one reports running, so all of
    // its repairs start. The result is true when any of them is still running.
    bool resolve(EventListener* done) override {
        bool running = false;
        if (m_current)
            for (Reference<ViewGroup>& group : m_current->groups)
                if (group->waitForResolve(done))
                    running = true;
        return running;
    }
    void cancelResolve() override {
        if (m_current)
            cancelRepairs(m_current);
    }

    // --- SubObjectList ---
    void addCase(vector<unsigned int> const& values) override {
        // The new alternative's own group becomes the receiver. append also makes it current when
        // there is none yet.
        Reference<Alternative> alternative(new Alternative);
        alternative->values = values;
        append(alternative);
    }
    void addCase(SubListCaseTest test, void* context) override {
        Reference<Alternative> alternative(new Alternative);
        alternative->test = test;
        alternative->context = context;
        append(alternative);
    }
    void addObjectGrid(string const& title, unsigned int columns) override {
        // The grid is added without a caption and goes through the same case check as any other
        // view.
        addView(createObjectGrid(m_object, title, columns), string());
    }
    void addView(IView* view, string const& caption) override {
        // The reference is taken before any early return, so a refused view made with count 0 is
        // released rather than left behind.
        Reference<IView> hold(view);
        if (!view)
            return;
        if (m_cases.empty()) {
            logStream << "sub-object list: a view added before the first case is ignored" << endl;
            return;
        }
        Reference<Alternative> last(m_cases.back());
        // The view is registered without a name with the receiving group. That is the last
        // alternative's own group, or an object group chosen by setObject.
        m_receiver->add(nullptr, view);
        last->views.push_back(hold);
        placeView(m_container, view, caption);
        // Without tabs, a view added under any alternative but the current one is hidden at once.
        // Example: the first case is current, so views added after the second addCase start
        // hidden. With tabs, page visibility does the switching.
        if (!m_tabs && last != m_current)
            view->hide();
    }
    void addView(IView* view, ConditionGroup* condition, string const& caption) override {
        // The view is held across both calls. Once the first case exists, the other addView keeps
        // it, so the condition can be given it too.
        Reference<IView> hold(view);
        addView(view, caption);
        // The other addView takes every view once the first case exists.
        if (view && condition && !m_cases.empty())
            condition->addView(view);
    }
    IObject* setObject(IObject* object) override {
        // After the first case there is always a receiver, so m_object is answered only before any
        // case exists.
        IObject* previous = m_receiver ? m_receiver->object() : m_object.get();
        if (!object || m_cases.empty())
            return previous;
        // An object that already has a group under the last alternative
        // gets it back (the generator restores the previous object so).
        for (Reference<ViewGroup>& group : m_cases.back()->groups)
            if (group->object() == object) {
                m_receiver = group;
                return previous;
            }
        // The object's group is bound to its owner and joins the last alternative's groups. It
        // therefore takes part in that alternative's save, validation and repairs.
        m_receiver = createViewGroup(object, object->getOwner());
        m_cases.back()->groups.push_back(m_receiver);
        return previous;
    }
    void choose() override {
        // Holds the list itself, so a listener or view reacting during the switch cannot free it
        // mid-call.
        Reference<IBase> hold(static_cast<IView*>(this));
        unsigned int copy = 0;
        void const* value = m_discriminator->value(copy);
        Reference<Alternative> match;
        // The first matching alternative in insertion order wins. A value listed under two cases
        // always goes to the earlier one.
        for (Reference<Alternative>& alternative : m_cases)
            if (alternative->matches(value)) {
                match = alternative;
                break;
            }
        // The same alternative as before changes nothing, for example on repeated events carrying
        // an unchanged value.
        if (match == m_current)
            return;
        // No match leaves no alternative shown: the tab page is hidden, or the container is laid
        // out again with the old views hidden.
        if (!match) {
            dropCurrent();
            if (m_tabs)
                m_tabs->setTabVisible(m_page, false);
            else
                m_container->relayout();
            return;
        }
        // The tab page is shown again only when coming from no alternative. Switching between two
        // matches leaves it visible.
        if (!m_current && m_tabs)
            m_tabs->setTabVisible(m_page, true);
        // The old alternative is dropped first, so its repairs are cancelled and its views hidden
        // before the new views show.
        dropCurrent();
        m_current = match;
        if (!m_tabs) {
            for (Reference<IView>& view : m_current->views)
                view->show();
            m_container->relayout();
        }
    }

private:
    void append(Alternative* alternative) {
        // The alternative's own group, over the list's object with no owner, always sits at index
        // 0. Object groups from setObject come after it.
        alternative->groups.push_back(Reference<ViewGroup>(createViewGroup(m_object, nullptr)));
        m_cases.push_back(Reference<Alternative>(alternative));
        m_receiver = alternative->groups[0];
        if (!m_current)
            m_current = alternative;
    }
    void cancelRepairs(Alternative* alternative) {
        for (Reference<ViewGroup>& group : alternative->groups)
            group->cancelResolve();
    }
    // m_current is cleared before repairs are cancelled, so anything re-entering during the cancel
    // sees no current alternative.
    void dropCurrent() {
        if (!m_current)
            return;
        Reference<Alternative> old(m_current);
        m_current = nullptr;
        cancelRepairs(old);
        if (!m_tabs)
            for (Reference<IView>& view : old->views)
                view->hide();
    }
    void onDiscriminatorChanged(IBase*) { choose(); }

    Reference<IObject> m_object;
    // Owned through a plain pointer and deleted in the destructor.
    Discriminator* m_discriminator;
    Reference<EventListener> m_listener;
    Reference<IFieldPane> m_container;
    vector<Reference<Alternative>> m_cases;
    Reference<Alternative> m_current;
    string m_errorTitle;
    string m_errorText;
    // Where addView registers views. It is set by append and by setObject.
    Reference<ViewGroup> m_receiver;
    Reference<ITabbedPane> m_tabs;
    // Used only together with m_tabs.
    int m_page;
};

} // namespace

SubObjectList* createSubObjectList(IFieldPane* container, IObject* object, IView* discriminator,
                                   ITabbedPane* tabs, int page) {
    return new List(container, object, new Discriminator(discriminator), tabs, page);
}

SubObjectList* createSubObjectList(IFieldPane* container, IObject* object, IObject* source,
                                   member const& field, ITabbedPane* tabs, int page) {
    return new List(container, object, new Discriminator(source, field), tabs, page);
}
