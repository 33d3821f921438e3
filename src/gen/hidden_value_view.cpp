// The hidden value view.
#include "gen/hidden_value_view.h"

#include "views/view.h"
#include "widgets/listener_list.h"

namespace {

// Nothing is placed in the form: there is no label and no widget. save does nothing and isChanged
// is false, so the record is never written through this view.
class HiddenValueView : public IView {
public:
    explicit HiddenValueView(void* value) : m_value(value) {}

    void* value() override { return m_value; }
    // Listeners hear only reloads, since no edit can happen here.
    void addValueListener(EventListener* listener) override { m_listeners.add(listener); }
    // The first equal entry goes.
    void removeValueListener(EventListener* listener) override { m_listeners.remove(listener); }

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    // A fresh event to every listener.
    void reload() override { m_listeners.fireEvent(); }
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    // Always active and valid, with nothing for explainError to fill in.
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    void* m_value;
    ListenerList m_listeners;
};

} // namespace

IView* hiddenValueView(void* value) {
    return new HiddenValueView(value);
}
