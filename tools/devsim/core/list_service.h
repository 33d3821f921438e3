// The simulated device's value lists: a query list that computes values
// (and flagged values) from the u32 parameters of its request, and a small
// table of interfaces for the program's lists of a table's objects, which
// grows by one object on request so that a test can watch a list follow it.
//
// Query list, at QUERY_LIST_PATH with QUERY_LIST_COMMAND: the parameters are
// the u32 fields 0x10 to 0x1F present; for each value v in key order the
// reply's u32 array 0x20 lists v and v + 1000, and the array 0x21 lists the
// v + 1000 ones as flagged. A request with a parameter equal to the error
// value is refused with ERROR_FAILED.
#pragma once

#include "devsim/core/device_session.h"
#include "devsim/core/table_service.h"

#include <vector>

namespace devsim {

unsigned int const QUERY_LIST_COMMAND = 0x21;
unsigned int const LIST_GROW_COMMAND = 0x22;

struct ListConfig {
    std::vector<unsigned int> queryPath = {31, 1};
    // Parameters equal to this are refused (0xFFFFFFFF: none).
    unsigned int errorValue = 0xFFFFFFFFu;
    // The interfaces table, and where a request makes it grow.
    std::vector<unsigned int> tablePath = {32, 1};
    std::vector<unsigned int> growPath = {32, 0};
};

class QueryListService : public IDeviceService {
public:
    explicit QueryListService(ListConfig const& config) : m_config(config) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

private:
    ListConfig m_config;
};

// Answers the grow requests of the interfaces table it is given.
class ListGrowService : public IDeviceService {
public:
    ListGrowService(ListConfig const& config, TableService* table)
        : m_config(config), m_table(table), m_next(4) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

private:
    ListConfig m_config;
    TableService* m_table;
    unsigned int m_next;
};

// Adds the query list, the interfaces table (ether1 to ether3) and its grow
// service to the session.
void addListServices(DeviceSession& session, ListConfig const& config);

} // namespace devsim
