// The toggle view.
#include "gen/toggle_view.h"

#include "base/stream.h"
#include "views/view.h"
#include "gen/descriptor_error.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/toolbar.h"
#include "widgets/listener_list.h"

namespace {

unsigned int const PERSISTENT_ID = 108;

class ToggleView;

// A button's click; the view outlives it only while the button keeps it,
// so the view takes the listeners off its buttons when it goes.
class ToggleClick : public EventListener {
public:
    explicit ToggleClick(ToggleView* view) : m_view(view) {}
    void onEvent(IBase*) override;

private:
    ToggleView* m_view;
};

class ToggleView : public IView, public IPersistent {
public:
    ToggleView(char const* name, IToolbar* toolbar, vector<string> const& labels,
               unsigned int firstId)
        : m_name(name ? name : ""), m_toolbar(toolbar), m_index(0) {
        Reference<ToggleClick> click(new ToggleClick(this));
        for (unsigned int i = 0; i < labels.size(); ++i) {
            // Showing and hiding go by the answered ids, so they must differ:
            // without a first id the bar hands out free ones.
            int id = firstId ? static_cast<int>(firstId + i) : -1;
            m_buttons.push_back(m_toolbar->addButton(id, labels[i], click.get()));
        }
        // At index 0 only the button that leads to index 1 shows.
        for (unsigned int i = 0; i < m_buttons.size(); ++i)
            if (i != 1)
                m_toolbar->setButtonVisible(m_buttons[i], false);
    }
    ~ToggleView() override {
        for (int id : m_buttons)
            m_toolbar->removeListener(id);
    }

    void* cast(unsigned int id) override {
        if (id == PERSISTENT_ID)
            return static_cast<IPersistent*>(this);
        return IView::cast(id);
    }

    void* value() override { return &m_index; }
    void addValueListener(EventListener* listener) override { m_listeners.add(listener); }
    void removeValueListener(EventListener* listener) override { m_listeners.remove(listener); }

    // An index past the last state selects the first.
    void select(unsigned int index) {
        unsigned int n = m_buttons.size();
        if (n == 0)
            return;
        if (index >= n)
            index = 0;
        m_toolbar->setButtonVisible(m_buttons[(m_index + 1) % n], false);
        m_index = index;
        m_toolbar->setButtonVisible(m_buttons[(m_index + 1) % n], true);
        m_listeners.fireEvent();
    }
    void next() { select(m_index + 1); }

    // --- IPersistent: the index under the slot's name ---
    void store(IMessage* message, unsigned int) override {
        message->set(m_name, packData(m_index));
    }
    void restore(IMessage* message) override {
        string const* stored = message->get(m_name);
        unsigned int index;
        if (stored && stored->size() == 4 && unpackData(stored, index))
            select(index);
    }

    // --- the other view operations do nothing ---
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

private:
    string m_name;
    Reference<IToolbar> m_toolbar;
    unsigned int m_index;
    ListenerList m_listeners;
    vector<int> m_buttons;
};

void ToggleClick::onEvent(IBase*) {
    m_view->next();
}

} // namespace

IView* toggleView(char const* name, IBase* pane, vector<string> const& labels,
                  unsigned int firstId) {
    IToolbar* toolbar = pane ? static_cast<IToolbar*>(pane->cast(IToolbar::ID)) : nullptr;
    if (!toolbar) {
        logStream << "toggle <" << (name ? name : "") << "> without a button bar" << endl;
        DESCRIPTOR_ASSERT();
        return nullptr;
    }
    return new ToggleView(name, toolbar, labels, firstId);
}
