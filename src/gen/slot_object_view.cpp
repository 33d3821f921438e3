// The nested object's group view (see slot_object_view.h).
#include "gen/slot_object_view.h"

#include "base/reference.h"
#include "base/vector.h"
#include "views/view.h"
#include "gen/views.h"

namespace {

// A grouping view with no window: each enable, disable, show or hide is passed to every member
// view, while its own counters decide isActive.
class ObjectView : public IView {
public:
    // Counters start at 0 enabled and 1 shown, so a new group is active. The heading comes first,
    // and null entries of the list are skipped.
    ObjectView(IView* heading, Views const& members) : m_enabled(0), m_shown(1) {
        if (heading)
            m_members.push_back(Reference<IView>(heading));
        for (unsigned int i = 0; i < members.size(); ++i)
            if (IView* view = members.at(static_cast<int>(i)))
                m_members.push_back(Reference<IView>(view));
    }

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    // The member views reload, save and validate in the nested object's own
    // group of the form.
    void reload() override {}
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {
        // Counted, not flagged: two disables and one enable leave m_enabled at -1, so the group
        // stays inactive until a second enable.
        ++m_enabled;
        for (Reference<IView>& view : m_members)
            view->enable();
    }
    void disable() override {
        --m_enabled;
        for (Reference<IView>& view : m_members)
            view->disable();
    }
    // One hide from the starting count of 1 makes the group inactive. A matching show restores it,
    // and the enable count must not be negative.
    bool isActive() override { return m_enabled >= 0 && m_shown > 0; }
    void show() override {
        ++m_shown;
        for (Reference<IView>& view : m_members)
            view->show();
    }
    void hide() override {
        --m_shown;
        for (Reference<IView>& view : m_members)
            view->hide();
    }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    vector<Reference<IView>> m_members;
    int m_enabled;
    int m_shown;
};

} // namespace

IView* objectView(IView* heading, Views const& members) {
    return new ObjectView(heading, members);
}
