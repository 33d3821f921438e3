// The test host's hand-built window kinds: plain MDI panes of three names
// (type "pane", in the launcher and reopened by their provider), a provider
// that answers every lookup with null (type "gone"), and a type that no
// provider serves ("orphan"), so the window manager waits its full time.
#include <windows.h>

#include "host_kinds.h"

#include "objwin/launcher.h"
#include "uik/mdi.h"
#include "uik/provider.h"

#include <string.h>

namespace {

char const* const PaneNames[] = {"Alpha", "Beta", "Gamma"};

// A pane's content: an empty area of a fixed preferred size.
class Body : public IWindow {
public:
    void realize(IWindow* parent) override {
        createCanvas(parent, static_cast<int>(WS_CHILD), 0, false, nullptr);
    }
    Point computeSize(int, int) override { return Point(240, 140); }
};

class PaneProducer : public IWindowProducer {
public:
    PaneProducer(char const* type, char const* subtype) : m_type(type), m_subtype(subtype) {}
    IBase* produce() override {
        IMDIPane* pane = createMDIPane(m_subtype, nullptr, 4, 4);
        pane->setText(m_subtype);
        pane->setCenter(new Body);
        return pane;
    }
    IBase* produce(void*) override { return produce(); }
    string getType() override { return m_type; }
    string getSubtype() override { return m_subtype; }
    unsigned int getTypeId() override { return 1; }

private:
    string m_type, m_subtype;
};

PaneProducer* g_panes[3];
PaneProducer* g_gone;
PaneProducer* g_orphan;

class PaneProvider : public IObjectProvider {
public:
    void provide(string const& key, unsigned int, IObjectConsumer* consumer) override {
        consumer->consume(hostPaneProducer(key.c_str()));
    }
};

class NullProvider : public IObjectProvider {
public:
    void provide(string const&, unsigned int, IObjectConsumer* consumer) override {
        consumer->consume(nullptr);
    }
};

void installPanes() {
    for (int i = 0; i < 3; ++i) {
        g_panes[i] = new PaneProducer("pane", PaneNames[i]);
        g_panes[i]->addRef();
        addToLauncher(g_panes[i], PaneNames[i], nullptr, 10 + i);
    }
    static Reference<PaneProvider> provider(new PaneProvider);
    registerProvider("pane", provider);
}

void installGone() {
    g_gone = new PaneProducer("gone", "Gone");
    g_gone->addRef();
    addToLauncherGroup(g_gone, "Others", "Gone", 20);
    static Reference<NullProvider> provider(new NullProvider);
    registerProvider("gone", provider);
}

void installOrphan() {
    g_orphan = new PaneProducer("orphan", "Orphan");
    g_orphan->addRef();
    addToLauncherGroup(g_orphan, "Others", "Orphan", 20);
}

} // namespace

IWindowProducer* hostPaneProducer(char const* subtype) {
    for (PaneProducer* p : g_panes) {
        if (p && p->getSubtype() == subtype)
            return p;
    }
    if (g_gone && !strcmp(subtype, "Gone"))
        return g_gone;
    if (g_orphan && !strcmp(subtype, "Orphan"))
        return g_orphan;
    return nullptr;
}

HostKind const hostKinds[] = {
    {"pane", installPanes},
    {"gone", installGone},
    {"orphan", installOrphan},
    {nullptr, nullptr},
};
