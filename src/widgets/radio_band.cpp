// The radio band (see radio_band.h).
#include "widgets/radio_band.h"

#include "uik/invariant.h"
#include "widgets/listener_list.h"

namespace {

class RadioBand : public IRadioBand {
public:
    RadioBand() : m_selected(nullptr) {}

    void select(ICheckBox* button) override {
        if (!button)
            toolkitAssert("uik/widget", __LINE__);
        if (button == m_selected)
            return;
        if (m_selected)
            m_selected->setChecked(false);
        // The selection moves before the new button is checked, so if setChecked leads to a nested
        // select of the same button, it returns at once.
        m_selected = button;
        button->setChecked(true);
        m_listeners.fireWidgetEvent(button);
    }
    void addListener(EventListener* listener) override { m_listeners.add(listener); }
    void removeListener(EventListener* listener) override { m_listeners.remove(listener); }
    void forget(ICheckBox* button) override {
        // Any other button is ignored; m_selected is a bare pointer, cleared only here or replaced
        // by select.
        if (button == m_selected)
            m_selected = nullptr;
    }

private:
    ICheckBox* m_selected;
    ListenerList m_listeners;
};

} // namespace

IRadioBand* createRadioBand() {
    return new RadioBand;
}
