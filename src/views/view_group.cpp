// The views of one object in a form (see view_group.h). Validation offers
// every active invalid view a background repair and counts the ones that
// start; the completion listener counts them down and wakes the waiting
// caller after the last.
#include "views/view_group.h"

#include <string.h>

#include "base/string.h"
#include "base/vector.h"
#include "data/change_events.h"
#include "data/object.h"
#include "views/shared_edit.h"
#include "views/view.h"

namespace {

class ViewGroupImpl : public ViewGroup, private IEditHub {
public:
    ViewGroupImpl(IObject* object, IObjectOwner* owner)
        : m_object(object), m_owner(owner), m_running(0) {
        m_changeListener = createMemberListener(this, &ViewGroupImpl::onObjectChanged);
        if (m_owner)
            m_owner->addListener(m_object, m_changeListener);
    }

    ~ViewGroupImpl() override {
        if (m_owner)
            m_owner->removeListener(m_object, m_changeListener);
        detachRepairs();
        for (unsigned int i = 0; i < m_views.size(); ++i)
            if (ISharedEdit* shared = sharedEditOf(m_views[i]))
                shared->setEditHub(nullptr);
    }

    void add(char const* name, IView* view) override {
        m_names.push_back(name);
        m_views.push_back(Reference<IView>(view));
        if (ISharedEdit* shared = sharedEditOf(view))
            shared->setEditHub(this);
    }

    IView* find(char const* name) override {
        for (unsigned int i = 0; i < m_names.size(); ++i)
            if (m_names[i] && name && strcmp(m_names[i], name) == 0)
                return m_views[i];
        return nullptr;
    }

    IObject* object() override { return m_object; }

    bool validate(string& title, string& text) override {
        detachRepairs();
        m_completion = createDetachableListener(this, &ViewGroupImpl::onRepairDone);
        m_waiting = nullptr;
        IView* firstInvalid = nullptr;
        for (unsigned int i = 0; i < m_views.size(); ++i) {
            IView* view = m_views[i];
            if (!view->isActive() || view->isValid())
                continue;
            if (!firstInvalid)
                firstInvalid = view;
            if (view->resolve(m_completion))
                ++m_running;
        }
        if (!firstInvalid)
            return true;
        firstInvalid->explainError(title, text);
        return false;
    }

    bool waitForResolve(EventListener* listener) override {
        if (m_running == 0)
            return false;
        m_waiting = listener;
        return true;
    }

    void cancelResolve() override {
        if (m_running == 0)
            return;
        m_waiting = nullptr;
        detachRepairs();
        for (unsigned int i = 0; i < m_views.size(); ++i)
            m_views[i]->cancelResolve();
    }

    bool isChanged() override {
        for (unsigned int i = 0; i < m_views.size(); ++i)
            if (m_views[i]->isChanged())
                return true;
        return false;
    }

    // One line per edited value: of the views that show one value (a field
    // and its alias) the one the user typed into last tells the edit.
    void describeEdits(vector<string>& out) override {
        for (unsigned int i = 0; i < m_views.size(); ++i) {
            if (tellsAnothersEdit(i))
                continue;
            string edit = m_views[i]->describeEdit();
            if (!edit.empty())
                out.push_back(edit);
        }
    }

    void reload() override {
        for (unsigned int i = 0; i < m_views.size(); ++i)
            m_views[i]->reload();
    }

    // Views the user changed write last: where two views show one value (the
    // same field on two tabs), the untouched one must not write its old
    // value over the edit.
    void save() override {
        vector<Reference<IView>> changed;
        for (unsigned int i = 0; i < m_views.size(); ++i) {
            if (m_views[i]->isChanged())
                changed.push_back(m_views[i]);
            else
                m_views[i]->save();
        }
        for (Reference<IView>& view : changed)
            view->save();
    }

    void update() override {
        for (unsigned int i = 0; i < m_views.size(); ++i)
            m_views[i]->update();
    }

private:
    static ISharedEdit* sharedEditOf(IView* view) {
        return static_cast<ISharedEdit*>(view->cast(SHARED_EDIT_ID));
    }

    static bool sameValue(ISharedEdit* one, ISharedEdit* other) {
        return one->editPlace() == other->editPlace() && one->editReader() == other->editReader();
    }

    // The view of the same value the user typed into last, or null.
    IView* lastTypedLike(ISharedEdit* shared) {
        for (IView* typed : m_lastTyped)
            if (sameValue(sharedEditOf(typed), shared))
                return typed;
        return nullptr;
    }

    // Another changed view shows the same value and tells its edit: the one
    // typed into last, else the first of them.
    bool tellsAnothersEdit(unsigned int index) {
        IView* view = m_views[index];
        ISharedEdit* shared = sharedEditOf(view);
        if (!shared || !shared->editPlace())
            return false;
        IView* typed = lastTypedLike(shared);
        if (typed && typed != view && typed->isChanged())
            return true;
        if (typed == view)
            return false;
        for (unsigned int i = 0; i < index; ++i) {
            ISharedEdit* other = sharedEditOf(m_views[i]);
            if (other && sameValue(other, shared) && m_views[i]->isChanged())
                return true;
        }
        return false;
    }

    void noteTyped(ISharedEdit* source) {
        IView* view = nullptr;
        for (unsigned int i = 0; i < m_views.size() && !view; ++i)
            if (sharedEditOf(m_views[i]) == source)
                view = m_views[i];
        if (!view)
            return;
        for (unsigned int i = 0; i < m_lastTyped.size(); ++i)
            if (sameValue(sharedEditOf(m_lastTyped[i]), source)) {
                m_lastTyped[i] = view;
                return;
            }
        m_lastTyped.push_back(view);
    }

    // Every other view of the same place and reader shows the edit as its
    // own.
    void onUserEdit(ISharedEdit* source) override {
        void const* place = source->editPlace();
        void const* reader = source->editReader();
        if (!place)
            return;
        noteTyped(source);
        Reference<ViewGroup> keep(this);
        string text = source->editText();
        for (unsigned int i = 0; i < m_views.size(); ++i) {
            ISharedEdit* other = sharedEditOf(m_views[i]);
            if (other && other != source && other->editPlace() == place &&
                other->editReader() == reader)
                other->followEdit(text);
        }
    }

    void onObjectChanged(IBase* event) {
        if (event && asContainerEvent(event)->getKind() == CONTAINER_REMOVED)
            return;
        Reference<ViewGroup> keep(this);
        update();
    }

    void onRepairDone(IBase*) {
        if (m_running == 0 || --m_running > 0 || !m_waiting)
            return;
        Reference<ViewGroup> keep(this);
        Reference<EventListener> waiting(m_waiting);
        Reference<IBase> event(createEvent());
        waiting->onEvent(event);
    }

    void detachRepairs() {
        if (m_completion)
            m_completion->detach();
        m_completion = nullptr;
        m_running = 0;
    }

    Reference<IObject> m_object;
    Reference<IObjectOwner> m_owner;
    Reference<EventListener> m_changeListener;
    vector<Reference<IView>> m_views;
    vector<char const*> m_names;
    // Per value shown by linked views, the view the user typed into last
    // (views of the group, held by it).
    vector<IView*> m_lastTyped;
    // Counts the repairs of one validation round down. A new round, a
    // cancel and the group's end detach it, so that a late completion of an
    // abandoned repair counts for nothing and never reaches a group that is
    // gone.
    Reference<DetachableListener<ViewGroupImpl>> m_completion;
    Reference<EventListener> m_waiting;
    unsigned int m_running;
};

} // namespace

ViewGroup* createViewGroup(IObject* object, IObjectOwner* owner) {
    return new ViewGroupImpl(object, owner);
}
