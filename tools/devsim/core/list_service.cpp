// The simulated device's value lists (see list_service.h).
#include "devsim/core/list_service.h"

#include "devsim/core/service_util.h"

#include <string>

namespace devsim {

namespace {

// Parameter keys 0x10 to 0x1F inclusive, scanned in ascending order, so the reply arrays follow
// key order whatever order the request used.
unsigned int const FIRST_PARAMETER = 0x10;
unsigned int const LAST_PARAMETER = 0x1F;
kx::u32_array_id const LIST_VALUES(0x20);
kx::u32_array_id const LIST_FLAGGED(0x21);
unsigned int const FLAGGED_STEP = 1000;

} // namespace

bool QueryListService::handle(DeviceSession& session, kx::message const& request,
                              kx::message& reply) {
    if (!addressedTo(request, m_config.queryPath))
        return false;
    // A request at this path with any other command is answered with ERROR_NOTIMP rather than
    // passed on.
    if (request.getU32(kx::SYS_CMD, 0) != QUERY_LIST_COMMAND) {
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        return true;
    }
    std::string asked;
    bool refused = false;
    vector<unsigned int> values, flagged;
    // Example: fields 0x10=5 and 0x12=7 give values [5, 1005, 7, 1007], flagged [1005, 1007] and
    // the log text " 16=5 18=7".
    for (unsigned int key = FIRST_PARAMETER; key <= LAST_PARAMETER; ++key) {
        if (!request.hasU32(kx::u32_id(key)))
            continue;
        unsigned int v = request.getU32(kx::u32_id(key), 0);
        asked += " " + std::to_string(key) + "=" + std::to_string(v);
        // Every parameter is still collected after a refusing one, so the refusal log lists them
        // all.
        refused = refused || v == m_config.errorValue;
        values.push_back(v);
        values.push_back(v + FLAGGED_STEP);
        flagged.push_back(v + FLAGGED_STEP);
    }
    if (refused) {
        session.log(("query list refused:" + asked).c_str());
        reply.merge(errorReply(kx::ERROR_FAILED, "no list for these values"));
        return true;
    }
    session.log(("query list asked:" + asked).c_str());
    reply.setU32Array(LIST_VALUES, values);
    reply.setU32Array(LIST_FLAGGED, flagged);
    return true;
}

bool ListGrowService::handle(DeviceSession& session, kx::message const& request,
                             kx::message& reply) {
    if (!addressedTo(request, m_config.growPath))
        return false;
    if (request.getU32(kx::SYS_CMD, 0) != LIST_GROW_COMMAND) {
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        return true;
    }
    // Names continue from ether4 because addListServices starts the table with ether1 to ether3;
    // the reply's STD_ID is the id addObject returns.
    std::string name = "ether" + std::to_string(m_next++);
    unsigned int id = m_table->addObject(name, 1500);
    session.log(("list table grew: " + std::to_string(id) + " " + name).c_str());
    reply.setU32(kx::STD_ID, id);
    return true;
}

void addListServices(DeviceSession& session, ListConfig const& config) {
    session.addService(new QueryListService(config));
    TableConfig tableConfig;
    tableConfig.path = config.tablePath;
    // The grow service below is given this same table pointer, so its objects appear in the table
    // the program lists.
    TableService* table = new TableService(tableConfig);
    for (char const* name : {"ether1", "ether2", "ether3"})
        table->addObject(name, 1500);
    session.addService(table);
    session.addService(new ListGrowService(config, table));
}

} // namespace devsim
