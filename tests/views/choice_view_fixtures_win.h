// Fixtures of the choice, set, list, optional and address view tests on
// screen: an enumeration that can change and tells its listeners, a counter
// of value publications, the state of one row of a caption's table, and a
// posted click on the centre of a lightweight widget.
#pragma once

#include <windows.h>

#include "views/field_state.h"
#include "uik/enumeration.h"
#include "view_form_win.h"

#include <string>
#include <utility>
#include <vector>

namespace cview {

class MutableEnum : public IEnum {
public:
    explicit MutableEnum(std::vector<std::pair<unsigned int, std::string>> entries)
        : m_entries(std::move(entries)), m_changes(createNotifier()) {}

    void getValues(vector<unsigned int>& values) override {
        for (auto const& e : m_entries)
            values.push_back(e.first);
    }
    bool getName(unsigned int value, string* name) override {
        for (auto const& e : m_entries)
            if (e.first == value) {
                if (name)
                    *name = string(e.second.c_str());
                return true;
            }
        return false;
    }
    Notifier* getChangeSource() override { return m_changes; }

    // Replaces the entries and tells the listeners.
    void set(std::vector<std::pair<unsigned int, std::string>> entries) {
        m_entries = std::move(entries);
        Reference<IBase> event(createEnumEvent(IEnumEvent::AllChanged, 0xFFFFFFFFu, false));
        m_changes->notify(event);
    }

private:
    std::vector<std::pair<unsigned int, std::string>> m_entries;
    Reference<Notifier> m_changes;
};

class Counter : public EventListener {
public:
    void onEvent(IBase*) override { ++count; }
    int count = 0;
};

// The state of a row, read back through the three queries of the table.
inline int rowState(IWindow* caption, unsigned int row) {
    Reference<IFieldStateTable> table(fieldTableFor(caption));
    for (int state = 0; state <= 4; ++state) {
        bool changed = state == 1 || state == 2 || state == 4;
        bool invalid = state == 2 || state == 3;
        bool unchanged = state == 0 || state == 3 || state == 4;
        if (table->isChanged(row) == changed && table->isInvalid(row) == invalid &&
            table->isUnchanged(row) == unchanged)
            return state;
    }
    return -1;
}

// Lightweight windows keep their bounds in the client coordinates of the
// native window that carries them.
inline Point clientCentre(vform::Form& form, IWindow* window) {
    Rect b = window->getBounds();
    POINT p = {b.width() / 2, b.height() / 2};
    if (window->isLightweight()) {
        p.x += b.left;
        p.y += b.top;
    }
    MapWindowPoints(window->getHandle(), form.hwnd(), &p, 1);
    return Point(p.x, p.y);
}

inline void clickOn(vform::Form& form, IWindow* window) {
    wgui::postClick(form.hwnd(), clientCentre(form, window));
    wgui::pump();
}

} // namespace cview
