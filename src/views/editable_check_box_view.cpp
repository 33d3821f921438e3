// The editable check box view: a one-byte boolean in a check box. It has no caption
// of its own to colour, so it colours its text: blue once the user clicks
// it, grey while disabled.

#include "views/choice_views.h"

#include "base/geometry.h"
#include "views/shared_edit.h"
#include "views/view_base.h"
#include "uik/window.h"
#include "uik/notifier.h"
#include "uik/window_event.h"
#include "widgets/check_box.h"

namespace {

int const WindowTextColour = 8;
int const GreyTextColour = 17;
unsigned int const WmCommand = 273;
char const kSwitchReader = 0;

// m_modified marks a user edit and turns the text blue until reload or save clears it. The
// shared-edit side lets an IEditHub pass clicks between views over the same byte.
class CheckBoxView : public ViewBase, public ISharedEdit {
public:
    CheckBoxView(string const& name, unsigned char* data)
        : ViewBase(name), m_data(data), m_box(nullptr), m_modified(false), m_current(0),
          m_hub(nullptr) {
        m_clickListener = createMemberListener(this, &CheckBoxView::clicked);
    }

    // Only an existing box has the click listener to remove.
    ~CheckBoxView() override {
        if (m_box)
            m_box->removeListener(m_clickListener);
    }

    // m_current mirrors the box's tick, not the stored byte, so listeners see a click before it is
    // saved.
    void* value() override { return &m_current; }
    void* cast(unsigned int id) override {
        if (id == SHARED_EDIT_ID)
            return static_cast<ISharedEdit*>(this);
        return ViewBase::cast(id);
    }

    IWindow* createLabel() override { return nullptr; }

    IWindow* createWidget(IWindow* label) override {
        // The box carries the name only when no label is given; with a label, its own text is
        // empty.
        m_window = createCheckBox(label ? string() : name());
        m_box = static_cast<ICheckBox*>(m_window->cast(ICheckBox::ID));
        m_box->addListener(m_clickListener);
        attach(nullptr, m_window);
        return m_window;
    }

    void reload() override {
        if (!m_box)
            return;
        // The click listener is off while the box is set and the window notifier hears of a
        // command from it, so a reload never counts as a click or reaches the hub.
        m_box->removeListener(m_clickListener);
        m_box->setChecked(*m_data != 0);
        Reference<IBase> event(createWindowEvent(m_window, WmCommand, 0));
        getWindowNotifier()->notify(m_window, WmCommand, 0, event);
        // A reload drops any edit, so the colour goes back to the window text colour.
        m_modified = false;
        m_window->setForeground(SysColor(WindowTextColour));
        m_box->addListener(m_clickListener);
        publish();
    }

    void save() override {
        if (!m_box)
            return;
        // As in reload, an inactive view discards the tick and shows the stored byte.
        if (!isActive()) {
            reload();
            return;
        }
        *m_data = m_box->isChecked() ? 1 : 0;
        m_modified = false;
        m_window->setForeground(SysColor(WindowTextColour));
    }

    bool isChanged() override { return m_modified; }
    // Its state, not the caption it carries.
    string editValue() override { return m_box && m_box->isChecked() ? "on" : "off"; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

    void const* editPlace() override { return m_data; }
    // The byte is the value itself: any check box over it reads it alike.
    void const* editReader() override { return &kSwitchReader; }
    void setEditHub(IEditHub* hub) override { m_hub = hub; }
    // editText and followEdit speak "1" and "0"; any other text unticks the box.
    string editText() override { return m_box && m_box->isChecked() ? "1" : "0"; }
    // Takes another view's edit: the box is set with the click listener off, so the hub is not
    // told again, but it still counts as this view's change.
    void followEdit(string const& text) override {
        if (!m_box)
            return;
        m_box->removeListener(m_clickListener);
        m_box->setChecked(text == "1");
        m_box->addListener(m_clickListener);
        markModified();
    }

protected:
    void enableWidgets(bool enabled) override {
        ViewBase::enableWidgets(enabled);
        if (m_window)
            m_window->setForeground(enabled ? textColour() : Color(SysColor(GreyTextColour)));
        publish();
    }

    void showWidgets(bool visible) override {
        ViewBase::showWidgets(visible);
        publish();
    }

private:
    Color textColour() { return m_modified ? Color(0, 0, 255) : Color(SysColor(WindowTextColour)); }

    void publish() {
        if (m_box)
            m_current = m_box->isChecked() ? 1 : 0;
        notifyValueChanged();
    }

    // The edit is marked first, so linked views the hub updates see this box already changed.
    void clicked(IBase*) {
        markModified();
        if (m_hub)
            m_hub->onUserEdit(this);
    }

    void markModified() {
        // Only the first change sets the colour; later ones just publish.
        if (!m_modified)
            m_window->setForeground(Color(0, 0, 255));
        m_modified = true;
        publish();
    }

    unsigned char* m_data;
    Reference<IWindow> m_window;
    ICheckBox* m_box;
    Reference<EventListener> m_clickListener;
    bool m_modified;
    unsigned char m_current;
    // The group that links this box to other views of its value.
    IEditHub* m_hub;
};

} // namespace

IView* checkBoxView(string const& name, unsigned char* data) {
    return new CheckBoxView(name, data);
}
