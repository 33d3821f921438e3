// The list of values that the device computes from other fields of the
// object shown in a form: a request carries the fields' current values (and
// the object's id where a parameter asks for it), the reply carries the
// values and, optionally, which of them are flagged. The request is sent
// only when every field has a value and one of them changed since the last
// request; the list keeps its entries until a successful reply replaces
// them, so an error reply changes nothing.
#include "gen/object_enums.h"

#include "base/stream.h"
#include "data/life_token.h"
#include "data/object.h"
#include "gen/enum_holder.h"
#include "link/handler.h"
#include "link/looper.h"
#include "objwin/object_pane.h"
#include "uik/watched_notifier.h"

namespace {

// Marks a field without a value and an entry never sent; a field showing this number counts as
// having none.
unsigned int const NO_VALUE = 0xFFFFFFFFu;

class QueryResultEnum : public IEnum, public WatchedNotifier {
public:
    // A param with an empty name asks for the object's id rather than a field, and with several
    // such params the last one's key is used; every other param becomes an entry, in order.
    QueryResultEnum(IObject* object, IObjectPane* pane, QueryDescription const& query)
        : m_object(object), m_pane(pane), m_query(query), m_idKey(0), m_objectId(NO_OBJECT_ID),
          m_bound(false), m_life(new LifeToken) {
        for (QueryDescription::Param const& param : query.params) {
            if (param.name.empty()) {
                m_idKey = param.key;
                m_objectId = object ? object->getID() : NO_OBJECT_ID;
            } else {
                m_params.push_back(Entry{Reference<IValue>(), param.name, param.key, NO_VALUE});
            }
        }
        m_viewListener = createMemberListener(this, &QueryResultEnum::onViewChanged);
        m_replyListener = createGuardedListener(m_life.get(), this, &QueryResultEnum::onReply);
    }

    // Ending the token first keeps the guarded reply listener from reaching this object, and
    // cancelling drops any request still out.
    ~QueryResultEnum() override {
        m_life->end();
        Handler* handler = getGlobalHandler();
        if (handler)
            handler->cancelRequest(m_replyListener);
        for (Entry& entry : m_params) {
            if (entry.view)
                entry.view->removeValueListener(m_viewListener);
        }
    }

    // Only the first call binds and may send; after that, view changes drive the requests, so
    // later calls copy what the last reply gave.
    void getValues(vector<unsigned int>& values) override {
        if (m_values.empty() && !m_bound)
            run();
        values.insert(values.end(), m_values.begin(), m_values.end());
    }

    // Until a reply gives values, every name look-up fails; a listed value's name is its decimal
    // text, so 42 is named "42".
    bool getName(unsigned int value, string* name) override {
        if (m_values.empty()) {
            if (!m_bound)
                run();
            return false;
        }
        for (unsigned int listed : m_values) {
            if (listed == value) {
                if (name)
                    *name = decimal(value);
                return true;
            }
        }
        return false;
    }

    // Flagged values show in bold.
    int getStyle(unsigned int value) override {
        for (unsigned int flagged : m_flagged) {
            if (flagged == value)
                return 1;
        }
        return 0;
    }

    Notifier* getChangeSource() override { return this; }

private:
    struct Entry {
        Reference<IValue> view;
        string name;
        unsigned int key;
        unsigned int last;
    };

    static string decimal(unsigned int value) {
        ostringstream text;
        text << value;
        return text.str();
    }

    // A view the pane does not know is logged and left unset; its entry then never has a value, so
    // run never sends.
    void bind() {
        m_bound = true;
        for (Entry& entry : m_params) {
            IValue* view =
                m_pane ? m_pane->lookupView(entry.name.c_str(), m_object.get()) : nullptr;
            if (!view) {
                logStream << "unknown view <" << entry.name << ">" << endl;
                continue;
            }
            entry.view = view;
            view->addValueListener(m_viewListener);
        }
    }

    static unsigned int currentValue(IValue* view) {
        void* value = view ? view->value() : nullptr;
        return value ? *static_cast<unsigned int*>(value) : NO_VALUE;
    }

    // Any field without a value stops the run before the last sent values change.
    void run() {
        if (!m_bound)
            bind();
        vector<unsigned int> current;
        for (Entry& entry : m_params) {
            current.push_back(currentValue(entry.view.get()));
            if (current.back() == NO_VALUE)
                return;
        }
        bool changed = false;
        // Every entry's last value is updated even once a change is found: with last {3, 5} and
        // current {3, 7}, changed turns true and last becomes {3, 7}. On the first run last is all
        // NO_VALUE, so a full set of values always sends.
        for (unsigned int i = 0; i < m_params.size(); ++i) {
            changed = changed || current[i] != m_params[i].last;
            m_params[i].last = current[i];
        }
        if (changed)
            send();
    }

    void send() {
        Handler* handler = getGlobalHandler();
        // A descriptor without a path names no device endpoint to ask.
        if (!handler || m_query.path[0] == PATH_END)
            return;
        kx::message request;
        for (Entry& entry : m_params)
            request.setU32(kx::u32_id(entry.key), entry.last);
        if (m_objectId != NO_OBJECT_ID)
            request.setU32(kx::u32_id(m_idKey), m_objectId);
        // Cancelling first leaves only the newest request's reply to land, so an older reply
        // cannot replace the list with values for stale fields.
        handler->cancelRequest(m_replyListener);
        handler->request(m_query.command, m_query.path.begin(), request, m_replyListener, 0);
    }

    void onViewChanged(IBase*) { run(); }

    void onReply(IBase* event) {
        kx::message reply = asMessageEvent(event)->getMessage();
        if (isError(reply, nullptr, nullptr))
            return;
        // Keeps this enum alive while the listeners run, should one of them let go of the last
        // other reference.
        Reference<IBase> self(static_cast<IEnum*>(this));
        m_values = reply.getU32Array(kx::u32_array_id(m_query.valuesKey));
        // The flags are replaced only when the reply carries the flags array.
        if (m_query.flagsKey != NO_FLAGS_KEY && reply.hasArray(kx::u32_array_id(m_query.flagsKey)))
            m_flagged = reply.getU32Array(kx::u32_array_id(m_query.flagsKey));
        Reference<IBase> changed(createAllChangedEvent());
        notify(changed.get());
    }

    Reference<IObject> m_object;
    Reference<IObjectPane> m_pane;
    QueryDescription m_query;
    vector<Entry> m_params;
    unsigned int m_idKey;
    unsigned int m_objectId;
    vector<unsigned int> m_values;
    vector<unsigned int> m_flagged;
    bool m_bound;
    Reference<LifeToken> m_life;
    Reference<EventListener> m_viewListener;
    Reference<EventListener> m_replyListener;
};

} // namespace

IEnum* createQueryResultEnum(IObject* object, IObjectPane* pane, QueryDescription const& query) {
    return new QueryResultEnum(object, pane, query);
}

IBase* createAllChangedEvent() {
    return createEnumEvent(IEnumEvent::AllChanged, 0xFFFFFFFFu, false);
}
