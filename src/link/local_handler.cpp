// The in-process handler base: the request queue, the command switch, paged
// loads, subscriptions and notifications, and the object table.
#include "link/local_handler.h"

#include "base/keys.h"
#include "uik/timer.h"

namespace {

// A page holds this many objects unless the handler asks for others.
unsigned int const PAGE_OBJECTS = 19;

// A turn of the queue answers at most this many requests, and takes no new
// one once this long has passed: the window's own messages come between.
unsigned int const MOST_REQUESTS_A_TURN = 512;
unsigned long long const TURN_MS = 30;

// The commands the policies report, in their order.
unsigned int const POLICY_COMMANDS[6] = {kx::CMD_GETALL,    kx::CMD_ADDOBJ,  kx::CMD_SETOBJ,
                                         kx::CMD_REMOVEOBJ, kx::CMD_MOVEOBJ, kx::CMD_GETOBJ};

} // namespace

kx::message errorMessage(unsigned int code, string const& text) {
    kx::message error;
    error.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
    error.setU32(kx::SYS_ERRNO, code);
    if (!text.empty())
        error.setString(kx::SYS_ERRSTR, text);
    return error;
}

LocalHandler::LocalHandler(unsigned int id) : m_nextId(1), m_pageObjects(PAGE_OBJECTS) {
    m_handler = createHandler(this, id);
    m_queueListener = createMemberListener(this, &LocalHandler::processNext);
}

LocalHandler::~LocalHandler() {
    // Requests still queued are never answered.
    removeTimer(m_queueListener, nullptr);
    m_handler->close();
}

void LocalHandler::receive(kx::message const& message) {
    m_queue.push_back(message);
    addTimer(0, m_queueListener, nullptr, false);
}

// A turn answers what is queued and what those answers bring in (a load's
// next page comes with its page's answer), until the queue is empty or the
// turn is over. A timer tick a request would fill a long list a page a tick.
// Each request is answered after the call that sent it returned, and every
// request still queued has its own timer armed by receive.
void LocalHandler::processNext(IBase*) {
    if (m_queue.empty())
        return;
    Reference<IBase> self(this);
    unsigned long long start = timerNow();
    for (unsigned int n = 0; n < MOST_REQUESTS_A_TURN && !m_queue.empty(); ++n) {
        if (n > 0 && timerNow() - start >= TURN_MS)
            break;
        // Off the queue before it is answered: whoever hears the answer may
        // run the timers again, which must go on to the next request.
        kx::message request = m_queue.front();
        m_queue.erase(m_queue.begin());
        dispatch(request);
    }
}

void LocalHandler::dispatch(kx::message const& request) {
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    kx::message reply;
    switch (command) {
    case kx::CMD_GETPOLICIES:
        reply = getPolicies(request);
        break;
    case kx::CMD_SETOBJ:
        reply = onSetObj(request);
        break;
    case kx::CMD_GETALL:
        reply = getAll(request);
        break;
    case kx::CMD_ADDOBJ:
        reply = onAddObj(request);
        break;
    case kx::CMD_REMOVEOBJ:
        reply = onRemoveObj(request);
        break;
    case kx::CMD_GET:
        reply = get(request);
        break;
    case kx::CMD_SUBSCRIBE:
        reply = subscribe(request);
        break;
    case kx::CMD_UNSUBSCRIBE:
        reply = unsubscribe(request);
        break;
    default:
        reply = onCommand(command, request);
        break;
    }
    m_handler->reply(request, reply);
}

kx::message LocalHandler::getPolicies(kx::message const&) {
    vector<vector<unsigned char>> records;
    for (unsigned int command : POLICY_COMMANDS) {
        kx::message record;
        record.setU32(kx::STD_ID, command);
        record.setU32(kx::u32_id(0x08000001u), 0);
        record.setBool(kx::bool_id(0x00000002u), true);
        vector<unsigned char> bytes;
        record.flatten(bytes);
        records.push_back(bytes);
    }
    kx::message reply;
    reply.setMessageArray(kx::STD_OBJS, records);
    return reply;
}

kx::message LocalHandler::getAll(kx::message const& request) {
    unsigned int start = request.getU32(kx::STD_GETALLID, 0xFFFFFFFFu);
    ObjectTable::iterator at = m_objects.begin();
    if (start != 0xFFFFFFFFu) {
        at = m_objects.find(start);
        if (at == m_objects.end())
            return errorMessage(kx::ERROR_UNKNOWNID, string());
    }
    kx::message reply;
    vector<vector<unsigned char>>& page = reply.editMessageArray(kx::STD_OBJS);
    unsigned int counted = 0;
    for (; at != m_objects.end(); ++at) {
        if (isHidden(at->second))
            continue;
        // The object past a full page starts the next one.
        if (++counted == m_pageObjects + 1) {
            reply.setU32(kx::STD_GETALLID, at->first);
            break;
        }
        // Each object's byte form is written where the page keeps it.
        page.push_back(vector<unsigned char>());
        at->second.flatten(page.back());
    }
    // The page is whole: its copies on the way share it.
    reply.settle();
    return reply;
}

kx::message LocalHandler::onAddObj(kx::message const& request) {
    return notImplemented(request);
}

kx::message LocalHandler::onSetObj(kx::message const& request) {
    return notImplemented(request);
}

kx::message LocalHandler::onRemoveObj(kx::message const& request) {
    return notImplemented(request);
}

bool LocalHandler::isHidden(kx::message const&) {
    return false;
}

kx::message LocalHandler::onCommand(unsigned int, kx::message const& request) {
    return notImplemented(request);
}

void LocalHandler::onFirstSubscriber() {}

void LocalHandler::onLastUnsubscribed() {}

kx::message LocalHandler::notImplemented(kx::message const&) {
    return errorMessage(kx::ERROR_NOTIMP, string());
}

kx::message LocalHandler::get(kx::message const&) {
    if (m_objects.empty())
        return kx::message();
    return m_objects.begin()->second;
}

kx::message LocalHandler::subscribe(kx::message const& request) {
    m_subscribers.push_back(request.getU32Array(kx::SYS_FROM));
    if (m_subscribers.size() == 1)
        onFirstSubscriber();
    return kx::message();
}

kx::message LocalHandler::unsubscribe(kx::message const& request) {
    vector<unsigned int> const& from = request.getU32ArrayRef(kx::SYS_FROM);
    for (unsigned int i = 0; i < m_subscribers.size(); ++i) {
        vector<unsigned int> const& path = m_subscribers[i];
        bool same = path.size() == from.size();
        for (unsigned int k = 0; same && k < path.size(); ++k)
            same = path[k] == from[k];
        if (!same)
            continue;
        m_subscribers.erase(m_subscribers.begin() + i);
        if (m_subscribers.empty())
            onLastUnsubscribed();
        break;
    }
    return kx::message();
}

void LocalHandler::notify(kx::message const& object) {
    vector<unsigned char> bytes;
    object.flatten(bytes);
    vector<vector<unsigned char>> records(1, bytes);
    notifySubscribers(&records);
}

void LocalHandler::notifyChanged() {
    notifySubscribers(nullptr);
}

void LocalHandler::notifySubscribers(vector<vector<unsigned char>> const* records) {
    // A subscriber may leave while it is told.
    vector<vector<unsigned int>> subscribers(m_subscribers);
    for (vector<unsigned int> const& path : subscribers) {
        if (path.empty())
            continue;
        kx::message message;
        message.setU32Array(kx::SYS_TO, path.data() + 1, path.size() - 1);
        message.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
        if (records)
            message.setMessageArray(kx::STD_OBJS, *records);
        m_handler->send(path[0], message);
    }
}

unsigned int LocalHandler::addObject(kx::message& object, bool tell) {
    unsigned int id = m_nextId;
    while (m_objects.contains(id)) {
        if (++id == 0xFFFFFFFFu)
            id = 1;
    }
    object.setU32(kx::STD_ID, id);
    m_objects[id] = object;
    if (tell)
        notify(object);
    m_nextId = id;
    return id;
}

void LocalHandler::setObject(unsigned int id, kx::message& object, bool tell) {
    object.setU32(kx::STD_ID, id);
    m_objects[id] = object;
    if (tell)
        notify(object);
}

void LocalHandler::removeAllObjects() {
    if (m_objects.empty())
        return;
    unsigned int largest = 0;
    vector<vector<unsigned char>> records;
    records.reserve(m_objects.size());
    for (auto const& entry : m_objects) {
        largest = entry.first;
        if (m_subscribers.empty())
            continue;
        kx::message dead;
        dead.setU32(kx::STD_ID, entry.first);
        dead.setU32(kx::STD_DEAD, 1);
        records.push_back(vector<unsigned char>());
        dead.flatten(records.back());
    }
    m_objects.clear();
    // 0xffffffff names no object: the count wraps to 1 there.
    m_nextId = largest >= 0xFFFFFFFEu ? 1 : largest + 1;
    if (!records.empty())
        notifySubscribers(&records);
}

bool LocalHandler::removeObject(unsigned int id) {
    if (m_objects.erase(id) == 0)
        return false;
    kx::message dead;
    dead.setU32(kx::STD_ID, id);
    dead.setU32(kx::STD_DEAD, 1);
    notify(dead);
    return true;
}
