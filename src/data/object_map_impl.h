// The object map's class, shared by its source files (the table, listeners
// and life; loading and live updates; writes and lookups) and by the ordered
// map that derives from it. Not for other code: use data/object_map.h.
#pragma once

#include "base/block_pool.h"
#include "base/list.h"
#include "base/tree.h"
#include "data/command_table.h"
#include "data/life_token.h"
#include "data/reply_binding.h"
#include "data/object_map.h"
#include "link/handler.h"
#include "uik/provider.h"

// Positions of the map's commands in its table.
enum MapCommand {
    MAP_GETALL = 0,
    MAP_GETOBJ = 1,
    MAP_SETOBJ = 2,
    MAP_ADDOBJ = 3,
    MAP_REMOVEOBJ = 4,
    MAP_MOVEOBJ = 5,
    MAP_CREDIT = 6,
};

// The notification credit a subscription grants, and the level at or below
// which the map tops it up again.
unsigned int const SUBSCRIPTION_CREDIT = 1000;
int const CREDIT_TOP_UP_LEVEL = 499;
// Batches of more records than this give one all-changed event.
unsigned int const LARGEST_EVENT_BATCH = 49;

class ObjectMapImpl : public ObjectMap, public IObjectProvider {
public:
    // One node per object, keyed on the object's own id (which must not
    // change while the table holds it): the nodes come from the block pool,
    // in large chunks, rather than one heap block each.
    struct ObjectID {
        static unsigned int const& key(Reference<IObject> const& object) {
            return object->idField();
        }
    };
    typedef keyed_set<Reference<IObject>, unsigned int, ObjectID, keyLess<unsigned int>,
                      PooledNodes>
        ObjectTable;
    // Three tree links and the object: what every loaded row costs besides
    // itself (16 bytes on i686, 32 on x86_64).
    static_assert(sizeof(tree_base::node) + sizeof(Reference<IObject>) ==
                      (sizeof(void*) == 4 ? 16 : 32),
                  "the id table's node grew");
    typedef ObjectTable::iterator iterator;

    ObjectMapImpl(IObjectFactory* factory, unsigned int const* path, bool canAddRemove,
                  unsigned int policyMask);
    ~ObjectMapImpl() override;

    void* cast(unsigned int id) override;

    // --- IObjectOwner ---
    void addListener(IObject* object, EventListener* listener) override;
    void removeListener(IObject* object, EventListener* listener) override;
    void commit(IObject* object, EventListener* done) override;
    void refresh(IObject* object, unsigned int filter) override;
    bool isReady() override;
    bool canChange() override;
    string getProviderName() override;
    void changed(IObject* object) override;

    // --- IGenericMap ---
    bool isGetAllEnabled() override;
    bool isGetEnabled() override;
    bool isSetEnabled() override;
    bool isAddEnabled() override;
    bool isRemoveEnabled() override;
    bool isMoveEnabled() override;
    bool canAdd() override;
    bool canRemove() override;
    bool canGetAll() override;
    bool canMove() override;
    unsigned int getScopeValue() override;
    bool isReadOnly() override;
    bool isOrdered() override;
    IObjectFactory* getFactory() override;
    IPacker* getPacker() override;
    IObject* createObject(kx::message const& record, unsigned int id) override;
    void getIDs(vector<unsigned int>& ids) override;
    IObject* find(unsigned int id) override;
    IObject* getOrCreate(unsigned int id) override;
    void reload() override;
    void load(unsigned int filter) override;
    void watch(IObject* object) override;
    void unwatch(IObject* object) override;
    void commitObject(IObject* object, EventListener* done) override;
    void remove(IObject* object, EventListener* done) override;
    void move(IObject* object, unsigned int nextId, EventListener* done) override;
    void addReadyListener(EventListener* listener) override;
    void removeReadyListener(EventListener* listener) override;
    void addErrorListener(EventListener* listener) override;
    void removeErrorListener(EventListener* listener) override;

    // --- ObjectMap ---
    void close() override;
    void setScope(unsigned int key, unsigned int value) override;
    void setScopeField(ScopeField* field) override;
    void setMaxObjects(unsigned int count, string const& text) override;
    void setRefetchOnChange(bool refetch) override;
    void setDefaultRefreshFilter(unsigned int filter) override;
    void setRefresh(unsigned int interval, unsigned int filter) override;
    void open(bool force) override;
    bool unsubscribe() override;
    bool isSubscribed() override;
    void setReplyObserver(EventListener* observer) override;
    void setGetAllCommand(unsigned int command, bool enabled) override;
    void setGetCommand(unsigned int command, bool enabled) override;
    void setSetCommand(unsigned int command, bool enabled) override;
    void setAddCommand(unsigned int command, bool enabled) override;
    void setRemoveCommand(unsigned int command, bool enabled) override;
    void setMoveCommand(unsigned int command, bool enabled) override;
    void setReadOnly(bool readOnly) override;
    MapIterator* createIterator() override;
    IObjectLookup* asObjectLookup() override;
    MapView* createView(IObjectTest* test) override;
    void addListener(EventListener* listener) override;
    void removeListener(EventListener* listener) override;
    void insert(unsigned int id, IObject* object) override;
    void erase(unsigned int id, IObject* object) override;
    bool placeBefore(IObject* object, unsigned int nextId) override;
    bool placeAfter(IObject* object, unsigned int prevId) override;
    unsigned int appendedFrom() override { return m_appendedFrom; }
    MapIterator* createIteratorFrom(unsigned int id) override;
    void addLocal(unsigned int id, IObject* object) override;
    void replaceAll(vector<pair<unsigned int, IObject*>> const& objects) override;
    void clear() override;
    string newName(string const& prefix) override;
    void save(kx::message& message, IObject* object) override;
    bool applyUpdate(kx::message const& record, bool bulk) override;
    void setFilters(vector<IBase*> const& filters) override;
    void addPassiveListener(EventListener* listener) override;
    void removePassiveListener(EventListener* listener) override;
    IObject* get(unsigned int id) override;
    unsigned int getID(IObject* object) override;
    unsigned int nextID(IObject* object) override;
    unsigned int getParentID(IObject* object) override;
    unsigned int getIndex(IObject* object) override;
    unsigned int getTotal() override;
    string getStatus(bool* tooMany) override;
    void getRowLook(IObject* object, RowLook& look) override;
    string getFieldText(IObject* object) override;
    void getFieldItems(IObject* object, vector<string>& items) override;
    void getOrderedIDs(vector<unsigned int>& ids) override;
    bool getText(unsigned int id, string* text) override;
    string getAlias(unsigned int id) override;
    unsigned int getAttrs(unsigned int id) override;
    IMapWatch* asWatch() override;
    void removeIDs(vector<unsigned int> const& ids) override;
    void cancelLoad() override;

    // --- IObjectProvider ---
    void provide(string const& key, unsigned int id, IObjectConsumer* consumer) override;

    // --- shared with the ordered map and the source files ---
    // Removes one table entry and releases its reference.
    virtual void eraseAt(iterator position);
    // Empties the table without events (the objects keep their ids).
    virtual void eraseAll();

    void fireAdded(IObject* object, bool flag);
    void fireChanged(IObject* object, bool flag);
    void fireRemoved(IObject* object, unsigned int id, bool flag);
    // The removed event to the listeners of that object alone: a batch told
    // as a whole tells the table's listeners with all-changed, but a form
    // showing the object must hear that it left.
    void fireRemovedToOwn(IObject* object, unsigned int id);
    // One object that left: told to all listeners, or (bulk) to its own.
    void fireLeft(IObject* object, unsigned int id, bool bulk);
    void fireMoved(IObject* object);
    // moreFollow: a load batch that further batches of the same load follow;
    // appendedFrom: what appendedFrom answers while it is told.
    void fireAllChanged(bool moreFollow = false, unsigned int appendedFrom = NO_OBJECT_ID);
    void fireError(unsigned int code);

    CommandTable7& commands() { return m_commands; }
    ObjectTable& objects() { return m_objects; }
    // Counts erasures from the table, so that a walk can tell whether its
    // place is still a node of the table.
    unsigned int erasures() const { return m_erasures; }
    LifeToken* life() { return m_life.get(); }
    Handler* endpoint() { return m_endpoint.get(); }
    unsigned int const* path() const { return m_path.data(); }
    unsigned int defaultFilter() const { return m_defaultFilter; }
    void addGetAllFields(kx::message& message, unsigned int filter);
    // A write that cannot be sent: shows the title (followed by the object's
    // name) and the reason in an error box, as a refused write is shown, and
    // tells the listener it failed with both.
    static void refuseWrite(EventListener* done, IObject* object, char const* title,
                            char const* reason);
    // The reply of a lookup (its binding names the id and the consumer).
    void onLookupReply(IBase* event, EventListener* binding);

protected:
    struct ListenerEntry {
        Reference<EventListener> listener;
        Reference<IObject> object;
    };
    struct WatchEntry {
        unsigned short count;
        bool fetching;
    };
    // An object that left the table, with the id it had there.
    struct Leaver {
        Reference<IObject> object;
        unsigned int id;
    };
    // A notice record kept aside for the adds in flight, as its byte form.
    struct QueuedRecord {
        unsigned int id;
        vector<unsigned char> bytes;
    };
    // A device message that changes the table and came while another was
    // being taken: a load's reply (with its load), a notice (with how many
    // records it carries) or a lookup's reply (with its binding).
    enum HeldKind { HELD_LOAD_REPLY, HELD_NOTICE, HELD_LOOKUP_REPLY };
    struct HeldMessage {
        HeldKind kind;
        Reference<IBase> event;
        Reference<EventListener> listener;
        unsigned int records;
    };
    typedef list<Reference<EventListener>> WaiterList;

    void addListener(IObject* object, EventListener* listener, bool counted);
    void removeListener(IObject* object, EventListener* listener, bool counted);
    // No table window shows the table any more: the limit is back, and the
    // rows past it go.
    void endShownWhole();
    // Tells the table's listeners and the object's own; ownOnly: the
    // object's own alone.
    void notifyListeners(IBase* event, IObject* object, bool ownOnly = false);
    void applyLoginPolicy();
    // The record's STD_ID; false when it has none or names no object
    // (0xffffffff, logged: the record is malformed).
    bool recordID(kx::message const& record, unsigned int* id);
    // A held or new object loaded from a record; created tells which.
    IObject* upsert(kx::message const& record, unsigned int* id, bool* created);
    // When the record names another kind than the held object's, a new
    // object made and loaded from the record takes the held one's id and
    // place, and the held one leaves with a removed event (told at once,
    // also within a batch told as a whole: table rows and forms may point at
    // it) and without its id. Returns the new object (held by the table), or
    // null when the held object keeps its kind and is to be loaded as it is.
    IObject* replaceKind(IObject* held, kx::message const& record);
    bool applyNotified(kx::message const& record, bool bulk);
    bool excludedByFilters(IObject* object);
    void applyQueued(unsigned int id);
    // Keeps a record that made no object aside for the adds in flight: at
    // most MOST_RECORDS_KEPT_PER_ADD for each, the oldest let go first (a
    // load then makes up for it once the adds are answered), and counted in
    // the memory budget with the table's objects.
    void keepAside(unsigned int id, vector<unsigned char> const& bytes);
    void dropKeptAside(list<QueuedRecord>::iterator at);
    void dropAllKeptAside();
    // What a record kept aside takes: its bytes and its list node.
    static unsigned long long keptBytes(QueuedRecord const& kept);

    // Loading and live updates.
    bool subscribe();
    void endSubscription();
    unsigned int const* subscriptionPath();
    // The reply listener of one load: a reply counts only while its load
    // is the running one.
    typedef ReplyBinding<ObjectMapImpl> LoadReply;
    // What a load does after a batch.
    enum LoadStep {
        LOAD_CONTINUES, // the next batch is asked for
        LOAD_FULL,      // the load's limit stopped it
        LOAD_NO_MEMORY, // the objects spent the memory budget
        LOAD_STALLED,   // the device made no progress
        LOAD_DONE,      // the device sent the last batch
    };
    // What a batch brought: how many records were new to the load, whether
    // the limit stopped it, and where it appended (NO_OBJECT_ID: not only
    // appended).
    struct TakenBatch {
        unsigned int fresh = 0;
        bool full = false;
        bool noMemory = false;
        unsigned int appendedFrom = NO_OBJECT_ID;
        // The next batch was asked for while this one was taken.
        bool askedAhead = false;
    };
    void sendGetAll(kx::message& request);
    void onGetAllReply(IBase* event, LoadReply* load);
    void takeGetAllReply(IBase* event);
    void takeLoadBatch(kx::message const& reply);
    // Takes one load batch into the table. Batches of up to
    // LARGEST_EVENT_BATCH records are told object by object as they are
    // taken; larger ones are left for the caller to tell in one event. With
    // a reply that continues (ahead set), the next batch is asked for as soon
    // as the load is known to go on, so that the device prepares it while
    // this one is taken.
    TakenBatch takeBatch(vector<vector<unsigned char>> const& records,
                         kx::message const* ahead = nullptr);
    // The status of a table stopped at an object limit.
    string tooManyStatus(unsigned int limit) const;
    // The most objects the table takes: maxObjects, or none while the table
    // is shown whole.
    unsigned int objectLimit() const { return m_shownWhole ? 0 : m_maxObjects; }
    // The new ids the notice's records may not make: a notice is judged by
    // the ids it leaves, so its removals make room for its additions
    // wherever they stand in it, and an id it adds and removes again takes
    // none. The room goes to the ids it leaves in the order it brings them.
    void refusedByLimit(vector<vector<unsigned char>> const& records, tree<unsigned int>& refused);
    // Whether a new object of the id fits the object limit: within a notice,
    // unless the notice may not make it; else the table's count against the
    // limit.
    bool roomForNew(unsigned int id) const;
    // The table reached its object limit: the status says so and the error
    // listeners hear it once.
    void tellTooMany();
    // Whether the table's objects have spent the budget of what devices may
    // make the program hold (a small table draws on the small tables'
    // allowance past it).
    bool overBudget() const;
    // Takes bytes of the table's objects from the budget, and gives them
    // back.
    void charge(unsigned long long bytes);
    void giveBack(unsigned long long bytes);
    // What a row costs the table besides its object, counted in the budget
    // with it: the id table's node (ordered maps add their order link).
    virtual unsigned long long entryBytes() const {
        return sizeof(tree_base::node) + sizeof(Reference<IObject>);
    }
    // The object's footprint changed from before while the table held it.
    void chargeChange(IObject* object, unsigned long long before);
    // Loads the record into an object the table holds, charging what it
    // grows by or giving back what it shrinks by.
    void loadHeld(IObject* object, kx::message const& record);
    // What the table holds at the end of the running load, as far as it
    // went: the objects it brought and those that joined beside it.
    unsigned int loadCount() const { return m_loadTaken + m_lateIds.size(); }
    // Whether taking the record makes the table hold one more object at the
    // load's end: the id is not held, or held from before and not yet brought.
    bool growsLoad(kx::message const& record);
    // Whether, with the record just taken new to the load and remaining
    // records after it, no record of the batch can reach the load's limit.
    bool belowLimitAfter(unsigned int remaining) const;
    // Asks for the batch after the reply's unless the device sent the same
    // continuation again; false when it did (the load stalls).
    bool askNext(kx::message const& reply);
    // The largest id in the table, or 0 when it is empty.
    unsigned int largestID();
    // Decides how the load goes on after a batch and, when it continues,
    // asks for the batch after the reply's. No progress (no record new to
    // the load, or the same continuation again) stalls it.
    LoadStep continueLoad(kx::message const& reply, TakenBatch const& batch, bool more);
    // Ends the load as the step says (nothing when it continues).
    void endLoadStep(LoadStep step);
    bool confirm(unsigned int id, bool created);
    void onLoadError(kx::message const& reply, unsigned int code, string const& text);
    // Ends the running load with an error: the objects it has not confirmed
    // go, the status says why, and the error listeners hear the code.
    // Objects that left before (alsoLeft) are told with the unconfirmed ones.
    void failLoad(unsigned int code, string const& status, vector<Leaver>* alsoLeft = nullptr);
    // Whether a listener follows the object itself (not the whole table).
    bool isFollowed(IObject* object) const;
    // The same when the table's objects spent the memory budget: every
    // object goes, to give the room back.
    void failLoadForMemory();
    // Tells the listeners of each leaver's object that it left, and takes
    // its id.
    void tellLeavers(vector<Leaver> const& leavers);
    void forgetLoadProgress();
    void finishLoad();
    void onPoliciesReady(IBase* event);
    void onSubscriptionEvent(IBase* event);
    // Whether a load batch or a notice is being taken (and told): a device
    // message that comes meanwhile is held.
    bool takingMessage() const { return m_tellingBatch || m_takingNotice; }
    void hold(HeldKind kind, IBase* event, EventListener* listener);
    void holdNotice(IBase* event);
    // Takes what was held, in order, and the load a let-go notice owes.
    void takeHeldMessages();
    // Forgets what was held: the table closed.
    void dropHeldMessages();
    void takeNotice(IBase* event);
    void onNotify(kx::message const& message, bool adds);
    void takeCredit(unsigned int records);
    void startRefreshTimer();
    void stopRefreshTimer();
    void refreshLoad();
    void onRefreshTimer(IBase* event);
    void onWatchTimer(IBase* event);
    void stopWatchTimer();

    // Writes and reads.
    void sendWrite(unsigned int command, kx::message& request, IObject* object, EventListener* done,
                   void (ObjectMapImpl::*handler)(IBase*, IObject*, EventListener*));
    void onSetReply(IBase* event, IObject* object, EventListener* done);
    void onAddReply(IBase* event, IObject* object, EventListener* done);
    void onRemoveReply(IBase* event, IObject* object, EventListener* done);
    void onFetchReply(IBase* event, IObject* object, EventListener* done);
    // Answers each lookup still out with nothing, as its time-out would: the
    // table closes and no reply will reach it.
    void answerPendingLookups();
    void addDone(IObject* object);

    ObjectTable m_objects;
    unsigned int m_erasures;
    tree<unsigned int> m_unconfirmed;
    // Ids that joined the table while a load ran, other than from its
    // batches (notices, add replies), and are still held: new to the load
    // when it brings them, and counted against its limit meanwhile.
    tree<unsigned int> m_lateIds;
    bool m_takingBatch = false;
    // While a batch is taken and told, or a notice taken: the table takes
    // the device's messages one at a time.
    bool m_tellingBatch = false;
    bool m_takingNotice = false;
    // What a listener's message loop let in meanwhile waits here, in the
    // order it came; notices hold at most a credit's worth of records.
    list<HeldMessage> m_held;
    unsigned int m_heldNoticeRecords = 0;
    // A notice past that was let go: a load brings the table back in step.
    bool m_reloadOwed = false;
    // The objects new to the running load, and the most the table takes:
    // maxObjects, or none while the user's reload asked for everything.
    unsigned int m_loadTaken = 0;
    unsigned int m_loadLimit = 0;
    // The continuation the running load sent last, flattened.
    vector<unsigned char> m_lastContinuation;
    // What the table's objects take, counted in the memory budget.
    unsigned long long m_heldBytes = 0;
    // While a notice is applied: the new ids it may not make, and whether
    // one of its records found no room.
    bool m_inNotice = false;
    tree<unsigned int> m_noticeRefused;
    bool m_noticeFull = false;
    // The user asked to see the table whole (Show All): loads and notices
    // take every object until no table window shows the table any more.
    bool m_shownWhole = false;
    // The listeners of the whole table that count: the table windows that
    // show it (forms follow one object, choice lists listen passively).
    unsigned int m_tableWindows = 0;
    unsigned int m_lastPlaced;
    // appendedFrom while a batch's all-changed event is told.
    unsigned int m_appendedFrom = NO_OBJECT_ID;
    Reference<IObjectFactory> m_factory;
    vector<ListenerEntry> m_listeners;
    vector<Reference<EventListener>> m_errorListeners;
    unsigned int m_counted;
    Reference<EventListener> m_getAllListener;
    string m_status;
    Reference<EventListener> m_subscription;
    unsigned int m_scopeValue;
    unsigned int m_subId;
    Reference<ScopeField> m_scopeField;
    bool m_readOnly;
    bool m_refetchOnChange;
    unsigned int m_defaultFilter;
    unsigned int m_interval;
    unsigned int m_refreshFilter;
    Reference<EventListener> m_refreshTimer;
    Reference<EventListener> m_watchTimer;
    Reference<EventListener> m_replyObserver;
    map<IObject*, WatchEntry> m_watched;
    unsigned int m_addsPending;
    list<QueuedRecord> m_queued;
    unsigned int m_queuedCount = 0;
    unsigned long long m_queuedBytes = 0;
    // Records kept aside were let go: a load is owed once the adds answer.
    bool m_queueOverflowed = false;
    // The bindings of the lookups still out.
    vector<Reference<EventListener>> m_lookups;
    // Closed: lookups are answered with nothing at once.
    bool m_closed = false;
    map<IObject*, WaiterList> m_addWaiters;
    unsigned int m_currentFilter;
    unsigned int m_policyMask;
    vector<Reference<IBase>> m_filterObjects;
    vector<vector<unsigned char>> m_filters;
    unsigned int m_maxObjects;
    string m_maxObjectsText;
    unsigned int m_total;
    bool m_isOpen;
    int m_credit;
    // The map's own copy: the caller's may end first, and the registry keeps
    // a pointer into it until the map closes.
    vector<unsigned int> m_path;
    CommandTable7 m_commands;
    Reference<Handler> m_endpoint;
    Reference<LifeToken> m_life;
    Reference<EventListener> m_readyListener;
    string m_providerName;
    // The path with the extra hop of subId, cut to 6 hops.
    unsigned int m_extendedPath[8];
};

// Logged when a listener is removed that was never added ("api/container").
unsigned int const NO_SUCH_LISTENER_LINE = 1337;
unsigned int const NO_SUCH_ERROR_LISTENER_LINE = 1351;
