// The open button of running containers (see container_open_button.h).
#include "gen/container_open_button.h"

#include "gen/ctype.h"
#include "objwin/object_producer.h"
#include "uik/toolbar.h"

namespace {

// Asks the container for its object at the click, not when the button is
// made: a gated item makes its holder only then.
class OpenObjectListener : public EventListener {
public:
    explicit OpenObjectListener(CType* type) : m_type(type) {}
    void onEvent(IBase*) override { openObjectWindow(m_type->getObject()); }

private:
    CType* m_type;
};

} // namespace

void addOpenObjectButton(IBase* window, CType* type) {
    IToolbar* toolbar = window ? static_cast<IToolbar*>(window->cast(IToolbar::ID)) : nullptr;
    if (!toolbar || !type->getTitle())
        return;
    Reference<EventListener> open(new OpenObjectListener(type));
    toolbar->addButton(-1, string(type->getTitle()), open.get());
}
