// Value-filter hooks, the saved selection, status fields and the wait for a
// restored filter value (see table_pane_filter.h).
#include "objwin/table_pane_filter.h"

#include "data/object.h"
#include "values/convertor.h"
#include "uik/enumeration.h"
#include "uik/notifier.h"
#include "uik/settings_message.h"
#include "uik/status_text.h"

namespace {

// The settings key under which the selected filter value is saved.
char const SELECTION_KEY[] = "sel";

class FunctionTableFilter : public ITableFilter {
public:
    FunctionTableFilter(TableAcceptFunction accept, TablePrepareFunction prepare)
        : m_accept(accept), m_prepare(prepare) {}
    // The value is passed by address, so the hooks receive a pointer to the chosen value. Without
    // an accept hook every row is accepted.
    bool accept(IObject* object, IEnum* values, unsigned int value) override {
        return m_accept ? m_accept(object, values, &value) : true;
    }
    void prepare(IObject* object, IEnum* values, unsigned int value) override {
        if (m_prepare)
            m_prepare(object, values, &value);
    }

private:
    TableAcceptFunction m_accept;
    TablePrepareFunction m_prepare;
};

class StatusField : public virtual IBase {
public:
    // The owner is taken once, at construction. The destructor removes the listener from that same
    // stored owner.
    StatusField(IObject* object, member const& m, IConvertor* convertor, bool hideNone,
                IStatusText* text)
        : m_object(object), m_owner(object->getOwner()), m_convertor(convertor),
          m_hideNone(hideNone), m_text(text) {
        init(m_member, m);
        m_listener = createMemberListener(this, &StatusField::update);
        if (m_owner)
            m_owner->addListener(m_object, m_listener);
        // The first text shows the value even when it is none.
        m_text->setText(m_convertor->toString(value()));
    }
    ~StatusField() override {
        if (m_owner)
            m_owner->removeListener(m_object, m_listener);
        destroy(m_member);
    }

private:
    // The field is read afresh from the object on every call.
    void const* value() { return fieldOf(m_member, static_cast<IObject*>(m_object.get())); }
    void update(IBase*) {
        // Later updates honour hideNone, unlike the first text.
        bool hide = m_hideNone && !m_convertor->hasValue(value());
        m_text->setText(hide ? string() : m_convertor->toString(value()));
    }

    Reference<IObject> m_object;
    Reference<IObjectOwner> m_owner;
    member m_member;
    Reference<IConvertor> m_convertor;
    bool m_hideNone;
    Reference<IStatusText> m_text;
    Reference<EventListener> m_listener;
};

} // namespace

ITableFilter* createFunctionTableFilter(TableAcceptFunction accept, TablePrepareFunction prepare) {
    return new FunctionTableFilter(accept, prepare);
}

bool readSavedSelection(IMessage* settings, unsigned int* value) {
    string const* bytes = settings->get(SELECTION_KEY);
    // Exactly 4 bytes are required. Anything else returns false without calling unpackData.
    if (!bytes || bytes->size() != 4)
        return false;
    return unpackData(bytes, *value);
}

void writeSavedSelection(IMessage* settings, unsigned int value) {
    settings->set(SELECTION_KEY, packData(value));
}

IBase* createStatusField(IObject* object, member const& m, IConvertor* convertor, bool hideNone,
                         IStatusText* text) {
    return new StatusField(object, m, convertor, hideNone, text);
}

PendingFilterValue::PendingFilterValue(IEnum* values, unsigned int value, EventListener* refresh)
    : m_values(values), m_value(value), m_refresh(refresh), m_listening(false) {
    // Without a change source nothing is followed, and stop has nothing to undo.
    Notifier* source = values->getChangeSource();
    if (source) {
        source->add(this);
        m_listening = true;
    }
}

void PendingFilterValue::onEvent(IBase* event) {
    // Holds this object, since the refresh or stop may drop its last reference.
    Reference<PendingFilterValue> keep(this);
    // The refresh runs on every change of the values, before the check.
    m_refresh->onEvent(event);
    string name;
    // Once the awaited value has a name the wait ends. Until then every further change refreshes
    // again.
    if (m_values->getName(m_value, &name))
        stop();
}

void PendingFilterValue::stop() {
    // Repeated calls, or calls when nothing was followed, do nothing.
    if (!m_listening)
        return;
    m_listening = false;
    m_values->getChangeSource()->remove(this);
}
