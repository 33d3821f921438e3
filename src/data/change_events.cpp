// The container change event and the write result event.
#include "data/change_events.h"

#include "data/object.h"

namespace {

// Returns exactly the values it was created with, and holds a reference to the source (which may
// be null) for as long as the event lives.
class HeldContainerEvent : public ContainerEvent {
public:
    HeldContainerEvent(IBase* source, unsigned kind, unsigned arg, bool flag)
        : m_source(source), m_kind(kind), m_arg(arg), m_flag(flag) {}
    unsigned int getKind() override { return m_kind; }
    unsigned int getArg() override { return m_arg; }
    bool getFlag() override { return m_flag; }
    IBase* getSource() override { return m_source; }

private:
    Reference<IBase> m_source;
    unsigned int m_kind;
    unsigned int m_arg;
    bool m_flag;
};

// m_text stays empty when the event comes from the two-argument createResultEvent.
class HeldResultEvent : public ObjectResultEvent {
public:
    HeldResultEvent(IObject* object, bool failed, string const& text)
        : m_object(object), m_failed(failed), m_text(text) {}
    IObject* getObject() override { return m_object; }
    bool failed() override { return m_failed; }
    string getText() override { return m_text; }

private:
    Reference<IObject> m_object;
    bool m_failed;
    string m_text;
};

} // namespace

ContainerEvent* createContainerEvent(IBase* source, unsigned kind, unsigned arg, bool flag) {
    return new HeldContainerEvent(source, kind, arg, flag);
}

ObjectResultEvent* createResultEvent(IObject* object, bool failed) {
    // This overload is for a success, or for a failure whose device reply is there to show, so the
    // text is empty.
    return new HeldResultEvent(object, failed, string());
}

ObjectResultEvent* createResultEvent(IObject* object, bool failed, string const& text) {
    return new HeldResultEvent(object, failed, text);
}

void tellResult(EventListener* done, IObject* object, bool failed, string const& text) {
    // Without a listener no event is created.
    if (!done)
        return;
    // The new event starts with count 0, so it is held by a Reference while onEvent runs, and a
    // listener that wants it afterwards takes its own reference.
    Reference<IBase> event(createResultEvent(object, failed, text));
    done->onEvent(event);
}
