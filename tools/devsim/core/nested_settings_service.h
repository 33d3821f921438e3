// The settings object nested in each table object: one {name, value} record
// per object of the table, read with CMD_GET and written with CMD_SET, the
// request naming the table object by STD_ID, as a form opened from a row
// reads the objects that hang off it. A record exists while its table object
// does; the device can change it on its own (setValue).
#pragma once

#include "devsim/core/device_session.h"

#include <map>
#include <string>
#include <vector>

namespace devsim {

class TableService;

struct NestedSettingsConfig {
    std::vector<unsigned int> path = {30, 6};
};

class NestedSettingsService : public IDeviceService {
public:
    // The table (owned by the session) decides which parents exist.
    NestedSettingsService(NestedSettingsConfig const& config, TableService const* table)
        : m_config(config), m_table(table) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

    // A change made on the device; false when the parent is unknown.
    bool setValue(unsigned int parent, unsigned int value);
    unsigned int valueOf(unsigned int parent) const;

private:
    struct Record {
        std::string name;
        unsigned int value;
    };
    Record& recordFor(unsigned int parent);
    kx::message set(DeviceSession& session, unsigned int parent, kx::message const& request);

    NestedSettingsConfig m_config;
    TableService const* m_table;
    // Records written or changed so far; the others have their defaults.
    std::map<unsigned int, Record> m_records;
};

} // namespace devsim
