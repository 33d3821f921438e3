// The read-only check box view (see check_box_view.h). It never counts as
// changed, so every update from the device shows at once.
#include "views/check_box_view.h"

#include "base/vector.h"
#include "views/view.h"
#include "uik/window.h"
#include "widgets/check_box.h"
#include "widgets/listener_list.h"

namespace {

// Shows the device byte directly: value() hands out the byte itself, with no copy, and every
// reload fires the value listeners.
class ReadOnlyCheckBoxView : public IView {
public:
    // m_showLevel starts at 1, shown. Each hide lowers it and each show raises it, and visibility
    // only changes at 0, so two hides from 1 need two shows before the box appears again.
    ReadOnlyCheckBoxView(string const& name, unsigned char const* data)
        : m_name(name), m_data(data), m_showLevel(1) {}

    void* value() override { return const_cast<unsigned char*>(m_data); }
    void addValueListener(EventListener* listener) override { m_valueListeners.add(listener); }
    void removeValueListener(EventListener* listener) override {
        m_valueListeners.remove(listener);
    }

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override {
        IWindow* window = createCheckBox(m_name);
        // With editing turned off the user cannot tick the box, so there is no click to listen
        // for.
        static_cast<ICheckBox*>(window->cast(ICheckBox::ID))->setEditable(false);
        m_box = window;
        return window;
    }

    void reload() override {
        // Before createWidget there is no box, and the listeners are not told either.
        if (!m_box)
            return;
        static_cast<ICheckBox*>(m_box->cast(ICheckBox::ID))->setChecked(*m_data != 0);
        m_valueListeners.fireEvent();
    }

    void save() override {}
    // Because it is never changed, a caller that reloads only unchanged fields always reloads this
    // one.
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    void show() override {
        if (m_showLevel++ == 0 && m_box)
            m_box->setVisible(true);
    }
    void hide() override {
        if (--m_showLevel == 0 && m_box)
            m_box->setVisible(false);
    }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    string m_name;
    unsigned char const* m_data;
    Reference<IWindow> m_box;
    ListenerList m_valueListeners;
    int m_showLevel;
};

} // namespace

IView* readOnlyCheckBoxView(string const& name, unsigned char const* data) {
    return new ReadOnlyCheckBoxView(name, data);
}
