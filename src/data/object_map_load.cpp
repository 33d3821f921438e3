// How an object map fills its table and keeps it current: loads in batches
// continued by STD_GETALLID or STD_GETALLCTX, the subscription with its
// notification credit, the policies that decide whether to load after
// subscribing, the refresh timer of polling maps and the per-object refetch.
#include "base/keys.h"
#include "base/stream.h"
#include "data/change_events.h"
#include "data/object_budget.h"
#include "data/object_map_impl.h"
#include "data/packer.h"
#include "uik/timer.h"
#include "data/error_text.h"

namespace {

// Paths longer than this are cut before the extra hop is appended.
unsigned int const MOST_SUBSCRIPTION_HOPS = 6;
unsigned int const WATCH_INTERVAL_MS = 1000;

char const* const NO_PROGRESS_STATUS = "ERROR: the device repeated part of the load";
char const* const NO_MEMORY_STATUS = "ERROR: not enough memory for more objects";

} // namespace

void ObjectMapImpl::addGetAllFields(kx::message& message, unsigned int filter) {
    if (m_subId != 0xFFFFFFFFu)
        message.setU32Array(kx::SYS_TO, &m_subId, 1);
    if (m_scopeField)
        m_scopeField->apply(message);
    message.setU32(kx::STD_REFRESHFILTER, filter != 0 ? filter : m_defaultFilter);
}

unsigned int const* ObjectMapImpl::subscriptionPath() {
    if (m_subId == 0xFFFFFFFFu)
        return m_path.data();
    unsigned int n = 0;
    while (n < MOST_SUBSCRIPTION_HOPS && m_path[n] != PATH_END) {
        m_extendedPath[n] = m_path[n];
        ++n;
    }
    m_extendedPath[n] = m_subId;
    m_extendedPath[n + 1] = PATH_END;
    return m_extendedPath;
}

// --- loading ---

void ObjectMapImpl::load(unsigned int filter) {
    unsigned int f = filter != 0 ? filter : m_defaultFilter;
    for (iterator it = m_objects.begin(); it != m_objects.end(); ++it)
        m_unconfirmed.insertUnique((*it)->getID());
    if (m_getAllListener) {
        m_endpoint->cancelRequest(m_getAllListener);
        f |= m_currentFilter;
    }
    m_currentFilter = f;
    forgetLoadProgress();
    m_loadLimit = objectLimit();
    kx::message request;
    if (m_loadLimit != 0)
        request.setU32(kx::STD_MAXOBJS, m_loadLimit);
    m_getAllListener = new LoadReply(m_life.get(), this, &ObjectMapImpl::onGetAllReply, nullptr);
    sendGetAll(request);
}

void ObjectMapImpl::sendGetAll(kx::message& request) {
    if (!m_filters.empty())
        request.setMessageArray(kx::STD_FILTERS, m_filters);
    addGetAllFields(request, m_currentFilter);
    m_endpoint->request(m_commands.entry(MAP_GETALL).command, m_path.data(), request,
                        m_getAllListener, 0);
}

void ObjectMapImpl::cancelLoad() {
    if (!m_getAllListener)
        return;
    m_endpoint->cancelRequest(m_getAllListener);
    m_getAllListener = nullptr;
}

void ObjectMapImpl::reload() {
    // The user asked for everything: the table then follows the device
    // whole, also past its limit, as this load brings it.
    m_shownWhole = true;
    m_status.clear();
    load(0);
}

bool ObjectMapImpl::recordID(kx::message const& record, unsigned int* id) {
    if (!record.hasU32(kx::STD_ID))
        return false;
    *id = record.getU32(kx::STD_ID);
    if (*id != NO_OBJECT_ID)
        return true;
    logStream << "WARNING: ignored a record with the id 0xffffffff (no object)" << endl;
    return false;
}

IObject* ObjectMapImpl::upsert(kx::message const& record, unsigned int* id, bool* created) {
    *created = false;
    if (!recordID(record, id))
        return nullptr;
    IObject* object = find(*id);
    Reference<IObject> made;
    if (!object) {
        made = createObject(record, *id);
        if (!made)
            return nullptr;
        object = made;
        *created = true;
    } else if (IObject* replaced = replaceKind(object, record)) {
        return replaced;
    }
    if (!*created) {
        loadHeld(object, record);
        return object;
    }
    // A new object is charged whole as the table takes it.
    if (IPacker* packer = object->getPacker())
        packer->load(record, object);
    insert(*id, object);
    return object;
}

void ObjectMapImpl::onGetAllReply(IBase* event, LoadReply* load) {
    // A reply of a load that ended or was superseded belongs to no load.
    if (load != m_getAllListener.get())
        return;
    if (takingMessage()) {
        hold(HELD_LOAD_REPLY, event, load);
        return;
    }
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    takeGetAllReply(event);
    takeHeldMessages();
}

void ObjectMapImpl::takeGetAllReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    unsigned int code = 0;
    string text;
    if (isError(reply, &code, &text)) {
        m_getAllListener = nullptr;
        if (code == kx::ERROR_UNKNOWNID)
            load(m_currentFilter);
        else
            onLoadError(reply, code, text);
    } else {
        takeLoadBatch(reply);
    }
    if (m_replyObserver) {
        Reference<EventListener> observer(m_replyObserver);
        observer->onEvent(event);
    }
}

void ObjectMapImpl::takeLoadBatch(kx::message const& reply) {
    m_status.clear();
    m_total = reply.getU32(kx::STD_TOTAL, 0xFFFFFFFFu);
    bool more = reply.getU32(kx::STD_GETALLID, 0xFFFFFFFFu) != 0xFFFFFFFFu ||
                reply.hasValue(kx::STD_GETALLCTX);
    vector<vector<unsigned char>> const& records = reply.getMessageArrayRef(kx::STD_OBJS);
    // A listener told of this batch may start a new load; that one then
    // owns the table's loading and this one ends quietly.
    Reference<EventListener> thisLoad(m_getAllListener);
    m_tellingBatch = true;
    // A batch told in one event tells nobody anything while it is taken, so
    // the next may be asked for as soon as this one is known to bring
    // something; the device then prepares it meanwhile.
    bool toldWhole = records.size() > LARGEST_EVENT_BATCH;
    TakenBatch batch = takeBatch(records, toldWhole && more ? &reply : nullptr);
    LoadStep step = LOAD_DONE;
    if (toldWhole) {
        // A batch whose last record makes no object tells its listeners at
        // once, and one of them may have started a newer load already.
        if (m_getAllListener.get() == thisLoad.get())
            step = continueLoad(reply, batch, more);
        // Listeners may wait for the load's last batch before re-reading.
        fireAllChanged(more, batch.appendedFrom);
    }
    m_tellingBatch = false;
    if (m_getAllListener.get() != thisLoad.get())
        return; // superseded: the newer load continues
    if (!toldWhole)
        step = continueLoad(reply, batch, more);
    endLoadStep(step);
}

ObjectMapImpl::LoadStep ObjectMapImpl::continueLoad(kx::message const& reply,
                                                    TakenBatch const& batch, bool more) {
    if (batch.noMemory)
        return LOAD_NO_MEMORY;
    if (batch.full)
        return LOAD_FULL;
    if (!more)
        return LOAD_DONE;
    if (batch.askedAhead)
        return LOAD_CONTINUES;
    // A device that goes round in circles would be asked for ever.
    if (batch.fresh == 0 || !askNext(reply))
        return LOAD_STALLED;
    return LOAD_CONTINUES;
}

bool ObjectMapImpl::askNext(kx::message const& reply) {
    kx::message next;
    if (reply.hasU32(kx::STD_GETALLID))
        next.setU32(kx::STD_GETALLID, reply.getU32(kx::STD_GETALLID));
    if (reply.hasValue(kx::STD_GETALLCTX))
        next.setMessage(kx::STD_GETALLCTX, reply.getMessageRef(kx::STD_GETALLCTX));
    vector<unsigned char> continuation;
    next.flatten(continuation);
    if (continuation == m_lastContinuation)
        return false;
    m_lastContinuation.swap(continuation);
    sendGetAll(next);
    return true;
}

void ObjectMapImpl::endLoadStep(LoadStep step) {
    switch (step) {
    case LOAD_CONTINUES:
        break;
    case LOAD_FULL:
        failLoad(kx::ERROR_TOOMANY, tooManyStatus(m_loadLimit));
        break;
    case LOAD_NO_MEMORY:
        failLoadForMemory();
        break;
    case LOAD_STALLED:
        failLoad(kx::ERROR_FAILED, NO_PROGRESS_STATUS);
        break;
    case LOAD_DONE:
        finishLoad();
        break;
    }
}

ObjectMapImpl::TakenBatch ObjectMapImpl::takeBatch(vector<vector<unsigned char>> const& records,
                                                   kx::message const* ahead) {
    TakenBatch batch;
    // Asked ahead at most once; a repeated continuation is left for the end
    // of the batch to find.
    bool mayAskAhead = ahead != nullptr;
    unsigned int n = records.size();
    // Whether the batch only appends: every object new and above all ids
    // before it, in a table walked by id.
    bool appendOnly = !isOrdered();
    bool anyBefore = !m_objects.empty();
    unsigned int largest = anyBefore ? largestID() : 0;
    unsigned int firstAdded = NO_OBJECT_ID;
    for (unsigned int i = 0; i < n; ++i) {
        kx::message record(records[i]);
        if (m_loadLimit != 0 && loadCount() >= m_loadLimit && growsLoad(record)) {
            batch.full = true; // the error event's all-changed closes the batch
            break;
        }
        unsigned int id = 0;
        bool created = false;
        m_takingBatch = true;
        IObject* object = upsert(record, &id, &created);
        m_takingBatch = false;
        if (!object) {
            if (i == n - 1)
                fireAllChanged();
            continue;
        }
        Reference<IObject> hold(object);
        if (appendOnly && created && (!anyBefore || id > largest)) {
            anyBefore = true;
            largest = id;
            if (firstAdded == NO_OBJECT_ID)
                firstAdded = id;
        } else {
            appendOnly = false;
        }
        if (confirm(id, created)) {
            ++batch.fresh;
            ++m_loadTaken;
            if (mayAskAhead && belowLimitAfter(n - 1 - i)) {
                mayAskAhead = false;
                batch.askedAhead = askNext(*ahead);
            }
        }
        placeAfter(object, m_lastPlaced);
        m_lastPlaced = id;
        if (n <= LARGEST_EVENT_BATCH) {
            if (created)
                fireAdded(object, i < n - 1);
            else
                fireChanged(object, i < n - 1);
        }
        if (overBudget()) {
            batch.noMemory = true; // the error event's all-changed closes the batch
            break;
        }
    }
    if (appendOnly)
        batch.appendedFrom = firstAdded;
    return batch;
}

string ObjectMapImpl::tooManyStatus(unsigned int limit) const {
    if (!m_maxObjectsText.empty())
        return m_maxObjectsText;
    return "ERROR: the device sent more than " + toString(limit) + " objects";
}

void ObjectMapImpl::refusedByLimit(vector<vector<unsigned char>> const& records,
                                   tree<unsigned int>& refused) {
    // A record makes one object at the most: a notice that cannot reach the
    // limit needs no look at what it leaves (each record parsed once more).
    unsigned int limit = objectLimit();
    if (limit == 0 || m_objects.size() + records.size() <= limit)
        return;
    // The held ids the notice removes, and the ids it makes, in the order it
    // makes them; those it still holds at its end are the new ones it leaves.
    tree<unsigned int> gone;
    tree<unsigned int> present;
    vector<unsigned int> made;
    for (vector<unsigned char> const& bytes : records) {
        kx::message record(bytes);
        unsigned int id = record.getU32(kx::STD_ID, NO_OBJECT_ID);
        if (id == NO_OBJECT_ID)
            continue;
        bool held = find(id) != nullptr;
        if (record.getU32(kx::STD_DEAD, 0) != 0) {
            if (held)
                gone.insertUnique(id);
            present.erase(id);
        } else if ((!held || gone.contains(id)) && !present.contains(id) &&
                   (!m_scopeField || m_scopeField->matches(record))) {
            present.insertUnique(id);
            made.push_back(id);
        }
    }
    unsigned int kept = m_objects.size() - gone.size();
    unsigned int room = kept >= limit ? 0 : limit - kept;
    tree<unsigned int> placed;
    for (unsigned int id : made) {
        if (!present.contains(id) || !placed.insertUnique(id).inserted)
            continue;
        if (room != 0)
            --room;
        else
            refused.insertUnique(id);
    }
}

bool ObjectMapImpl::roomForNew(unsigned int id) const {
    if (m_inNotice)
        return !m_noticeRefused.contains(id);
    unsigned int limit = objectLimit();
    return limit == 0 || m_objects.size() < limit;
}

void ObjectMapImpl::tellTooMany() {
    if (!m_status.empty())
        return;
    m_status = tooManyStatus(objectLimit());
    fireError(kx::ERROR_TOOMANY);
}

bool ObjectMapImpl::belowLimitAfter(unsigned int remaining) const {
    // Each later record adds at most one to what the load holds, and the
    // limit stops a record only when the load already holds the limit.
    return m_loadLimit == 0 || (unsigned long long)loadCount() + remaining <= m_loadLimit;
}

unsigned int ObjectMapImpl::largestID() {
    if (m_objects.empty())
        return 0;
    iterator last = m_objects.end();
    --last;
    return (*last)->getID();
}

bool ObjectMapImpl::growsLoad(kx::message const& record) {
    unsigned int id = record.getU32(kx::STD_ID, NO_OBJECT_ID);
    if (id == NO_OBJECT_ID)
        return false;
    return !find(id) || m_unconfirmed.contains(id);
}

// Marks the id as seen by the running load; true when it was new to it.
bool ObjectMapImpl::confirm(unsigned int id, bool created) {
    bool fresh = m_unconfirmed.erase(id) != 0 || created;
    if (!m_lateIds.empty() && m_lateIds.erase(id) != 0)
        fresh = true;
    return fresh;
}

void ObjectMapImpl::forgetLoadProgress() {
    m_lateIds.clear();
    m_lastContinuation.clear();
    m_loadTaken = 0;
}

void ObjectMapImpl::onLoadError(kx::message const&, unsigned int code, string const& text) {
    if (code == kx::ERROR_TOOMANY)
        failLoad(code, m_maxObjectsText);
    else
        failLoad(code, "ERROR: " + getErrorDescription(code, text));
}

void ObjectMapImpl::failLoadForMemory() {
    // Without copies of the table: the objects that listeners follow one by
    // one are noted, and the table's listeners hear all-changed. The table
    // is taken aside first: an object's id changes only outside it.
    vector<Leaver> leavers;
    for (unsigned int i = 0; i < m_listeners.size(); ++i) {
        IObject* object = m_listeners[i].object.get();
        if (!object || !object->hasID() || find(object->getID()) != object)
            continue;
        bool listed = false;
        for (Leaver const& leaver : leavers)
            listed = listed || leaver.object.get() == object;
        if (!listed)
            leavers.push_back(Leaver{Reference<IObject>(object), object->getID()});
    }
    ObjectTable leaving;
    leaving.swap(m_objects);
    eraseAll();
    dropAllKeptAside();
    while (!leaving.empty()) {
        Reference<IObject> object(*leaving.begin());
        leaving.erase(leaving.begin());
        object->setID(NO_OBJECT_ID);
    }
    m_unconfirmed.clear();
    failLoad(kx::ERROR_TOOBIG, NO_MEMORY_STATUS, &leavers);
}

void ObjectMapImpl::failLoad(unsigned int code, string const& status, vector<Leaver>* alsoLeft) {
    cancelLoad();
    forgetLoadProgress();
    vector<Leaver> leavers;
    if (alsoLeft)
        leavers.swap(*alsoLeft);
    vector<Reference<IObject>> held;
    tree<unsigned int> unconfirmed;
    unconfirmed.swap(m_unconfirmed);
    for (tree<unsigned int>::iterator it = unconfirmed.begin(); it != unconfirmed.end(); ++it) {
        iterator at = m_objects.find(*it);
        if (at == m_objects.end())
            continue;
        IObject* object = *at;
        held.push_back(Reference<IObject>(object));
        if (object->hasID()) {
            if (isFollowed(object))
                leavers.push_back(Leaver{Reference<IObject>(object), object->getID()});
            eraseAt(at);
            object->setID(NO_OBJECT_ID);
        }
    }
    m_status = status;
    tellLeavers(leavers);
    fireError(code);
}

bool ObjectMapImpl::isFollowed(IObject* object) const {
    for (ListenerEntry const& entry : m_listeners) {
        if (entry.object.get() == object)
            return true;
    }
    return false;
}

void ObjectMapImpl::tellLeavers(vector<Leaver> const& leavers) {
    for (Leaver const& leaver : leavers)
        fireRemovedToOwn(leaver.object, leaver.id);
}

void ObjectMapImpl::finishLoad() {
    m_getAllListener = nullptr;
    forgetLoadProgress();
    // Taken out first: a listener told of a removal may start a new load.
    tree<unsigned int> unconfirmed;
    unconfirmed.swap(m_unconfirmed);
    // Every leaver is out of the table before the first is told, so the
    // batch's flags follow the objects that really leave (some unconfirmed
    // ids may have left by a notice meanwhile) and its last event ends it.
    vector<Reference<IObject>> leaving;
    for (tree<unsigned int>::iterator it = unconfirmed.begin(); it != unconfirmed.end(); ++it) {
        iterator at = m_objects.find(*it);
        if (at == m_objects.end() || !(*at)->hasID())
            continue;
        leaving.push_back(*at);
        eraseAt(at);
    }
    for (unsigned int i = 0; i < leaving.size(); ++i) {
        IObject* object = leaving[i];
        fireRemoved(object, object->getID(), i + 1 < leaving.size());
        object->setID(NO_OBJECT_ID);
    }
    m_lastPlaced = NO_OBJECT_ID;
    if (m_refreshTimer && (m_refreshFilter & m_currentFilter) == m_refreshFilter) {
        removeTimer(m_refreshTimer, nullptr);
        addTimer(m_interval, m_refreshTimer, nullptr, false);
    }
}

// --- subscription ---

bool ObjectMapImpl::subscribe() {
    if (!m_isOpen || m_subscription)
        return false;
    m_subscription = createGuardedListener(m_life.get(), this, &ObjectMapImpl::onSubscriptionEvent);
    unsigned int const* path = subscriptionPath();
    if (!isReady())
        m_commands.fetchPolicies(path);
    if (m_interval != 0 && m_refreshFilter == 0)
        return false;
    m_credit = SUBSCRIPTION_CREDIT;
    kx::message request;
    if (!m_filters.empty())
        request.setMessageArray(kx::STD_FILTERS, m_filters);
    if (m_refreshFilter != 0)
        request.setU32(kx::STD_REFRESHFILTER, m_refreshFilter);
    request.setU32(kx::SYS_CREDIT, SUBSCRIPTION_CREDIT);
    if (m_refreshFilter == 0)
        request.setBool(kx::SYS_SUBFLAG, true);
    if (!m_endpoint->subscribe(m_subscription, subscriptionPath(), request))
        return false;
    if ((isReady() && !m_commands.entry(MAP_CREDIT).allowed) || m_refreshFilter != 0)
        load(0);
    return true;
}

void ObjectMapImpl::endSubscription() {
    if (!m_subscription || (m_interval != 0 && m_refreshFilter == 0))
        return;
    kx::message request;
    if (!m_filters.empty())
        request.setMessageArray(kx::STD_FILTERS, m_filters);
    if (m_refreshFilter != 0)
        request.setU32(kx::STD_REFRESHFILTER, m_refreshFilter);
    request.setU32(kx::SYS_CREDIT, SUBSCRIPTION_CREDIT);
    request.setBool(kx::SYS_SUBFLAG, true);
    m_endpoint->unsubscribe(m_subscription, subscriptionPath(), request);
    m_subscription = nullptr;
}

void ObjectMapImpl::onPoliciesReady(IBase*) {
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    if (m_commands.hasFailed()) {
        // Without the device's verdicts the map still loads, and says why
        // its permissions are missing until the load answers.
        m_status = "ERROR: " + getErrorDescription(m_commands.errorCode(), m_commands.errorText());
        fireError(m_commands.errorCode());
    }
    if (isSubscribed() && m_interval == 0 && !m_commands.entry(MAP_CREDIT).allowed)
        load(0);
}

void ObjectMapImpl::onSubscriptionEvent(IBase* event) {
    if (takingMessage()) {
        holdNotice(event);
        return;
    }
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    takeNotice(event);
    takeHeldMessages();
}

void ObjectMapImpl::takeNotice(IBase* event) {
    m_takingNotice = true;
    onNotify(asMessageEvent(event)->getMessage(), m_addsPending != 0);
    m_takingNotice = false;
}

// --- device messages that came while another was taken ---
//
// A listener told of a change may run a message loop, which lets the
// device's next messages in. Taken there, a notice would change the table in
// the middle of another notice or load batch: out of the device's order, and
// past the room that one counted on. They wait instead and are taken after
// it, in the order they came.

void ObjectMapImpl::hold(HeldKind kind, IBase* event, EventListener* listener) {
    m_held.push_back(
        HeldMessage{kind, Reference<IBase>(event), Reference<EventListener>(listener), 0});
}

void ObjectMapImpl::holdNotice(IBase* event) {
    unsigned int n = asMessageEvent(event)->getMessage().countMessageArray(kx::STD_OBJS);
    if (m_heldNoticeRecords + n > SUBSCRIPTION_CREDIT) {
        // Past the credit the device had while none was counted: what it
        // sends beyond is let go, and a load brings the table back in step.
        m_reloadOwed = true;
        takeCredit(n);
        return;
    }
    m_heldNoticeRecords += n;
    hold(HELD_NOTICE, event, nullptr);
    m_held.back().records = n;
}

void ObjectMapImpl::takeHeldMessages() {
    while (!takingMessage() && !m_held.empty()) {
        HeldMessage next = *m_held.begin();
        m_held.erase(m_held.begin());
        switch (next.kind) {
        case HELD_LOAD_REPLY:
            if (next.listener.get() == m_getAllListener.get())
                takeGetAllReply(next.event);
            break;
        case HELD_NOTICE:
            m_heldNoticeRecords -= next.records;
            takeNotice(next.event);
            break;
        case HELD_LOOKUP_REPLY:
            onLookupReply(next.event, next.listener);
            break;
        }
    }
    if (m_reloadOwed && m_held.empty() && !takingMessage()) {
        m_reloadOwed = false;
        if (m_status.empty())
            load(0);
    }
}

void ObjectMapImpl::dropHeldMessages() {
    m_held.clear();
    m_heldNoticeRecords = 0;
    m_reloadOwed = false;
}

void ObjectMapImpl::onNotify(kx::message const& message, bool adds) {
    m_total = message.getU32(kx::STD_TOTAL, 0xFFFFFFFFu);
    unsigned int n = message.countMessageArray(kx::STD_OBJS);
    // The device spent its credit on these records whatever the map makes of
    // them; counting them always keeps both sides' credit in step.
    if (!m_status.empty()) {
        takeCredit(n);
        return;
    }
    if (!message.hasArray(kx::STD_OBJS)) {
        load(0);
        return;
    }
    bool bulk = n > LARGEST_EVENT_BATCH && !adds;
    vector<vector<unsigned char>> const& records = message.getMessageArrayRef(kx::STD_OBJS);
    // Another notice waits until this one is taken (takeHeldMessages).
    m_noticeRefused.clear();
    refusedByLimit(records, m_noticeRefused);
    m_noticeFull = false;
    m_inNotice = true;
    bool noMemory = false;
    for (unsigned int i = 0; i < n && !noMemory; ++i) {
        kx::message record(records[i]);
        bool removed = record.getU32(kx::STD_DEAD, 0) != 0;
        if (!removed && m_scopeField && !m_scopeField->matches(record))
            continue;
        unsigned int id = record.getU32(kx::STD_ID, NO_OBJECT_ID);
        if (!applyNotified(record, bulk) && adds && id != NO_OBJECT_ID)
            keepAside(id, records[i]);
        if (!m_status.empty())
            break; // a listener's load failed meanwhile: the rest waits for a load
        noMemory = overBudget();
    }
    bool full = m_noticeFull;
    m_inNotice = false;
    m_noticeRefused.clear();
    if (noMemory) {
        // From here on notices are ignored until a load succeeds.
        failLoadForMemory();
    } else {
        if (full)
            tellTooMany();
        if (bulk)
            fireAllChanged();
    }
    takeCredit(n);
}

void ObjectMapImpl::takeCredit(unsigned int records) {
    if (records == 0)
        return;
    m_credit -= int(records);
    if (m_credit > CREDIT_TOP_UP_LEVEL)
        return;
    kx::message grant;
    grant.setU32(kx::SYS_CREDIT, SUBSCRIPTION_CREDIT - m_credit);
    m_endpoint->command(kx::CMD_CREDIT, m_path.data(), grant);
    m_credit = SUBSCRIPTION_CREDIT;
}

bool ObjectMapImpl::applyNotified(kx::message const& record, bool bulk) {
    if (record.getU32(kx::STD_DEAD, 0) == 0)
        return applyUpdate(record, bulk);
    unsigned int id = 0;
    if (!recordID(record, &id))
        return false;
    iterator at = m_objects.find(id);
    if (at != m_objects.end()) {
        Reference<IObject> object(*at);
        eraseAt(at);
        fireLeft(object, id, bulk);
        object->setID(NO_OBJECT_ID);
    }
    return true;
}

bool ObjectMapImpl::applyUpdate(kx::message const& record, bool bulk) {
    unsigned int id = 0;
    if (!recordID(record, &id))
        return true;
    Reference<IObject> object(find(id));
    bool created = !object;
    if (created && !roomForNew(id)) {
        // A notice may not grow the table past its limit any more than a
        // load may: the table says so once, as a full load does.
        if (m_inNotice)
            m_noticeFull = true;
        else
            tellTooMany();
        return true;
    }
    IObject* replaced = nullptr;
    if (created) {
        object = createObject(record, id);
        if (!object)
            return false;
    } else {
        replaced = replaceKind(object, record);
    }
    if (replaced) {
        object = replaced;
    } else if (!created) {
        loadHeld(object, record);
    } else if (IPacker* packer = object->getPacker()) {
        packer->load(record, object); // charged whole as the table takes it
    }
    if (created) {
        if (excludedByFilters(object))
            return true;
        insert(id, object);
        if (!bulk)
            fireAdded(object, false);
    } else if (excludedByFilters(object)) {
        erase(id, object);
        fireLeft(object, id, bulk);
        object->setID(NO_OBJECT_ID);
    } else if (!bulk) {
        fireChanged(object, false);
    }
    return true;
}

// --- polling ---

void ObjectMapImpl::setRefresh(unsigned int interval, unsigned int filter) {
    stopRefreshTimer();
    m_defaultFilter |= filter;
    m_interval = interval;
    m_refreshFilter = filter;
    if (m_counted != 0)
        startRefreshTimer();
}

void ObjectMapImpl::startRefreshTimer() {
    if (m_interval == 0)
        return;
    m_refreshTimer = createGuardedListener(m_life.get(), this, &ObjectMapImpl::onRefreshTimer);
    if (!m_getAllListener)
        refreshLoad();
    else
        addTimer(m_interval, m_refreshTimer, nullptr, false);
}

void ObjectMapImpl::stopRefreshTimer() {
    if (!m_refreshTimer)
        return;
    removeTimer(m_refreshTimer, nullptr);
    m_refreshTimer = nullptr;
}

void ObjectMapImpl::refreshLoad() {
    load(m_defaultFilter | m_refreshFilter);
}

void ObjectMapImpl::onRefreshTimer(IBase*) {
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    if (!m_getAllListener)
        refreshLoad();
    else if (m_refreshTimer)
        addTimer(m_interval, m_refreshTimer, nullptr, false);
}

void ObjectMapImpl::watch(IObject* object) {
    bool first = m_watched.empty();
    WatchEntry& entry = m_watched[object];
    ++entry.count;
    if (first) {
        m_watchTimer = createGuardedListener(m_life.get(), this, &ObjectMapImpl::onWatchTimer);
        onWatchTimer(nullptr);
    }
}

void ObjectMapImpl::unwatch(IObject* object) {
    map<IObject*, WatchEntry>::iterator it = m_watched.find(object);
    if (it == m_watched.end())
        return;
    if (--it->second.count == 0)
        m_watched.erase(it);
    if (m_watched.empty())
        stopWatchTimer();
}

void ObjectMapImpl::stopWatchTimer() {
    if (!m_watchTimer)
        return;
    removeTimer(m_watchTimer, nullptr);
    m_watchTimer = nullptr;
}

void ObjectMapImpl::onWatchTimer(IBase*) {
    Reference<IBase> self(static_cast<ObjectMap*>(this));
    vector<IObject*> due;
    for (map<IObject*, WatchEntry>::iterator it = m_watched.begin(); it != m_watched.end(); ++it) {
        if (!it->second.fetching) {
            it->second.fetching = true;
            due.push_back(it->first);
        }
    }
    for (IObject* object : due)
        refresh(object, m_refreshFilter);
    if (m_watchTimer)
        addTimer(WATCH_INTERVAL_MS, m_watchTimer, nullptr, false);
}
