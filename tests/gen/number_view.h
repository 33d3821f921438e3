// A form view for tests of the value lists: it publishes one u32 (or none)
// and tells its value listeners when a test sets it. It has no widget, so it
// builds natively.
#pragma once

#include "base/vector.h"
#include "views/view.h"

class NumberView : public IView {
public:
    explicit NumberView(unsigned int v) : number(v) {}
    void* value() override { return present ? &number : nullptr; }
    void addValueListener(EventListener* l) override { m_listeners.push_back(l); }
    void removeValueListener(EventListener* l) override {
        for (unsigned int i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i].get() == l) {
                m_listeners.erase(m_listeners.begin() + i);
                return;
            }
    }
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {}
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

    void set(unsigned int v) {
        number = v;
        vector<Reference<EventListener>> now(m_listeners);
        for (unsigned int i = 0; i < now.size(); ++i)
            now[i]->onEvent(nullptr);
    }
    bool watched() const { return !m_listeners.empty(); }

    unsigned int number;
    bool present = true;

private:
    vector<Reference<EventListener>> m_listeners;
};
