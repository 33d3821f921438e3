// The simulated device's objects from a device-state file (see
// state_service.h).
#include "devsim/core/state_service.h"

#include "devsim/core/service_util.h"
#include "link/handler.h"

#include <algorithm>

namespace devsim {

namespace {

// Marks an absent id: it is the default of every STD_ID and STD_NEXTID read and the STD_NEXTID of
// the last object in order.
unsigned int const NO_ID = 0xFFFFFFFFu;
unsigned int const MOST_OBJECTS = 1000000;

char const* commandName(unsigned int command) {
    switch (command) {
    case kx::CMD_GETPOLICIES:
        return "policies";
    case kx::CMD_GETALL:
        return "getall";
    case kx::CMD_GETOBJ:
        return "getobj";
    case kx::CMD_SETOBJ:
        return "setobj";
    case kx::CMD_ADDOBJ:
        return "add";
    case kx::CMD_REMOVEOBJ:
        return "remove";
    case kx::CMD_MOVEOBJ:
        return "move";
    case kx::CMD_GET:
        return "get";
    case kx::CMD_POLL:
        return "poll";
    case kx::CMD_SET:
        return "set";
    case kx::CMD_SUBSCRIBE:
        return "subscribe";
    case kx::CMD_UNSUBSCRIBE:
        return "unsubscribe";
    case kx::CMD_CREDIT:
        return "credit";
    default:
        return nullptr;
    }
}

// Takes out a field a set names in SYS_UNSET.
void unset(kx::message& object, unsigned int key) {
    // The key's type picks the remove call: arrays, bools and u32 values go by their typed ids,
    // and any other key by its raw value.
    unsigned int tag = kx::keyTag(key);
    if (kx::isArrayKey(key))
        object.removeArray(key);
    else if (tag == kx::TAG_BOOL)
        object.removeBool(kx::bool_id(key));
    else if (tag == kx::TAG_U32)
        object.removeU32(kx::u32_id(key));
    else
        object.removeValue(key);
}

// Whether a table, or a settings object, answers the request; others are
// left to the device's other services at the path (a query's start and its
// fetches, which name the run's id; a holder's read).
bool serves(bool single, unsigned int command, kx::message const& request) {
    if (command == kx::CMD_GETALL && request.hasU32(kx::STD_ID))
        return false;
    switch (command) {
    case kx::CMD_GETPOLICIES:
    case kx::CMD_SUBSCRIBE:
    case kx::CMD_UNSUBSCRIBE:
        return true;
    case kx::CMD_GET:
    case kx::CMD_POLL:
    case kx::CMD_SET:
        return single;
    case kx::CMD_GETALL:
    case kx::CMD_GETOBJ:
    case kx::CMD_SETOBJ:
    case kx::CMD_ADDOBJ:
    case kx::CMD_REMOVEOBJ:
    case kx::CMD_MOVEOBJ:
    case kx::CMD_CREDIT:
        return !single;
    default:
        return false;
    }
}

} // namespace

// A batch of 0 becomes 1, so each load reply carries at least one record while any remain.
StateService::StateService(StatePath const& state, unsigned int batch)
    : m_path(state.path), m_single(state.single), m_ordered(state.ordered), m_keys(state.keys),
      m_refuse(state.refuse), m_batch(batch ? batch : 1) {
    // A settings object keeps its one record under id 0, or an empty message when the file has
    // none. It fills no order.
    if (m_single) {
        m_objects[0] = state.objects.empty() ? kx::message() : state.objects[0];
        return;
    }
    // Objects without an id get the lowest free ones, in file order.
    for (kx::message const& object : state.objects)
        if (object.hasU32(kx::STD_ID))
            m_objects[object.getU32(kx::STD_ID)] = object;
    // One rising counter hands out ids and skips taken ones. For example, objects with ids 2,
    // none, none get 2, 1, 3, in the order 2, 1, 3.
    unsigned int next = 1;
    for (kx::message const& object : state.objects) {
        unsigned int id = object.getU32(kx::STD_ID, NO_ID);
        if (id == NO_ID) {
            while (m_objects.count(next))
                ++next;
            id = next;
            m_objects[id] = object;
            m_objects[id].setU32(kx::STD_ID, id);
        }
        if (std::find(m_order.begin(), m_order.end(), id) == m_order.end())
            m_order.push_back(id);
    }
    // New ids start above the highest loaded one, so for ids 2, 1, 3 the next add gets 4.
    m_nextId = m_objects.empty() ? 1 : m_objects.rbegin()->first + 1;
}

bool StateService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    if (!addressedTo(request, m_path))
        return false;
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    // Commands this kind of object doesn't serve return false, so that another service at the same
    // path can answer them.
    if (!serves(m_single, command, request))
        return false;
    // The session is kept for the notices flush and sendStray send. Before the first request here,
    // sendStray has no session and returns false.
    m_session = &session;
    std::string said;
    kx::message answer =
        m_single ? settingsRequest(command, request, said) : tableRequest(command, request, said);
    char const* name = commandName(command);
    std::string line = std::string("state ") + (name ? name : std::to_string(command).c_str()) +
                       " " + pathText(m_path);
    if (request.hasU32(kx::STD_ID))
        line += " id " + std::to_string(request.getU32(kx::STD_ID));
    unsigned int code = 0;
    if (isError(answer, &code, nullptr))
        line += " refused: " + std::to_string(code);
    else if (!said.empty())
        line += ": " + said;
    session.log(string(line.c_str()));
    reply.merge(answer);
    // As on the device, the notice of a change leaves before the reply.
    flush();
    return true;
}

kx::message StateService::tableRequest(unsigned int command, kx::message const& request,
                                       std::string& said) {
    unsigned int id = request.getU32(kx::STD_ID, NO_ID);
    switch (command) {
    case kx::CMD_GETPOLICIES: {
        std::vector<std::pair<unsigned int, bool>> verdicts = {
            {kx::CMD_GETALL, true}, {kx::CMD_GETOBJ, true},    {kx::CMD_SETOBJ, true},
            {kx::CMD_ADDOBJ, true}, {kx::CMD_REMOVEOBJ, true}, {kx::CMD_MOVEOBJ, m_ordered},
            {kx::CMD_CREDIT, false}};
        return policiesReply(verdicts);
    }
    case kx::CMD_GETALL:
        return getAll(request);
    case kx::CMD_GETOBJ:
        // For an ordered table, recordOf adds the object's STD_NEXTID, so a read shows the
        // object's place.
        return m_objects.count(id) ? recordOf(id) : errorReply(kx::ERROR_UNKNOWNID);
    case kx::CMD_SETOBJ:
        return setObject(request, said);
    case kx::CMD_ADDOBJ:
        return addObject(request, said);
    case kx::CMD_REMOVEOBJ:
        return removeObject(id);
    case kx::CMD_MOVEOBJ:
        if (!m_ordered)
            return errorReply(kx::ERROR_NOTIMP);
        return moveObject(id, request.getU32(kx::STD_NEXTID, NO_ID));
    case kx::CMD_SUBSCRIBE:
    case kx::CMD_UNSUBSCRIBE:
    case kx::CMD_CREDIT:
        return subscription(command, request);
    default:
        return errorReply(kx::ERROR_NOTIMP);
    }
}

kx::message StateService::settingsRequest(unsigned int command, kx::message const& request,
                                          std::string& said) {
    switch (command) {
    case kx::CMD_GETPOLICIES:
        return policiesReply({{kx::CMD_GET, true}, {kx::CMD_POLL, true}, {kx::CMD_SET, true}});
    case kx::CMD_GET:
    case kx::CMD_POLL:
        return m_objects[0];
    case kx::CMD_SET:
        // A settings write notifies at once, outside the pending queue, without credit or
        // STD_TOTAL, and it leaves m_lastWrite unchanged.
        if (refuses(request))
            return errorReply(kx::ERROR_FAILED, "value refused");
        said = write(m_objects[0], request);
        if (m_subscribed)
            sendNotice(*m_session, m_path, m_subscriber, {m_objects[0]});
        return kx::message();
    case kx::CMD_SUBSCRIBE:
    case kx::CMD_UNSUBSCRIBE:
        return subscription(command, request);
    default:
        return errorReply(kx::ERROR_NOTIMP);
    }
}

kx::message StateService::getAll(kx::message const& request) {
    // STD_MAXOBJS limits the whole table, not one batch: with 120 objects, a maximum of 100 fails.
    if (request.hasU32(kx::STD_MAXOBJS) && m_objects.size() > request.getU32(kx::STD_MAXOBJS))
        return errorReply(kx::ERROR_TOOMANY);
    auto at = m_order.begin();
    // STD_GETALLID is the continuation the previous reply handed out. If that object has been
    // removed since, the load fails with an unknown id.
    if (request.hasU32(kx::STD_GETALLID)) {
        at = std::find(m_order.begin(), m_order.end(), request.getU32(kx::STD_GETALLID));
        if (at == m_order.end())
            return errorReply(kx::ERROR_UNKNOWNID);
    }
    kx::message reply;
    reply.setU32(kx::STD_TOTAL, m_objects.size());
    vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
    // For example, 120 objects with a batch of 50 give replies of 50, 50 and 20 records. The first
    // two name the next id in STD_GETALLID, and the last names none, which ends the load.
    for (; at != m_order.end() && records.size() < m_batch; ++at) {
        vector<unsigned char> bytes;
        recordOf(*at).flatten(bytes);
        records.push_back(bytes);
    }
    if (at != m_order.end())
        reply.setU32(kx::STD_GETALLID, *at);
    return reply;
}

kx::message StateService::setObject(kx::message const& request, std::string& said) {
    unsigned int id = request.getU32(kx::STD_ID, NO_ID);
    auto it = m_objects.find(id);
    if (it == m_objects.end())
        return errorReply(kx::ERROR_UNKNOWNID);
    // The refusal is checked before anything is written, so a refused set leaves the object
    // untouched.
    if (refuses(request))
        return errorReply(kx::ERROR_FAILED, "value refused");
    said = write(it->second, request);
    // Only a table's set is remembered, with its routing, id and place taken out, for sendStray's
    // echo.
    m_lastWrite = writableFields(request);
    m_written = true;
    // The change is queued, not sent; handle's flush sends it after the reply is merged.
    notify(recordOf(id));
    return kx::message();
}

kx::message StateService::addObject(kx::message const& request, std::string& said) {
    // m_nextId only grows, so a removed id is never handed out again.
    if (m_objects.size() >= MOST_OBJECTS || m_nextId == NO_ID)
        return errorReply(kx::ERROR_TOOMANY);
    unsigned int before = request.getU32(kx::STD_NEXTID, NO_ID);
    // An unordered table ignores STD_NEXTID; an ordered one rejects a next id it doesn't hold.
    if (m_ordered && before != NO_ID && !m_objects.count(before))
        return errorReply(kx::ERROR_UNKNOWNNEXTID);
    unsigned int id = m_nextId++;
    kx::message& object = m_objects[id];
    // The fields are written over an empty object, so said lists every reported field the add
    // sets. The id is set afterwards, so the stored object carries the new one.
    said = write(object, request);
    object.setU32(kx::STD_ID, id);
    // The new id is appended, then moved before the named object: order 1, 2, 3 with id 4 added
    // before 2 gives 1, 4, 2, 3.
    m_order.push_back(id);
    if (m_ordered)
        place(id, before);
    said = "new id " + std::to_string(id) + (said.empty() ? "" : " " + said);
    notify(recordOf(id));
    kx::message reply;
    reply.setU32(kx::STD_ID, id);
    return reply;
}

kx::message StateService::removeObject(unsigned int id) {
    if (!m_objects.erase(id))
        return errorReply(kx::ERROR_UNKNOWNID);
    m_order.erase(std::find(m_order.begin(), m_order.end(), id));
    kx::message dead;
    dead.setU32(kx::STD_ID, id);
    dead.setU32(kx::STD_DEAD, 1);
    notify(dead);
    return kx::message();
}

kx::message StateService::moveObject(unsigned int id, unsigned int before) {
    if (!m_objects.count(id))
        return errorReply(kx::ERROR_UNKNOWNID);
    // A next id of NO_ID, the default when the request names none, moves the object to the end.
    if (before != NO_ID && !m_objects.count(before))
        return errorReply(kx::ERROR_UNKNOWNNEXTID);
    place(id, before);
    notify(recordOf(id));
    return kx::message();
}

kx::message StateService::subscription(unsigned int command, kx::message const& request) {
    if (command == kx::CMD_SUBSCRIBE) {
        m_subscribed = true;
        m_subscriber = returnPathOf(request);
        // A subscribe resets the credit to its SYS_CREDIT, or to 0 when that is absent, so nothing
        // is sent until credit arrives.
        m_credit = static_cast<int>(request.getU32(kx::SYS_CREDIT, 0));
    } else if (command == kx::CMD_UNSUBSCRIBE) {
        m_subscribed = false;
        // Queued notices are dropped, and notify queues nothing until the next subscribe.
        m_pending.clear();
    } else {
        m_credit += static_cast<int>(request.getU32(kx::SYS_CREDIT, 0));
    }
    return kx::message();
}

std::string StateService::write(kx::message& object, kx::message const& request) const {
    kx::message before = object;
    object.merge(writableFields(request));
    if (request.hasArray(kx::SYS_UNSET))
        for (unsigned int key : request.getU32ArrayRef(kx::SYS_UNSET))
            unset(object, key);
    std::string changed;
    for (auto const& key : m_keys) {
        std::string now = stateFieldText(object, key.first, key.second);
        std::string was = stateFieldText(before, key.first, key.second);
        if (now == was)
            continue;
        changed += changed.empty() ? "" : " ";
        // A field that now has no text logs as "unset" followed by the key part of its old text,
        // up to the '='.
        changed += now.empty() ? "unset " + was.substr(0, was.find('=')) : now;
    }
    return changed;
}

bool StateService::refuses(kx::message const& request) const {
    for (auto const& key : m_keys) {
        std::string refused = stateFieldText(m_refuse, key.first, key.second);
        // Only keys with a refused value in the state take part, and the request's own value is
        // compared, not the merged object.
        if (!refused.empty() && refused == stateFieldText(request, key.first, key.second))
            return true;
    }
    return false;
}

kx::message StateService::recordOf(unsigned int id) const {
    auto it = m_objects.find(id);
    if (it == m_objects.end())
        return kx::message();
    kx::message record = it->second;
    if (m_ordered) {
        auto at = std::find(m_order.begin(), m_order.end(), id);
        // The next id in the order, or NO_ID for the last: with order 2, 1, 3, the record of 2 has
        // next 1 and that of 3 has NO_ID.
        record.setU32(kx::STD_NEXTID, at + 1 == m_order.end() ? NO_ID : *(at + 1));
    }
    return record;
}

void StateService::place(unsigned int id, unsigned int before) {
    // Without this check the object would be erased and then, its id no longer found, appended at
    // the end.
    if (id == before)
        return;
    m_order.erase(std::find(m_order.begin(), m_order.end(), id));
    // A before that is not in the order, such as NO_ID, finds end, so the object goes last.
    m_order.insert(std::find(m_order.begin(), m_order.end(), before), id);
}

void StateService::notify(kx::message const& record) {
    if (m_subscribed)
        m_pending.push_back(record);
}

void StateService::flush() {
    if (!m_session || !m_subscribed)
        return;
    // A negative credit counts as 0. For example, 5 queued records with credit 3 send 3 in one
    // notice, keep 2 and leave the credit at 0.
    size_t n = std::min(m_pending.size(), static_cast<size_t>(std::max(m_credit, 0)));
    if (n == 0)
        return;
    std::vector<kx::message> sent(m_pending.begin(), m_pending.begin() + static_cast<long>(n));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(n));
    m_credit -= static_cast<int>(n);
    unsigned int total = static_cast<unsigned int>(m_objects.size());
    sendNotice(*m_session, m_path, m_subscriber, sent, &total);
}

kx::message StateService::objectOf(unsigned int id) const {
    auto it = m_objects.find(id);
    return it == m_objects.end() ? kx::message() : it->second;
}

bool StateService::sendStray(unsigned int id) {
    auto it = m_objects.find(id);
    if (!m_session || it == m_objects.end())
        return false;
    // The notice goes to endpoint STRAY_ENDPOINT, and the echo below to a fixed route; neither is
    // taken from a subscriber.
    sendNotice(*m_session, m_path, {0, STRAY_ENDPOINT}, {recordOf(id)});
    // Before any table set, the whole stored object is echoed; settings writes never set
    // m_lastWrite.
    kx::message echo = m_written ? m_lastWrite : it->second;
    echo.setU32Array(kx::SYS_TO, {1, 7});
    echo.setU32Array(kx::SYS_FROM, m_path.data(), static_cast<unsigned int>(m_path.size()));
    echo.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
    echo.merge(errorReply(kx::ERROR_FAILED));
    m_session->sendMessage(echo);
    return true;
}

std::vector<StateService*> addStateServices(DeviceSession& session,
                                            std::vector<StatePath> const& state) {
    std::vector<StateService*> services;
    for (StatePath const& path : state) {
        services.push_back(new StateService(path));
        session.addService(services.back());
    }
    return services;
}

} // namespace devsim
