// The bare event, the message event and the function listener.
#include "uik/event.h"

void FunctionListener::onEvent(IBase* event) {
    // With a null function, the event is dropped.
    if (m_function)
        m_function(event);
}

namespace {

// Carries nothing: a listener learns what it means from where it was registered.
class PlainEvent : public IBase {};

class MsgEvent : public IMsgEvent {
public:
    MsgEvent(IBase* source, WParam wParam, LParam lParam)
        : m_source(source), m_wParam(wParam), m_lParam(lParam) {}
    IBase* getSource() override { return m_source; }
    WParam getWParam() override { return m_wParam; }
    LParam getLParam() override { return m_lParam; }

private:
    // Held through a Reference, so the source stays alive as long as the event does.
    Reference<IBase> m_source;
    WParam m_wParam;
    LParam m_lParam;
};

} // namespace

IBase* createEvent() {
    return new PlainEvent;
}

IBase* createMsgEvent(IBase* source, WParam wParam, LParam lParam) {
    return new MsgEvent(source, wParam, lParam);
}
