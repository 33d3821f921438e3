// The simulated device's table service (see table_service.h).
#include "devsim/core/table_service.h"

#include "devsim/core/chunk_stream.h"
#include "devsim/core/service_util.h"
#include "link/session_frame.h"

#include "crypto/cbc.h"

#include <iterator>
#include <memory>
#include <stdlib.h>

namespace devsim {

namespace {

kx::u32_id const CONTEXT_NEXT(0x08000001u);
// Cap on the table size. The constructor applies it to the configured count, and client adds check
// it. Device-side adds do not.
unsigned int const MOST_OBJECTS = 1000000;
// Sentinel for "no id". It marks the first load page, the end of the device order and an id
// missing from a request.
unsigned int const NO_ID = 0xFFFFFFFFu;

// Each configured object starts with this name, and an endless hostile load gives it to every
// object it invents: id 7 gives "obj7".
std::string defaultName(unsigned int id) {
    return "obj" + std::to_string(id);
}

} // namespace

// Clamps the config before building rows. An object count above MOST_OBJECTS is cut to it, and a
// zero batch or notify batch becomes 1, so every load page and notice can move at least one
// record. Objects get ids 1..objects, each with its own id as value. An ordered table starts in id
// order, and m_where keeps each id's list position.
TableService::TableService(TableConfig const& config)
    : m_config(config), m_session(nullptr), m_nextId(1), m_churned(false), m_withheldSent(false),
      m_production(0), m_batches(0), m_loadedInThisLoad(0), m_hostileReplies(0), m_ticks(0) {
    if (m_config.objects > MOST_OBJECTS)
        m_config.objects = MOST_OBJECTS;
    if (m_config.batch == 0)
        m_config.batch = 1;
    if (m_config.notifyBatch == 0)
        m_config.notifyBatch = 1;
    for (unsigned int id = 1; id <= m_config.objects; ++id) {
        m_rows[id] = Row{defaultName(id), id, kx::message()};
        if (m_config.ordered)
            m_where[id] = m_order.insert(m_order.end(), id);
    }
    // Later ids, from client or device adds and from endless loads, start after the last
    // configured one and are never reused, even after removes.
    m_nextId = m_config.objects + 1;
}

// Claims a request only when SYS_TO matches the configured path hop for hop; a request without
// SYS_TO is not claimed. A request for a container below this path has more hops, so this table
// does not claim it.
bool TableService::atPath(kx::message const& request) const {
    if (!request.hasArray(kx::SYS_TO))
        return false;
    vector<unsigned int> const& to = request.getU32ArrayRef(kx::SYS_TO);
    if (to.size() != m_config.path.size())
        return false;
    for (unsigned int i = 0; i < to.size(); ++i)
        if (to[i] != m_config.path[i])
            return false;
    return true;
}

// Returns false for requests at other paths. Otherwise it returns true with the answer or error
// merged into reply. It keeps the session so that later device-side changes and flushes can send
// notices through it.
bool TableService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    if (!atPath(request))
        return false;
    m_session = &session;
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    // Counted before the policy check, so denied requests show up in requestsOf too.
    ++m_requests[command];
    kx::message answer;
    // A denied command is refused without touching the table or flushing pending notices.
    if (isDenied(command)) {
        session.log("table command " + toString(command) + " denied by policy");
        reply.merge(errorReply(kx::ERROR_NOTALLOWED, "denied by policy"));
        return true;
    }
    switch (command) {
    case kx::CMD_GETPOLICIES:
        answer = policies();
        break;
    case kx::CMD_GETALL: {
        if (m_config.refuseLoad) {
            answer = errorReply(kx::ERROR_NOTALLOWED, "load refused");
            break;
        }
        // Only load pages that are actually produced add to m_production; refused loads and other
        // commands do not.
        auto start = std::chrono::steady_clock::now();
        answer = getAll(request);
        m_production += std::chrono::steady_clock::now() - start;
        break;
    }
    case kx::CMD_GETOBJ:
        answer = getObject(request);
        break;
    case kx::CMD_SETOBJ:
        answer = setObject(request);
        break;
    case kx::CMD_ADDOBJ:
        answer = addObject(request);
        break;
    case kx::CMD_REMOVEOBJ:
        answer = removeObject(request);
        break;
    case kx::CMD_MOVEOBJ:
        answer = m_config.ordered ? moveObject(request) : errorReply(kx::ERROR_NOTIMP);
        break;
    case kx::CMD_SUBSCRIBE:
        // Replaces any earlier subscription. Notices will go to this request's SYS_FROM hops, and
        // the credit is set, not added, so leftover credit is lost. Queued notices are kept, and
        // the reply is empty.
        m_subscriber.active = true;
        m_subscriber.from = std::vector<unsigned int>(request.getU32ArrayRef(kx::SYS_FROM).begin(),
                                                      request.getU32ArrayRef(kx::SYS_FROM).end());
        m_subscriber.credit = (int)request.getU32(kx::SYS_CREDIT, 0);
        session.log("table subscribed with credit " + toString(request.getU32(kx::SYS_CREDIT, 0)));
        break;
    case kx::CMD_UNSUBSCRIBE:
        // Drops the credit, the reply hops and every queued notice. Changes made while
        // unsubscribed are never queued, as queueNotice shows.
        m_subscriber = Subscriber();
        m_pending.clear();
        session.log("table unsubscribed");
        break;
    case kx::CMD_CREDIT: {
        // A grant adds to the remaining credit and is recorded in order for grants(). The flush at
        // the end of handle then spends it on queued notices.
        unsigned int grant = request.getU32(kx::SYS_CREDIT, 0);
        m_grants.push_back(grant);
        m_subscriber.credit += (int)grant;
        session.log("table credit +" + toString(grant));
        break;
    }
    default:
        answer = errorReply(kx::ERROR_NOTIMP);
        break;
    }
    reply.merge(answer);
    // As on the device, the notice of a change leaves before the reply to
    // the request that made it.
    if (command != kx::CMD_GETALL)
        flush();
    return true;
}

// Empty name for an unknown id.
std::string TableService::nameOf(unsigned int id) const {
    auto it = m_rows.find(id);
    return it == m_rows.end() ? std::string() : it->second.name;
}

// Device order for an ordered table; otherwise ascending ids, the order in which m_rows is kept.
std::vector<unsigned int> TableService::order() const {
    if (m_config.ordered)
        return std::vector<unsigned int>(m_order.begin(), m_order.end());
    std::vector<unsigned int> ids;
    for (auto const& row : m_rows)
        ids.push_back(row.first);
    return ids;
}

unsigned int TableService::requestsOf(unsigned int command) const {
    auto it = m_requests.find(command);
    return it == m_requests.end() ? 0 : it->second;
}

// Returns the id after this one in device order. It returns NO_ID for the last object, and for
// every id in an unordered table, whose m_where stays empty.
unsigned int TableService::nextOf(unsigned int id) const {
    auto at = m_where.find(id);
    if (at == m_where.end())
        return NO_ID;
    auto next = at->second;
    ++next;
    return next == m_order.end() ? NO_ID : *next;
}

// Builds the record that loads, reads and notices carry. Fields a client wrote are merged first
// and the table's own fields set over them, so STD_ID, name, value, parent, next id and the
// dynamic flag always come from the table. The comment and disabled flag defer to written values
// instead. An unknown id yields a record holding only STD_ID.
kx::message TableService::recordOf(unsigned int id) const {
    kx::message record;
    auto it = m_rows.find(id);
    if (it != m_rows.end())
        record.merge(it->second.written);
    record.setU32(kx::STD_ID, id);
    if (it == m_rows.end())
        return record;
    record.setString(TABLE_NAME_KEY, string(it->second.name.c_str()));
    record.setU32(TABLE_VALUE_KEY, it->second.value);
    if (m_config.fanOut)
        record.setU32(TABLE_PARENT_KEY, parentOf(id));
    if (m_config.ordered)
        record.setU32(kx::STD_NEXTID, nextOf(id));
    if (isDynamic(id))
        record.setBool(kx::bool_id(kx::STD_DYNAMIC), true);
    // Remarks are recomputed from the id and the current name on each call, so a rename also
    // changes the remark comment and error lines.
    ObjectRemarks remarks = remarksOf(m_config, id, it->second.name);
    bool written = it->second.written.hasValue(kx::STD_DESCR);
    if (!remarks.comment.empty() && !written)
        record.setString(kx::STD_DESCR, string(remarks.comment.c_str()));
    if (!remarks.errorLines.empty()) {
        vector<string>& lines = record.editStringArray(TABLE_ERROR_LINES_KEY);
        for (std::string const& line : remarks.errorLines)
            lines.push_back(string(line.c_str()));
    }
    // A written disabled flag, true or false, already came in with the merge and wins over the
    // remarks.
    if (remarks.disabled && !it->second.written.hasBool(TABLE_DISABLED_KEY))
        record.setBool(TABLE_DISABLED_KEY, true);
    return record;
}

// Same precedence as recordOf: a written flag decides, else the remarks do. False for an unknown
// id.
bool TableService::isDisabled(unsigned int id) const {
    auto it = m_rows.find(id);
    if (it == m_rows.end())
        return false;
    if (it->second.written.hasBool(TABLE_DISABLED_KEY))
        return it->second.written.getBool(TABLE_DISABLED_KEY, false);
    return remarksOf(m_config, id, it->second.name).disabled;
}

// Builds the full record, so computed flags such as STD_DYNAMIC and the remark-based disabled flag
// count as well as written ones.
bool TableService::flagOf(unsigned int id, kx::bool_id key) const {
    return recordOf(id).getBool(key, false);
}

// A written STD_DESCR wins over the remark comment. Empty for unknown ids and for objects without
// remarks.
std::string TableService::commentOf(unsigned int id) const {
    auto it = m_rows.find(id);
    if (it == m_rows.end())
        return std::string();
    if (it->second.written.hasValue(kx::STD_DESCR))
        return it->second.written.getStringRef(kx::string_id(kx::STD_DESCR)).c_str();
    return remarksOf(m_config, id, it->second.name).comment;
}

namespace {

// " disabled=yes" or " disabled=no" when the record carries the flag.
std::string disabledText(kx::message const& record) {
    // Empty when the record has no flag, so the set log only mentions it when present.
    if (!record.hasBool(TABLE_DISABLED_KEY))
        return std::string();
    return record.getBool(TABLE_DISABLED_KEY, false) ? " disabled=yes" : " disabled=no";
}

} // namespace

// Picks objects by id % 100 below remarkedPercent. With 10, ids 1-9, 100-109, 200-209 and so on
// are remarked. Id 6 then gets a comment, two error lines since it is even, and the disabled flag
// since 3 divides it; id 7 gets one line and stays enabled. 0 remarks nothing and 100 remarks
// every id.
ObjectRemarks remarksOf(TableConfig const& config, unsigned int id, std::string const& name) {
    ObjectRemarks remarks;
    if (id % 100 >= config.remarkedPercent)
        return remarks;
    remarks.comment = "note on " + name;
    remarks.errorLines.push_back("no link on " + name);
    if (id % 2 == 0)
        remarks.errorLines.push_back("address conflict on " + name);
    remarks.disabled = id % 3 == 0;
    return remarks;
}

// Always lists the load, read, set, add and remove commands. MOVEOBJ is added only for ordered
// tables and CREDIT only when creditAllowed. Each command is paired with true unless the config
// denies it.
kx::message TableService::policies() const {
    std::vector<unsigned int> commands = {kx::CMD_GETALL, kx::CMD_GETOBJ, kx::CMD_SETOBJ,
                                          kx::CMD_ADDOBJ, kx::CMD_REMOVEOBJ};
    if (m_config.ordered)
        commands.push_back(kx::CMD_MOVEOBJ);
    if (m_config.creditAllowed)
        commands.push_back(kx::CMD_CREDIT);
    std::vector<std::pair<unsigned int, bool>> verdicts;
    for (unsigned int command : commands)
        verdicts.push_back(std::make_pair(command, !isDenied(command)));
    return policiesReply(verdicts);
}

// Linear scan; a command listed twice is simply denied.
bool TableService::isDenied(unsigned int command) const {
    for (unsigned int denied : m_config.denied)
        if (denied == command)
            return true;
    return false;
}

// Serves one page of a load. A continuation in STD_GETALLCTX is read before STD_GETALLID, and a
// context without the next-id field counts as a fresh load. The STD_MAXOBJS check runs on every
// page against the current size.
kx::message TableService::getAll(kx::message const& request) {
    if (m_config.hostile != HostileLoad::none)
        return hostileGetAll(request);
    if (request.hasU32(kx::STD_MAXOBJS) && m_rows.size() > request.getU32(kx::STD_MAXOBJS))
        return errorReply(kx::ERROR_TOOMANY);
    unsigned int start = NO_ID;
    if (request.hasValue(kx::STD_GETALLCTX))
        start = kx::message(request.getMessageRef(kx::STD_GETALLCTX)).getU32(CONTEXT_NEXT, NO_ID);
    else if (request.hasU32(kx::STD_GETALLID))
        start = request.getU32(kx::STD_GETALLID);
    bool first = start == NO_ID;
    // A continuation naming an object removed since the previous page fails with ERROR_UNKNOWNID
    // rather than skipping ahead.
    if (!first && !m_rows.count(start))
        return errorReply(kx::ERROR_UNKNOWNID);
    if (first)
        m_loadedInThisLoad = 0;

    kx::message reply;
    reply.setU32(kx::STD_TOTAL, m_rows.size());
    vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
    records.reserve(m_config.batch);
    unsigned int next = NO_ID;
    // Returns false to stop the walk, and the withheld object is skipped until releaseWithheld
    // runs. Once the page holds batch records, the id that no longer fits becomes the
    // continuation. For example, 120 objects with batch 50 give pages 1-50, 51-100 and 101-120,
    // continued at 51 and 101. With exactly 100 objects the second page completes the load, as no
    // id is left over.
    auto emit = [&](unsigned int id) {
        if (id == m_config.withheld && !m_withheldSent)
            return true;
        if (records.size() == m_config.batch) {
            next = id;
            return false;
        }
        vector<unsigned char> bytes;
        recordOf(id).flatten(bytes);
        records.push_back(bytes);
        return true;
    };
    if (m_config.ordered) {
        // Both start positions exist: start was checked against m_rows, and in an ordered table
        // every row has an m_where entry.
        auto it = first ? m_order.begin() : m_where[start];
        for (; it != m_order.end(); ++it)
            if (!emit(*it))
                break;
    } else {
        auto it = first ? m_rows.begin() : m_rows.find(start);
        for (; it != m_rows.end(); ++it)
            if (!emit(it->first))
                break;
    }
    m_loadedInThisLoad += records.size();
    ++m_batches;
    // A page with a leftover id is continued with a context or a bare id, as the config says. A
    // page without one completes the load.
    if (next != NO_ID) {
        if (m_config.contextContinuation) {
            kx::message context;
            context.setU32(CONTEXT_NEXT, next);
            reply.setMessage(kx::STD_GETALLCTX, context);
        } else {
            reply.setU32(kx::STD_GETALLID, next);
        }
    } else if (m_session) {
        m_session->log("table load sent " + toString(m_loadedInThisLoad) + " objects");
        // Churn runs once per table lifetime, after the first load that completes while a session
        // is known.
        if (m_config.churn && !m_churned) {
            m_churned = true;
            churnOnce();
        }
    }
    return reply;
}

// Misbehaving loads that ignore STD_MAXOBJS and the continuation's value. Every reply carries a
// continuation, so the load never completes. A request without a continuation restarts the reply
// count.
kx::message TableService::hostileGetAll(kx::message const& request) {
    bool first = !request.hasU32(kx::STD_GETALLID) && !request.hasValue(kx::STD_GETALLCTX);
    if (first)
        m_hostileReplies = 0;
    ++m_hostileReplies;
    kx::message reply;
    reply.setU32(kx::STD_TOTAL, m_rows.size());
    vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
    auto add = [&](kx::message const& record) {
        vector<unsigned char> bytes;
        record.flatten(bytes);
        records.push_back(bytes);
    };
    // Invents batch new ids per reply without storing them. STD_TOTAL stays the real size, and
    // later adds get ids beyond the invented ones.
    if (m_config.hostile == HostileLoad::endless) {
        for (unsigned int i = 0; i < m_config.batch; ++i) {
            kx::message record;
            unsigned int id = m_nextId++;
            record.setU32(kx::STD_ID, id);
            record.setString(TABLE_NAME_KEY, string(defaultName(id).c_str()));
            record.setU32(TABLE_VALUE_KEY, id);
            add(record);
        }
    } else {
        for (unsigned int id : order()) {
            if (records.size() == m_config.batch)
                break;
            add(recordOf(id));
        }
    }
    // Repeat always answers with continuation 1. Stale and endless use the reply count (1, 2, 3
    // and so on), so each continuation differs from the last.
    unsigned int next = m_config.hostile == HostileLoad::repeat ? 1 : m_hostileReplies;
    if (m_config.contextContinuation) {
        kx::message context;
        context.setU32(CONTEXT_NEXT, next);
        reply.setMessage(kx::STD_GETALLCTX, context);
    } else {
        reply.setU32(kx::STD_GETALLID, next);
    }
    if (m_session)
        m_session->log("table hostile load reply " + toString(m_hostileReplies));
    return reply;
}

// A request without STD_ID reads as NO_ID and fails with ERROR_UNKNOWNID.
kx::message TableService::getObject(kx::message const& request) {
    unsigned int id = request.getU32(kx::STD_ID, NO_ID);
    if (!m_rows.count(id))
        return errorReply(kx::ERROR_UNKNOWNID);
    return recordOf(id);
}

// Checks run in order: unknown id, refused writes, then dynamic object, each with its own error.
// An absent name or value keeps the old one. Other written fields merge into the row's written
// message, replacing earlier writes of the same key. Success answers with an empty message and
// queues the new record as a notice.
kx::message TableService::setObject(kx::message const& request) {
    unsigned int id = request.getU32(kx::STD_ID, NO_ID);
    auto it = m_rows.find(id);
    if (it == m_rows.end())
        return errorReply(kx::ERROR_UNKNOWNID);
    if (m_config.refuseWrites)
        return errorReply(kx::ERROR_NOTALLOWED, "write refused");
    if (isDynamic(id)) {
        if (m_session)
            m_session->log("table set " + toString(id) + " refused: dynamic");
        return errorReply(kx::ERROR_NOTALLOWED, "dynamic object");
    }
    if (request.hasValue(TABLE_NAME_KEY))
        it->second.name = request.getStringRef(TABLE_NAME_KEY).c_str();
    it->second.value = request.getU32(TABLE_VALUE_KEY, it->second.value);
    it->second.written.merge(writableFields(request));
    if (m_session)
        m_session->log("table set " + toString(id) + ": name=" + it->second.name.c_str() +
                       " value=" + toString(it->second.value) + disabledText(recordOf(id)).c_str());
    queueNotice(recordOf(id));
    return kx::message();
}

// Refused writes and the size cap are checked before m_nextId is advanced, so a failed add uses up
// no id. The reply carries the new id.
kx::message TableService::addObject(kx::message const& request) {
    if (m_config.refuseWrites)
        return errorReply(kx::ERROR_NOTALLOWED, "write refused");
    if (m_rows.size() >= MOST_OBJECTS)
        return errorReply(kx::ERROR_TOOMANY);
    unsigned int id = m_nextId++;
    m_rows[id] = Row{request.getString(TABLE_NAME_KEY).c_str(), request.getU32(TABLE_VALUE_KEY, 0),
                     kx::message()};
    m_rows[id].written.merge(writableFields(request));
    if (m_config.ordered) {
        // Appended first so that place has a position to move. An absent or unknown STD_NEXTID
        // leaves the object at the end.
        m_where[id] = m_order.insert(m_order.end(), id);
        place(id, request.getU32(kx::STD_NEXTID, NO_ID));
    }
    if (m_session)
        m_session->log("table add " + toString(id) + ": name=" + m_rows[id].name.c_str() +
                       " value=" + toString(m_rows[id].value));
    queueNotice(recordOf(id));
    kx::message reply;
    reply.setU32(kx::STD_ID, id);
    return reply;
}

// An unknown id is reported before a refused write. The removal itself queues a dead notice and
// flushes it.
kx::message TableService::removeObject(kx::message const& request) {
    unsigned int id = request.getU32(kx::STD_ID, NO_ID);
    if (!m_rows.count(id))
        return errorReply(kx::ERROR_UNKNOWNID);
    if (m_config.refuseWrites)
        return errorReply(kx::ERROR_NOTALLOWED, "write refused");
    removeObject(id);
    if (m_session)
        m_session->log("table remove " + toString(id));
    return kx::message();
}

// The id, and any next id given, must exist before refused writes are checked. NO_ID moves the
// object to the end. Only the moved object's record is queued, though the object that preceded it
// also gets a new STD_NEXTID.
kx::message TableService::moveObject(kx::message const& request) {
    unsigned int id = request.getU32(kx::STD_ID, NO_ID);
    unsigned int before = request.getU32(kx::STD_NEXTID, NO_ID);
    if (!m_rows.count(id))
        return errorReply(kx::ERROR_UNKNOWNID);
    if (before != NO_ID && !m_rows.count(before))
        return errorReply(kx::ERROR_UNKNOWNNEXTID);
    if (m_config.refuseWrites)
        return errorReply(kx::ERROR_NOTALLOWED, "write refused");
    place(id, before);
    queueNotice(recordOf(id));
    return kx::message();
}

// Moves id to just before `before`, or to the end when `before` is not in the order; moving an
// object before itself does nothing. Erasing from a std::list invalidates only the erased element,
// so the other ids' m_where positions stay valid. The target is found after the erase, and the
// reinsert refreshes id's own entry.
void TableService::place(unsigned int id, unsigned int before) {
    if (id == before)
        return;
    auto at = m_where.find(id);
    if (at == m_where.end())
        return;
    m_order.erase(at->second);
    auto target = m_where.find(before);
    auto position = target == m_where.end() ? m_order.end() : target->second;
    at->second = m_order.insert(position, id);
}

// Device-side change with no refused-writes or dynamic check. With send false it only queues, so
// several changes can leave together at a later flush.
bool TableService::setValue(unsigned int id, unsigned int value, bool send) {
    auto it = m_rows.find(id);
    if (it == m_rows.end())
        return false;
    it->second.value = value;
    queueNotice(recordOf(id));
    if (send)
        flush();
    return true;
}

// Always flushes at once.
bool TableService::rename(unsigned int id, std::string const& name) {
    auto it = m_rows.find(id);
    if (it == m_rows.end())
        return false;
    it->second.name = name;
    queueNotice(recordOf(id));
    flush();
    return true;
}

// Kept as a written field, so it overrides the remarks in isDisabled and recordOf.
bool TableService::setDisabled(unsigned int id, bool disabled) {
    return setFlag(id, TABLE_DISABLED_KEY, disabled);
}

bool TableService::setFlag(unsigned int id, kx::bool_id key, bool value, bool send) {
    auto it = m_rows.find(id);
    if (it == m_rows.end())
        return false;
    it->second.written.setBool(key, value);
    queueNotice(recordOf(id));
    if (send)
        flush();
    return true;
}

// Does nothing on an empty table. For the step below, tick 1 gives 1 + 7919 % 1000 = 920 and tick
// 2 gives 1 + 15838 % 1000 = 839.
void TableService::tick() {
    if (m_rows.empty())
        return;
    ++m_ticks;
    // Steps of 1 to 1000 in a fixed, uneven sequence, so rates vary.
    unsigned int step = 1 + (m_ticks * 7919u) % 1000;
    // The counter is the row with the lowest id.
    auto counter = m_rows.begin();
    setValue(counter->first, counter->second.value + step);
    if (!m_config.liveRows)
        return;
    // The new row takes the highest id, so the second-lowest id is the oldest after the counter:
    // rows {1,2,3} become {1,3,4}. When only the counter existed, the just-added row is the second
    // row and is removed again.
    addObject("live" + std::to_string(m_ticks), step);
    auto oldest = std::next(m_rows.begin());
    if (oldest != m_rows.end())
        removeObject(oldest->first);
}

// Returns 0 for an unknown id, a value a real row can also hold.
unsigned int TableService::valueOf(unsigned int id) const {
    auto it = m_rows.find(id);
    return it == m_rows.end() ? 0 : it->second.value;
}

// Device-side add with no refused-writes or size-cap check. It is always appended at the end of an
// ordered table and flushed at once.
unsigned int TableService::addObject(std::string const& name, unsigned int value) {
    unsigned int id = m_nextId++;
    m_rows[id] = Row{name, value, kx::message()};
    if (m_config.ordered)
        m_where[id] = m_order.insert(m_order.end(), id);
    queueNotice(recordOf(id));
    flush();
    return id;
}

// Example with fanOut 2: id 5 walks 5, 2 and stops at 1, giving depth 2 and parent (5 - 2) / 2 + 1
// = 2. If the configured depth is 1, it has no parent. Ids 2 and 3 hang under 1. With parentLoop,
// 1 names 2, and 2 names 1 when depth is at least 1.
unsigned int TableService::parentOf(unsigned int id) const {
    if (!m_config.fanOut || id < 1)
        return 0;
    if (m_config.parentLoop && id == 1)
        return 2;
    if (id < 2)
        return 0;
    // Walk up to find the depth; ids shrink on the way, so this ends.
    unsigned int depth = 0;
    for (unsigned int at = id; at >= 2; at = (at - 2) / m_config.fanOut + 1)
        ++depth;
    return depth <= m_config.depth ? (id - 2) / m_config.fanOut + 1 : 0;
}

// Runs at most once. The flag is set even if the object was removed, so later loads stop skipping
// that id either way; only an existing object is notified.
void TableService::releaseWithheld() {
    if (m_withheldSent)
        return;
    m_withheldSent = true;
    if (m_rows.count(m_config.withheld)) {
        queueNotice(recordOf(m_config.withheld));
        flush();
    }
}

// False for an unknown id, with nothing queued. Otherwise it drops the row and its order entry,
// then queues and flushes a record of only STD_ID and STD_DEAD = 1.
bool TableService::removeObject(unsigned int id) {
    if (m_rows.erase(id) == 0)
        return false;
    auto at = m_where.find(id);
    if (at != m_where.end()) {
        m_order.erase(at->second);
        m_where.erase(at);
    }
    kx::message dead;
    dead.setU32(kx::STD_ID, id);
    dead.setU32(kx::STD_DEAD, 1);
    queueNotice(dead);
    flush();
    return true;
}

// Without an active subscriber, notices are dropped rather than kept for a later subscription.
void TableService::queueNotice(kx::message const& record) {
    if (m_subscriber.active)
        m_pending.push_back(record);
}

// Changes the first churn rows in id order: with churn 2, rows 1 and 2 change and the loop stops
// at the third. Spread values land in 1..objects through a fixed scramble of the id; otherwise
// each value grows by churnStep. Notices are only queued here.
void TableService::churnOnce() {
    unsigned int changed = 0;
    for (auto& row : m_rows) {
        if (changed++ == m_config.churn)
            break;
        if (m_config.churnSpread && m_config.objects > 0)
            row.second.value = (unsigned int)((row.first * 2654435761ull) % m_config.objects) + 1;
        else
            row.second.value += m_config.churnStep;
        queueNotice(recordOf(row.first));
    }
}

// Sends nothing until a request has supplied a session and a subscription is active. Each notice
// carries min(pending, notifyBatch, credit) records, oldest first. For example, with 120 pending,
// notifyBatch 50 and credit 70, notices of 50 and 20 leave. The credit drops to 0, and 50 records
// wait for a grant.
void TableService::flush() {
    if (!m_session || !m_subscriber.active)
        return;
    while (!m_pending.empty() && m_subscriber.credit > 0) {
        unsigned int n = m_pending.size();
        if (n > m_config.notifyBatch)
            n = m_config.notifyBatch;
        if ((int)n > m_subscriber.credit)
            n = (unsigned int)m_subscriber.credit;
        kx::message notice;
        notice.setU32Array(kx::SYS_TO, m_subscriber.from.data(), m_subscriber.from.size());
        vector<unsigned int> from(m_config.path.data(),
                                  m_config.path.data() + m_config.path.size());
        notice.setU32Array(kx::SYS_FROM, from);
        notice.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
        // The size at send time, not when the change was queued.
        notice.setU32(kx::STD_TOTAL, m_rows.size());
        vector<vector<unsigned char>>& records = notice.editMessageArray(kx::STD_OBJS);
        for (unsigned int i = 0; i < n; ++i) {
            vector<unsigned char> bytes;
            m_pending[i].flatten(bytes);
            records.push_back(bytes);
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + n);
        m_subscriber.credit -= (int)n;
        m_session->sendMessage(notice);
    }
    if (!m_pending.empty())
        m_session->log("table notices wait for credit: " +
                       toString((unsigned int)m_pending.size()));
}

// Times one complete load with no client. Each page is produced, flattened, sealed with a fixed
// session cipher and chunked, following continuations until a page has none or sealing fails.
// Churn is zeroed and the table has no session, so nothing is logged and nothing changes at the
// end.
ProductionFigures measureTableProduction(TableConfig const& config) {
    TableConfig quiet(config);
    quiet.churn = 0;
    TableService table(quiet);
    unsigned char aesKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char macKey[20] = {7};
    std::unique_ptr<CbcCipher> cipher(makeSessionCipher(aesKey, macKey));
    ProductionFigures figures;
    auto start = std::chrono::steady_clock::now();
    kx::message request;
    request.setU32Array(kx::SYS_TO, quiet.path.data(), quiet.path.size());
    request.setU32(kx::SYS_CMD, kx::CMD_GETALL);
    for (;;) {
        kx::message reply = table.getAll(request);
        vector<unsigned char> plain;
        reply.flatten(plain);
        unsigned char iv[16] = {0};
        vector<unsigned char> frame;
        if (!sealFrame(*cipher, iv, plain.data(), plain.size(), frame))
            break;
        vector<unsigned char> chunks;
        appendChunks(chunks, 6, frame.data(), frame.size());
        // Counts the size after chunking, not that of the flattened page.
        figures.bytes += chunks.size();
        ++figures.batches;
        figures.objects += reply.countMessageArray(kx::STD_OBJS);
        kx::message next;
        next.setU32Array(kx::SYS_TO, quiet.path.data(), quiet.path.size());
        next.setU32(kx::SYS_CMD, kx::CMD_GETALL);
        if (reply.hasU32(kx::STD_GETALLID))
            next.setU32(kx::STD_GETALLID, reply.getU32(kx::STD_GETALLID));
        else if (reply.hasValue(kx::STD_GETALLCTX))
            next.setMessage(kx::STD_GETALLCTX, reply.getMessageRef(kx::STD_GETALLCTX));
        else
            break;
        request = next;
    }
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return figures;
}

// Takes every argument starting with "--table-" out of args and keeps the others in order; args
// changes only on success. wanted is set once any table option appears, even one that then fails.
bool takeTableOptions(std::vector<std::string>& args, TableConfig& config, bool& wanted,
                      std::string& error) {
    std::vector<std::string> rest;
    // strtoul with base 0 accepts decimal, 0x hex and leading-zero octal, so "010" reads as 8.
    // Empty text, trailing characters and values above max are refused.
    auto number = [&](std::string const& text, unsigned long max, unsigned int& out) {
        char* end = nullptr;
        unsigned long value = strtoul(text.c_str(), &end, 0);
        if (text.empty() || *end || value > max)
            return false;
        out = (unsigned int)value;
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string const& option = args[i];
        if (option.compare(0, 8, "--table-") != 0) {
            rest.push_back(option);
            continue;
        }
        wanted = true;
        if (option == "--table-context") {
            config.contextContinuation = true;
            continue;
        }
        if (option == "--table-ordered") {
            config.ordered = true;
            continue;
        }
        if (option == "--table-credit") {
            config.creditAllowed = true;
            continue;
        }
        if (option == "--table-churn-spread") {
            config.churnSpread = true;
            continue;
        }
        if (option == "--table-parent-loop") {
            config.parentLoop = true;
            continue;
        }
        if (option == "--table-live") {
            config.liveRows = true;
            continue;
        }
        if (option == "--table-refuse-load") {
            config.refuseLoad = true;
            continue;
        }
        if (option == "--table-refuse-writes") {
            config.refuseWrites = true;
            continue;
        }
        // Without a following argument, this and --table-hostile fall through to the "needs a
        // value" error below.
        if (option == "--table-deny" && i + 1 < args.size()) {
            std::string name = args[++i];
            unsigned int const codes[] = {kx::CMD_ADDOBJ, kx::CMD_SETOBJ, kx::CMD_REMOVEOBJ,
                                          kx::CMD_MOVEOBJ};
            char const* const names[] = {"add", "set", "remove", "move"};
            size_t at = 0;
            while (at < 4 && name != names[at])
                ++at;
            if (at == 4) {
                error = "bad value for --table-deny: " + name;
                return false;
            }
            config.denied.push_back(codes[at]);
            continue;
        }
        if (option == "--table-hostile" && i + 1 < args.size()) {
            std::string mode = args[++i];
            if (mode == "repeat")
                config.hostile = HostileLoad::repeat;
            else if (mode == "stale")
                config.hostile = HostileLoad::stale;
            else if (mode == "endless")
                config.hostile = HostileLoad::endless;
            else {
                error = "bad value for --table-hostile: " + mode;
                return false;
            }
            continue;
        }
        // Every other option takes the next argument as its value; an unknown option still uses it
        // up before failing.
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return false;
        }
        std::string value = args[++i];
        bool ok = true;
        if (option == "--table-objects")
            ok = number(value, MOST_OBJECTS, config.objects);
        else if (option == "--table-batch")
            ok = number(value, 100000, config.batch) && config.batch > 0;
        else if (option == "--table-notify-batch")
            ok = number(value, 100000, config.notifyBatch) && config.notifyBatch > 0;
        else if (option == "--table-churn")
            ok = number(value, MOST_OBJECTS, config.churn);
        else if (option == "--table-churn-step")
            ok = number(value, 0xFFFFFFFEul, config.churnStep);
        else if (option == "--table-fanout")
            ok = number(value, MOST_OBJECTS, config.fanOut);
        else if (option == "--table-depth")
            ok = number(value, 1000, config.depth);
        else if (option == "--table-withhold")
            ok = number(value, MOST_OBJECTS, config.withheld);
        else if (option == "--table-remarked")
            ok = number(value, 100, config.remarkedPercent);
        else if (option == "--table-dynamic")
            ok = number(value, MOST_OBJECTS, config.dynamicEvery);
        else if (option == "--table-tick")
            ok = number(value, 3600000, config.tickMs) && config.tickMs > 0;
        else if (option == "--table-container") {
            // Takes "S:N": "3:100" adds a table of 100 objects at the path followed by hop 3.
            size_t colon = value.find(':');
            unsigned int subId = 0, count = 0;
            ok = colon != std::string::npos &&
                 number(value.substr(0, colon), 0xFFFFFFFEul, subId) &&
                 number(value.substr(colon + 1), MOST_OBJECTS, count);
            config.containers.push_back(std::make_pair(subId, count));
        } else if (option == "--table-path") {
            // "24.1" gives {24, 1}. An empty part, as in "24..1" or a trailing dot, fails the
            // number check, and at most 8 hops are allowed.
            config.path.clear();
            size_t at = 0;
            while (ok && at <= value.size()) {
                size_t dot = value.find('.', at);
                std::string part =
                    value.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
                unsigned int hop = 0;
                ok = number(part, 0xFFFFFFFEul, hop);
                config.path.push_back(hop);
                if (dot == std::string::npos)
                    break;
                at = dot + 1;
            }
            ok = ok && !config.path.empty() && config.path.size() <= 8;
        } else
            ok = false;
        if (!ok) {
            error = "bad value for " + option + ": " + value;
            return false;
        }
    }
    args = rest;
    return true;
}

// Each container table copies the config, extends the path by its sub-id and takes its own object
// count. Its containers are cleared, so container tables add no further containers. Every table is
// created with new and handed to the session.
TableService* addTableServices(DeviceSession& session, TableConfig const& config) {
    TableService* table = new TableService(config);
    session.addService(table);
    for (auto const& container : config.containers) {
        TableConfig sub(config);
        sub.containers.clear();
        sub.path.push_back(container.first);
        sub.objects = container.second;
        session.addService(new TableService(sub));
    }
    return table;
}

} // namespace devsim
