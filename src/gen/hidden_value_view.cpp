// The hidden value view.
#include "gen/hidden_value_view.h"

#include "base/vector.h"
#include "fields/view.h"
#include "uik/event.h"

namespace {

class HiddenValueView : public IView {
public:
    explicit HiddenValueView(void* value) : m_value(value) {}

    void* value() override { return m_value; }
    void addValueListener(EventListener* listener) override {
        m_listeners.push_back(Reference<EventListener>(listener));
    }
    // The first equal entry goes.
    void removeValueListener(EventListener* listener) override {
        for (unsigned int i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i].get() == listener) {
                m_listeners.erase(m_listeners.begin() + i);
                return;
            }
    }

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    // One fresh event to every listener; none is made without listeners.
    void reload() override {
        if (m_listeners.empty())
            return;
        Reference<IBase> event(createEvent());
        vector<Reference<EventListener>> listeners = m_listeners;
        for (Reference<EventListener> const& listener : listeners)
            listener->onEvent(event);
    }
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    void* m_value;
    vector<Reference<EventListener>> m_listeners;
};

} // namespace

IView* hiddenValueView(void* value) {
    return new HiddenValueView(value);
}
