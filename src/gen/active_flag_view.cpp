// The "active" view.
#include "gen/active_flag_view.h"

#include "views/view.h"

namespace {

// Gives no label and no widget; it only answers the form's change and state queries.
class ActiveFlagView : public IView {
public:
    explicit ActiveFlagView(unsigned char const* active) : m_active(active) {}

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {}
    void save() override {}
    // update() reloads only an active object's form.
    bool isChanged() override { return *m_active == 0; }
    void enable() override {}
    void disable() override {}
    // Always active and valid, so it never blocks a save.
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    unsigned char const* m_active;
};

} // namespace

IView* activeFlagView(unsigned char const* active) {
    return new ActiveFlagView(active);
}
