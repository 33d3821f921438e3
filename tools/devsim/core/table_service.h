// A table of the simulated device: N objects (up to 1,000,000) at one path,
// loaded in batches continued by STD_GETALLID or STD_GETALLCTX, with
// subscriptions that spend and receive notification credit, CMD_NOTIFY
// batches for changes, set, add, remove and (for ordered tables) move with
// their replies and errors, single-object reads and the command policies.
//
// Each object is {STD_ID, name (string key 0x10), value (u32 key 0x11)}, and
// in an ordered table also STD_NEXTID. A configurable share of the objects
// also carries a comment (STD_DESCR), error lines (the standard string array
// 0x1c) and, for every third of them, the disabled flag (STD_DISABLED); a
// configurable share is dynamic (STD_DYNAMIC) and cannot be written.
//
// A hostile table misbehaves in its loads, for tests of the program's
// defences: it repeats a batch under the same continuation, repeats it under
// ever new continuations, or sends new objects for ever.
#pragma once

#include "base/keys.h"
#include "base/message.h"
#include "devsim/core/device_session.h"

#include <chrono>
#include <list>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace devsim {

kx::string_id const TABLE_NAME_KEY(0x10);
kx::u32_id const TABLE_VALUE_KEY(0x11);
// The parent's id in a hierarchical table.
kx::u32_id const TABLE_PARENT_KEY(0x12);
kx::string_array_id const TABLE_ERROR_LINES_KEY(0xfe001cu);
kx::bool_id const TABLE_DISABLED_KEY(kx::STD_DISABLED);

enum class HostileLoad {
    none,
    // Every load reply: the first batch, continued by the same value.
    repeat,
    // Every load reply: the first batch, continued by a new value each time.
    stale,
    // Every load reply: a batch of new objects (never kept) and a new
    // continuation, whatever STD_MAXOBJS asks.
    endless,
};

struct TableConfig {
    // The table's hops as the device sees them in SYS_TO.
    std::vector<unsigned int> path = {24, 1};
    unsigned int objects = 0;
    // Records per load reply.
    unsigned int batch = 50;
    // Continue loads with STD_GETALLCTX instead of STD_GETALLID.
    bool contextContinuation = false;
    // Keep a device order with STD_NEXTID and allow moves.
    bool ordered = false;
    // Report CMD_CREDIT as allowed (the program then loads by notices only).
    bool creditAllowed = false;
    // Refuse every write with ERROR_NOTALLOWED.
    bool refuseWrites = false;
    // Every load request is answered with an error.
    bool refuseLoad = false;
    // Records per CMD_NOTIFY.
    unsigned int notifyBatch = 50;
    // After the first completed load, change this many objects and notify.
    unsigned int churn = 0;
    // What a churned object's value grows by (a large step moves the rows of
    // a table sorted by value).
    unsigned int churnStep = 1;
    // Churned values spread over [1, objects] instead (a fixed scramble of
    // the id), so that the rows of a table sorted by value move to places
    // all over it rather than side by side.
    bool churnSpread = false;
    // A hierarchy (parent id under TABLE_PARENT_KEY): object id >= 2 hangs
    // under (id - 2) / fanOut + 1 while it lies at most depth levels down;
    // deeper objects and object 1 stand at the top. 0: a flat table.
    unsigned int fanOut = 0;
    unsigned int depth = 0;
    // An object kept out of the load, so that its children come before it;
    // releaseWithheld() sends it. 0: none.
    unsigned int withheld = 0;
    // Objects 1 and 2 name each other as parent.
    bool parentLoop = false;
    // Every this many milliseconds (0: never) the counter object grows.
    unsigned int tickMs = 0;
    // Each tick also adds an object and removes the oldest one after the
    // counter, so the table keeps its size while its rows change.
    bool liveRows = false;
    // Tables of containers below the path: {sub-id, objects}, each a table
    // of its own at the path followed by the sub-id.
    std::vector<std::pair<unsigned int, unsigned int>> containers;
    HostileLoad hostile = HostileLoad::none;
    // Percent of the objects (by id: id % 100 below it) that carry a
    // comment, error lines and, for ids divisible by 3, the disabled flag.
    unsigned int remarkedPercent = 0;
    // Every object whose id this divides is dynamic (STD_DYNAMIC, made by
    // the device itself): the device refuses writes to it. 0: none.
    unsigned int dynamicEvery = 0;
    // Commands the policies deny and the device refuses with
    // ERROR_NOTALLOWED (CMD_ADDOBJ, CMD_SETOBJ, CMD_REMOVEOBJ, CMD_MOVEOBJ).
    std::vector<unsigned int> denied;
};

// What a remarked object carries: its comment, its error lines (one, or two
// for even ids) and whether it is disabled; nothing for other objects.
struct ObjectRemarks {
    std::string comment;
    std::vector<std::string> errorLines;
    bool disabled = false;
};
ObjectRemarks remarksOf(TableConfig const& config, unsigned int id, std::string const& name);

class TableService : public IDeviceService {
public:
    explicit TableService(TableConfig const& config);
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

    // Changes made on the device itself; subscribers hear of them at once,
    // or (send false) at the next flush, in batches.
    // False when the table has no such object.
    bool setValue(unsigned int id, unsigned int value, bool send = true);
    unsigned int addObject(std::string const& name, unsigned int value);
    bool removeObject(unsigned int id);
    bool rename(unsigned int id, std::string const& name);
    bool setDisabled(unsigned int id, bool disabled);
    // Any flag of the object, kept as if written; subscribers hear of it
    // as setValue says.
    bool setFlag(unsigned int id, kx::bool_id key, bool value, bool send = true);
    // Sends what the subscribers' credit allows.
    void flush();
    // One tick of the counter: the first object's value grows by a step that
    // varies from tick to tick, and subscribers hear of it.
    void tick();
    unsigned int valueOf(unsigned int id) const;
    // The parent a hierarchical table gives the object (0: none).
    unsigned int parentOf(unsigned int id) const;
    // Sends the withheld object to the subscribers and to later loads.
    void releaseWithheld();
    // The object's state as a client last wrote it or the remarks give it.
    bool isDisabled(unsigned int id) const;
    // A flag as the object carries it (false when absent).
    bool flagOf(unsigned int id, kx::bool_id key) const;
    bool isDynamic(unsigned int id) const {
        return m_config.dynamicEvery && id % m_config.dynamicEvery == 0;
    }
    std::string commentOf(unsigned int id) const;

    TableConfig& config() { return m_config; }
    unsigned int size() const { return m_rows.size(); }
    bool has(unsigned int id) const { return m_rows.count(id) != 0; }
    std::string nameOf(unsigned int id) const;
    std::vector<unsigned int> order() const;
    // Credit the subscriber still has, and the grants it received.
    int credit() const { return m_subscriber.credit; }
    std::vector<unsigned int> const& grants() const { return m_grants; }
    bool subscribed() const { return m_subscriber.active; }
    unsigned int requestsOf(unsigned int command) const;
    // Time spent building and sending load batches since the last reset.
    double productionSeconds() const { return m_production.count(); }
    unsigned int batchesSent() const { return m_batches; }

    // One load page for a request (public for the production measurement).
    kx::message getAll(kx::message const& request);

private:
    struct Row {
        std::string name;
        unsigned int value = 0;
        // Every other field written to the object, kept as written.
        kx::message written;
    };
    struct Subscriber {
        bool active = false;
        std::vector<unsigned int> from;
        int credit = 0;
    };

    bool atPath(kx::message const& request) const;
    kx::message recordOf(unsigned int id) const;
    kx::message setObject(kx::message const& request);
    kx::message addObject(kx::message const& request);
    kx::message removeObject(kx::message const& request);
    kx::message moveObject(kx::message const& request);
    kx::message getObject(kx::message const& request);
    kx::message hostileGetAll(kx::message const& request);
    kx::message policies() const;
    bool isDenied(unsigned int command) const;
    void queueNotice(kx::message const& record);
    void churnOnce();
    unsigned int nextOf(unsigned int id) const;
    void place(unsigned int id, unsigned int before);

    TableConfig m_config;
    DeviceSession* m_session;
    std::map<unsigned int, Row> m_rows;
    // Device order of an ordered table.
    std::list<unsigned int> m_order;
    std::map<unsigned int, std::list<unsigned int>::iterator> m_where;
    unsigned int m_nextId;
    Subscriber m_subscriber;
    std::vector<kx::message> m_pending;
    std::vector<unsigned int> m_grants;
    std::map<unsigned int, unsigned int> m_requests;
    bool m_churned;
    bool m_withheldSent;
    std::chrono::duration<double> m_production;
    unsigned int m_batches;
    unsigned int m_loadedInThisLoad;
    unsigned int m_hostileReplies;
    unsigned int m_ticks;
};

// What producing one whole load costs the device without a client: every
// batch built, flattened, sealed into a session frame and cut into chunks.
struct ProductionFigures {
    double seconds = 0;
    unsigned int batches = 0;
    unsigned int objects = 0;
    unsigned long long bytes = 0;
};
ProductionFigures measureTableProduction(TableConfig const& config);

// Reads the table options (--table-objects N, --table-path A.B.C,
// --table-batch N, --table-context, --table-ordered, --table-credit,
// --table-refuse-writes, --table-refuse-load, --table-notify-batch N, --table-churn N,
// --table-container S:N, --table-hostile repeat|stale|endless,
// --table-tick MS, --table-remarked PERCENT, --table-dynamic N, --table-churn-step N,
// --table-churn-spread,
// --table-fanout N, --table-depth N, --table-withhold ID,
// --table-parent-loop, --table-live, --table-deny add|set|remove|move) out of the
// arguments; the others are left. False with a message for a bad value.
bool takeTableOptions(std::vector<std::string>& args, TableConfig& config, bool& wanted,
                      std::string& error);
// The table and one table per container, as services for a session; the
// table itself is returned (the session owns it).
TableService* addTableServices(DeviceSession& session, TableConfig const& config);

} // namespace devsim
