// The page objects of the simulated device: a table of pages, each
// {STD_ID, name "pageN", STD_INACTIVE}, of which one is active at a time, as
// a device tells which of several alternative configurations is in force.
// A selector follows the active page; the device switches it on its own
// (activatePage, through the control lines).
#pragma once

#include "devsim/core/device_session.h"

#include <vector>

namespace devsim {

class TableService;

struct PageConfig {
    std::vector<unsigned int> path = {30, 7};
    // Pages 1 to pages (0: none); page 1 starts active.
    unsigned int pages = 0;
};

// The page table, added to the session (which owns it).
TableService* addPageObjects(DeviceSession& session, PageConfig const& config);
// Makes the page the active one and every other page inactive; false when
// there is no such page.
bool activatePage(TableService& pages, unsigned int id);

} // namespace devsim
