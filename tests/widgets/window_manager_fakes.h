// Fakes for the window manager: windows that only keep bounds and a stacking
// place, a window system over them, a host that counts its calls, producers
// that make such windows, and a provider that answers lookups now, later or
// with null. Shared by the native tests and the fuzz target.
#pragma once

#include "uik/pack.h"
#include "uik/provider.h"
#include "uik/settings_manager.h"
#include "widgets/window_manager.h"

#include <map>
#include <string>
#include <vector>

struct FakeToolWindow : IBase {
    void* cast(unsigned int id) override { return id == 1 ? this : IBase::cast(id); }
    Point preferred{200, 100};
    Rect bounds;
    bool maximized = false;
    bool visible = false;
    bool destroyed = false;
    EventListener* destroyListener = nullptr;
    std::string label;
    Reference<IPersistent> persistent;
};

inline FakeToolWindow* fakeOf(IWindow* window) {
    return static_cast<FakeToolWindow*>(static_cast<void*>(window));
}

struct FakeDestroyEvent : IBase {
    explicit FakeDestroyEvent(IWindow* w) : window(w) {}
    IWindow* window;
};

class FakeWindowSystem : public IToolWindowSystem {
public:
    void attach(IWindow*, IWindow* window, EventListener* listener) override {
        FakeToolWindow* w = fakeOf(window);
        w->addRef();
        w->destroyListener = listener;
        stack.insert(stack.begin(), w);
    }
    void removeDestroyListener(IWindow* window, EventListener*) override {
        fakeOf(window)->destroyListener = nullptr;
    }
    IWindow* destroyedWindow(IBase* event) override {
        return static_cast<FakeDestroyEvent*>(event)->window;
    }
    Point computeSize(IWindow* window, int w, int) override {
        return w == 0 ? Point(50, 30) : fakeOf(window)->preferred;
    }
    Rect getBounds(IWindow* window) override { return fakeOf(window)->bounds; }
    Rect getRestoreBounds(IWindow* window) override { return fakeOf(window)->bounds; }
    void setBounds(IWindow* window, Rect const& r) override { fakeOf(window)->bounds = r; }
    bool isMaximized(IWindow* window) override { return fakeOf(window)->maximized; }
    void maximize(IWindow* window, bool m) override { fakeOf(window)->maximized = m; }
    void show(IWindow* window) override {
        fakeOf(window)->visible = true;
        shown.push_back(fakeOf(window)->label);
    }
    void focus(IWindow*) override { ++focusCalls; }
    void destroy(IWindow* window) override {
        FakeToolWindow* w = fakeOf(window);
        if (w->destroyed)
            return;
        w->destroyed = true;
        for (unsigned int i = 0; i < stack.size(); ++i) {
            if (stack[i] == w)
                stack.erase(stack.begin() + i);
        }
        if (w->destroyListener) {
            Reference<IBase> event(new FakeDestroyEvent(window));
            w->destroyListener->onEvent(event);
        }
        w->release();
    }
    void setVisible(IWindow*, bool visible) override { workspaceToggles.push_back(visible); }
    void stackingOrder(IWindow*, vector<IWindow*>& out) override {
        for (FakeToolWindow* w : stack)
            out.push_back(static_cast<IWindow*>(static_cast<void*>(w)));
    }
    int captionHeight() override { return 20; }
    IPersistent* persistentOf(IWindow* window) override { return fakeOf(window)->persistent; }

    // Topmost first.
    std::vector<FakeToolWindow*> stack;
    std::vector<std::string> shown;
    std::vector<bool> workspaceToggles;
    int focusCalls = 0;
};

class FakeHost : public IWindowHost {
public:
    Rect getWorkArea() override { return area; }
    IWindow* getWorkspace() override { return nullptr; }
    void activate(IWindow*) override { ++activations; }
    void lookupsDone() override { ++lookupsDoneCalls; }
    Rect area{0, 0, 800, 600};
    int activations = 0;
    int lookupsDoneCalls = 0;
};

class FakeProducer : public IWindowProducer {
public:
    FakeProducer(char const* type, char const* subtype, unsigned int typeId = 7)
        : type(type), subtype(subtype), typeId(typeId) {}
    IBase* produce() override { return produce(nullptr); }
    IBase* produce(void*) override {
        ++produced;
        if (!makesWindows)
            return nullptr;
        FakeToolWindow* w = new FakeToolWindow;
        w->label = subtype;
        w->persistent = persistent;
        last = w;
        return w;
    }
    string getType() override { return type.c_str(); }
    string getSubtype() override { return subtype.c_str(); }
    unsigned int getTypeId() override { return typeId; }
    std::string type, subtype;
    unsigned int typeId;
    int produced = 0;
    bool makesWindows = true;
    FakeToolWindow* last = nullptr;
    // Given to every window it makes.
    Reference<IPersistent> persistent;
};

// Stores what a tabbed table window with filter rows stores: a record per
// tab under "panes", and in each a record per filter row under "filters",
// reusing the ids the record already names.
class FakeTablePersistent : public IPersistent {
public:
    void restore(IMessage*) override { ++restored; }
    void store(IMessage* record, unsigned int level) override {
        storeList(record, "panes", 2, level + 1, true);
    }
    int restored = 0;

private:
    void storeList(IMessage* record, char const* key, unsigned int count, unsigned int flags,
                   bool withRows) {
        vector<unsigned int> ids;
        unpackArray32(record->get(key), ids);
        ids.resize(count, 0xFFFFFFFFu);
        for (unsigned int& id : ids) {
            IMessage* sub = getSettings(id, &id, flags);
            if (withRows)
                storeList(sub, "filters", 1, flags + 1, false);
        }
        record->set(key, packArray32(ids));
    }
};

// Answers a lookup by the key (the subtype) with the producer of that name:
// now, or kept for the test to answer later.
class FakeProvider : public IObjectProvider {
public:
    void provide(string const& key, unsigned int flags, IObjectConsumer* consumer) override {
        asked.push_back(key.c_str());
        flagsSeen.push_back(flags);
        IBase* answer = nullptr;
        for (FakeProducer* p : producers) {
            if (p->subtype == key.c_str())
                answer = p;
        }
        auto other = otherAnswers.find(key.c_str());
        if (other != otherAnswers.end())
            answer = other->second;
        if (answerNow) {
            consumer->consume(answer);
            return;
        }
        held.push_back(Reference<IObjectConsumer>(consumer));
        heldAnswers.push_back(answer);
    }
    std::vector<FakeProducer*> producers;
    // Answers that are no producers (a map, a row), by key.
    std::map<std::string, Reference<IBase>> otherAnswers;
    bool answerNow = true;
    std::vector<std::string> asked;
    std::vector<unsigned int> flagsSeen;
    std::vector<Reference<IObjectConsumer>> held;
    std::vector<IBase*> heldAnswers;
};
