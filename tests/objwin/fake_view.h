// A field view for the object pane's and conditions' tests: a value it
// publishes to its listeners, nestable enable and show counts, and the
// changed, valid and repair flags a test sets.
#pragma once

#include "base/vector.h"
#include "views/view.h"

class FakeView : public IView {
public:
    explicit FakeView(unsigned int value = 0) : number(value) {}

    void* value() override { return hasValue ? &number : nullptr; }
    void addValueListener(EventListener* l) override {
        listeners.push_back(Reference<EventListener>(l));
    }
    void removeValueListener(EventListener* l) override {
        for (unsigned int i = 0; i < listeners.size(); ++i)
            if (listeners[i].get() == l) {
                listeners.erase(listeners.begin() + i);
                return;
            }
    }
    // Changes the value as the user would and tells the listeners.
    void set(unsigned int value) {
        number = value;
        changed = true;
        vector<Reference<EventListener>> copy(listeners);
        for (Reference<EventListener>& l : copy) {
            Reference<IBase> event(createEvent());
            l->onEvent(event);
        }
    }

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {
        ++reloads;
        changed = false;
    }
    void save() override {
        ++saves;
        changed = false;
    }
    bool isChanged() override { return changed; }
    void enable() override { ++enabled; }
    void disable() override { --enabled; }
    void show() override { ++shown; }
    void hide() override { --shown; }
    bool isActive() override { return enabled >= 0 && shown >= 1; }
    bool isValid() override { return valid; }
    void explainError(string& title, string& text) override {
        title = errorTitle("field");
        text = errorText("field", "number");
    }
    bool resolve(EventListener* done) override {
        if (!repairs)
            return false;
        pending = done;
        return true;
    }
    void cancelResolve() override { pending = nullptr; }

    unsigned int number;
    bool hasValue = true;
    bool changed = false;
    bool valid = true;
    bool repairs = false;
    int enabled = 0;
    int shown = 1;
    int reloads = 0;
    int saves = 0;
    Reference<EventListener> pending;
    vector<Reference<EventListener>> listeners;
};
