// One object map over one in-process table, opened afresh for each test:
// the fixture of the tests that drive a map through its device.
#pragma once

#include "map_test_util.h"

#include <string>
#include <vector>

namespace maptest {

class TableMapTest : public MapTest {
protected:
    static constexpr unsigned int TABLE = 7;
    static constexpr unsigned int PATH[] = {0, TABLE, 0xFFFFFFFFu};

    void SetUp() override {
        MapTest::SetUp();
        openAgain();
    }
    void TearDown() override {
        map = nullptr;
        device = nullptr;
        MapTest::TearDown();
    }
    // Ends the map and its device and opens both afresh, as at the start
    // (the device's end frees the table's id for the next).
    void openAgain() {
        map = nullptr;
        device = nullptr;
        device = new TableHandler(TABLE);
        events = new EventLog;
        errors = new EventLog;
        map = createObjectMap(makeItem, PATH, true, 0);
        map->addErrorListener(errors);
    }
    void fill(unsigned int count) {
        for (unsigned int i = 1; i <= count; ++i) {
            kx::message r = record(("n" + std::to_string(i)).c_str(), i);
            device->addObject(r);
        }
    }
    // Opens the map, adds the table listener and lets everything settle.
    void watch() {
        map->open(false);
        map->addListener(events);
        settle();
    }
    std::vector<unsigned int> ids() {
        vector<unsigned int> v;
        map->getIDs(v);
        return std::vector<unsigned int>(v.begin(), v.end());
    }
    std::vector<kx::message> getAlls() {
        std::vector<kx::message> out;
        for (kx::message const& r : device->requests)
            if (r.getU32(kx::SYS_CMD, 0) == kx::CMD_GETALL)
                out.push_back(r);
        return out;
    }

    Reference<TableHandler> device;
    Reference<EventLog> events;
    Reference<EventLog> errors;
    Reference<ObjectMap> map;
};

// A notice record that the object of the id left the device's table.
inline kx::message removal(unsigned int id) {
    kx::message r;
    r.setU32(kx::STD_ID, id);
    r.setU32(kx::STD_DEAD, 1);
    return r;
}

// A notice record of the object of the id, with its name.
inline kx::message named(unsigned int id, char const* name) {
    kx::message r = record(name, id);
    r.setU32(kx::STD_ID, id);
    return r;
}

} // namespace maptest
