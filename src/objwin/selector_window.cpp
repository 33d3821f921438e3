// The selector window (see selector_window.h). The combo box's value
// listener shows the chosen page and remembers whether it was active; the
// pages' owners report every change of a page object, after which the
// window re-chooses. Setting the combo's value notifies its listeners, so a
// choice made by the window goes through the same path as the user's.
#include "objwin/selector_window.h"

#include "data/object.h"
#include "data/packer.h"
#include "objwin/object_commands.h"
#include "uik/mdi.h"
#include "uik/panes.h"
#include "widgets/combo_box.h"

namespace {

// Returned by firstActive when no page is active; no page has this index.
unsigned int const NO_PAGE = 0xFFFFFFFFu;

// Keeps three parallel lists indexed by page number: titles, objects and deck windows. The page
// number is also the combo's value.
class SelectorWindow : public ISelectorWindow {
public:
    explicit SelectorWindow(string const& title)
        : m_frame(createMDIPane(title, nullptr, 0, 0)), m_deck(createDeckPane()),
          m_followActive(false), m_self(static_cast<ISelectorWindow*>(this)) {
        m_frame->setCenter(m_deck);
        // The combo lists this window as its enumeration.
        m_combo = createComboBox(this, false);
        comboBox()->setKeepValid(false);
        m_frame->setCaptionWindow(m_combo);
        m_comboListener = createMemberListener(this, &SelectorWindow::onComboChanged);
        comboBox()->addValueListener(m_comboListener);
        m_destroyListener = createMemberListener(this, &SelectorWindow::onDestroyed);
        m_frame->addDestroyListener(m_destroyListener);
        // One listener serves every page object; addPage registers it with each object's owner.
        m_changeListener = createMemberListener(this, &SelectorWindow::onPageObjectChanged);
    }

    // --- IEnum ---
    void getValues(vector<unsigned int>& values) override {
        for (unsigned int i = 0; i < m_titles.size(); ++i)
            values.push_back(i);
    }
    bool getName(unsigned int value, string* name) override {
        if (value >= m_titles.size())
            return false;
        if (name)
            *name = m_titles[value];
        return true;
    }
    Notifier* getChangeSource() override { return nullptr; }

    void* cast(unsigned int id) override {
        if (id == IEnum::ID)
            return static_cast<IEnum*>(this);
        return m_frame->cast(id);
    }

    // --- ISelectorWindow ---
    void addPage(string const& title, IBase* page, IObject* object) override {
        IWindow* window = page ? static_cast<IWindow*>(page->cast(IWindow::ID)) : nullptr;
        // A page without a window is dropped entirely, so titles, objects and deck entries keep
        // the same indices.
        if (!window)
            return;
        m_titles.push_back(title);
        m_objects.push_back(Reference<IObject>(object));
        m_deck->add(window);
        if (object && object->getOwner())
            object->getOwner()->addListener(object, m_changeListener);
        // Refreshes the combo so that it lists the new title.
        comboBox()->refresh();
    }

    void choosePage() override {
        unsigned int chosen = 0;
        bool hasChoice = comboBox()->getValue(chosen) && chosen < m_titles.size();
        // Keeps the current choice unless it is missing, or it was followed and has gone inactive.
        // For example, choosing page 2 while it is active sets m_followActive. When page 2 turns
        // inactive and page 0 is active, setValue(0) shows page 0 through onComboChanged. With no
        // active page, the choice stays.
        if (hasChoice && !(m_followActive && !isActive(chosen)))
            return;
        unsigned int first = firstActive();
        if (first != NO_PAGE)
            comboBox()->setValue(first);
    }

    void showFirstPage() override {
        choosePage();
        unsigned int chosen = 0;
        bool hasChoice = comboBox()->getValue(chosen) && chosen < m_titles.size();
        // Nothing is chosen and no page is active, so page 0 is chosen and the window shows a
        // page.
        if (!hasChoice && !m_titles.empty())
            comboBox()->setValue(0);
    }

private:
    IComboBox* comboBox() { return static_cast<IComboBox*>(m_combo->cast(IComboBox::ID)); }

    // The object type's role-7 flag; a page without object, or whose type
    // has no such flag, is never active.
    bool isActive(unsigned int page) {
        // An index past the objects, or a null object, counts as inactive.
        IObject* object = page < m_objects.size() ? m_objects[page].get() : nullptr;
        IPacker* packer = object ? object->getPacker() : nullptr;
        bool active = false;
        if (packer)
            packer->get(ROLE_ACTIVE, object, &active);
        return active;
    }

    unsigned int firstActive() {
        for (unsigned int i = 0; i < m_objects.size(); ++i)
            if (isActive(i))
                return i;
        return NO_PAGE;
    }

    void onComboChanged(IBase*) {
        unsigned int chosen = 0;
        // This runs for the user's choices and for setValue alike; a value that is unset or out of
        // range changes nothing.
        if (!comboBox()->getValue(chosen) || chosen >= m_titles.size())
            return;
        // Following restarts from this choice: when the chosen page is inactive, choosePage never
        // switches away from it.
        m_followActive = isActive(chosen);
        m_deck->setCurrent(static_cast<int>(chosen));
    }

    void onPageObjectChanged(IBase*) {
        // After destruction m_self is null, so late reports from owners are ignored; while it is
        // set, the hold keeps the window alive through choosePage.
        Reference<IBase> hold(m_self);
        if (hold)
            choosePage();
    }

    void onDestroyed(IBase*) {
        Reference<IBase> hold(m_self);
        // Stops listening to each page object's owner before m_self is dropped.
        for (Reference<IObject>& object : m_objects)
            if (object && object->getOwner())
                object->getOwner()->removeListener(object, m_changeListener);
        comboBox()->removeValueListener(m_comboListener);
        // The combo holds the window as its enumeration.
        comboBox()->setEnum(nullptr);
        m_self = nullptr;
    }

    Reference<IMDIPane> m_frame;
    Reference<IDeckPane> m_deck;
    vector<string> m_titles;
    Reference<IWindow> m_combo;
    vector<Reference<IObject>> m_objects;
    Reference<EventListener> m_changeListener;
    Reference<EventListener> m_comboListener;
    Reference<EventListener> m_destroyListener;
    bool m_followActive;
    // The window's reference to itself, held from construction until its frame is destroyed.
    Reference<IBase> m_self;
};

} // namespace

ISelectorWindow* createSelectorWindow(string const& title) {
    return new SelectorWindow(title);
}
