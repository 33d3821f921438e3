// The device-state fixture as the tests read it: the simulated device's own
// reader (devsim/core/device_state.h), with a broken fixture failing the test.
#pragma once

#include "base/message.h"
#include "devsim/core/device_state.h"
#include "gen/jsnode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The messages of the objects at the path (a settings object's one).
inline std::vector<kx::message> stateObjects(JSNode* state, std::vector<unsigned int> const& path) {
    std::vector<devsim::StatePath> entries;
    std::string error;
    if (!devsim::readDeviceState(state, entries, error)) {
        ADD_FAILURE() << "device state: " << error;
        return {};
    }
    for (devsim::StatePath const& entry : entries)
        if (entry.path == path)
            return entry.objects;
    return {};
}
