// The widget event (see widget_event.h).
#include "widgets/widget_event.h"

namespace {

class WidgetEvent : public IWidgetEvent {
public:
    explicit WidgetEvent(IBase* source) : m_source(source) {}
    IBase* getSource() override { return m_source; }

private:
    // Holds one reference on the source for the event's whole life; a null source is allowed.
    Reference<IBase> m_source;
};

} // namespace

IBase* createWidgetEvent(IBase* source) {
    return new WidgetEvent(source);
}
