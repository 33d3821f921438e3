// The simulated device's settings nested in table objects (see
// nested_settings_service.h).
#include "devsim/core/nested_settings_service.h"

#include "devsim/core/service_util.h"
#include "devsim/core/table_service.h"

namespace devsim {

namespace {

// What a parent's settings start as: its name's "-opts" and 100 + its id.
unsigned int defaultValue(unsigned int parent) {
    // Worked example: parent 7 starts at 107. valueOf uses the same function, so a record that was
    // never created reports the value a first read would give it.
    return 100 + parent;
}

} // namespace

bool NestedSettingsService::handle(DeviceSession& session, kx::message const& request,
                                   kx::message& reply) {
    // Requests on other paths return false and stay unclaimed, so other services can take them.
    if (!addressedTo(request, m_config.path))
        return false;
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    if (command == kx::CMD_GETPOLICIES) {
        // Policies are answered before the parent check because they need no STD_ID.
        reply.merge(policiesReply({{kx::CMD_GET, true}, {kx::CMD_SET, true}}));
        return true;
    }
    // A request without STD_ID asks about 0xFFFFFFFF, and the table check below handles it like
    // any other id.
    unsigned int parent = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
    // An unknown parent is still claimed (true), since the request was sent to this path.
    if (!m_table->has(parent)) {
        session.log("nested settings of unknown object " + toString(parent));
        reply.merge(errorReply(kx::ERROR_UNKNOWNID));
        return true;
    }
    switch (command) {
    case kx::CMD_GET: {
        // A read creates the record if it is missing, so later reads and valueOf return the stored
        // record, not a fresh default.
        Record& record = recordFor(parent);
        session.log("nested settings read " + toString(parent));
        reply.merge(recordOf(record.name, record.value));
        break;
    }
    case kx::CMD_SET:
        reply.merge(set(session, parent, request));
        break;
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
    return true;
}

kx::message NestedSettingsService::set(DeviceSession& session, unsigned int parent,
                                       kx::message const& request) {
    Record& record = recordFor(parent);
    // The name changes only when the key is present; a present but empty name still replaces it.
    if (request.hasValue(RECORD_NAME_KEY.key()))
        record.name = nameIn(request);
    // A missing value key keeps the current value. A set that carries neither key still creates
    // the record with its defaults.
    record.value = request.getU32(RECORD_VALUE_KEY, record.value);
    session.log("nested settings set " + toString(parent) +
                ": name=" + string(record.name.c_str()) + " value=" + toString(record.value));
    // An empty message, merged into the reply, means plain success.
    return kx::message();
}

NestedSettingsService::Record& NestedSettingsService::recordFor(unsigned int parent) {
    auto it = m_records.find(parent);
    // The record is created lazily and copies the table's name at that moment. If the table
    // renames the object later, an existing record keeps the old name.
    if (it == m_records.end())
        it = m_records
                 .emplace(parent, Record{m_table->nameOf(parent) + "-opts", defaultValue(parent)})
                 .first;
    return it->second;
}

bool NestedSettingsService::setValue(unsigned int parent, unsigned int value) {
    // Unlike valueOf, this checks the table, so a value is never stored for an object that does
    // not exist.
    if (!m_table->has(parent))
        return false;
    recordFor(parent).value = value;
    return true;
}

unsigned int NestedSettingsService::valueOf(unsigned int parent) const {
    auto it = m_records.find(parent);
    // This neither checks the table nor creates a record, which keeps it const. For an unknown
    // parent it still returns 100 + parent.
    return it == m_records.end() ? defaultValue(parent) : it->second.value;
}

} // namespace devsim
