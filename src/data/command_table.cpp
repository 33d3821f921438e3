// The command table: the policies request and its reply, and the listeners
// told when the verdicts have arrived.
#include "data/command_table.h"

#include "base/keys.h"
#include "base/vector.h"
#include "link/handler.h"
#include "link/looper.h"

namespace {

// The allowed flag of one policy record.
kx::bool_id const POLICY_ALLOWED(0x00000002u);

} // namespace

CommandTable::CommandTable()
    : m_received(false), m_failed(false), m_errorCode(0), m_life(new LifeToken()) {
    m_replyListener = createGuardedListener(m_life.get(), this, &CommandTable::onPolicies);
}

CommandTable::~CommandTable() {
    // A policies reply that arrives later reaches nothing.
    m_life->end();
}

void CommandTable::addListener(EventListener* listener) {
    m_listeners.push_back(Reference<EventListener>(listener));
}

void CommandTable::removeListener(EventListener* listener) {
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        if (it->get() == listener)
            it = m_listeners.erase(it);
        else
            ++it;
    }
}

void CommandTable::fetchPolicies(unsigned int const* path) {
    Reference<Handler> global(getGlobalHandler());
    kx::message request;
    global->request(kx::CMD_GETPOLICIES, path, request, m_replyListener, 0);
}

void CommandTable::onPolicies(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    string text;
    if (isError(reply, &code, &text)) {
        m_failed = true;
        m_errorCode = code;
        m_errorText = text;
        notifyListeners();
        m_received = true;
        return;
    }
    vector<vector<unsigned char>> const& records = reply.getMessageArrayRef(kx::STD_OBJS);
    for (vector<unsigned char> const& bytes : records) {
        kx::message record(bytes);
        setAllowed(record.getU32(kx::STD_ID, 0), record.getBool(POLICY_ALLOWED, false));
    }
    m_failed = false;
    notifyListeners();
    m_received = true;
}

void CommandTable::notifyListeners() {
    // A listener may add or remove listeners while it is told.
    vector<Reference<EventListener>> told;
    for (Reference<EventListener> const& listener : m_listeners)
        told.push_back(listener);
    for (Reference<EventListener> const& listener : told) {
        Reference<IBase> signal(createEvent());
        listener->onEvent(signal);
    }
}
