// A long-running command of the simulated device: CMD_START names a run,
// each CMD_POLL of the run reports its progress ({name, value} with the
// poll's number) and, at the configured poll, STD_FINISHED; CMD_CANCEL
// closes the run. It can drop the connection at a given poll instead of
// answering it, and the device can end every run on its own (endRuns).
#pragma once

#include "devsim/core/device_session.h"

#include <map>
#include <vector>

namespace devsim {

struct ActionConfig {
    std::vector<unsigned int> path = {30, 2};
    // The poll that reports STD_FINISHED.
    unsigned int polls = 3;
    // Counting all polls, the one at which the device closes the connection
    // without answering (0: never).
    unsigned int closeAtPoll = 0;
};

class ActionService : public IDeviceService {
public:
    explicit ActionService(ActionConfig const& config)
        : m_config(config), m_nextRun(1), m_polls(0), m_ending(false) {}
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;
    // The next poll of every open run reports STD_FINISHED.
    void endRuns();

private:
    kx::message poll(DeviceSession& session, kx::message const& request);

    ActionConfig m_config;
    // Polls answered per run.
    std::map<unsigned int, unsigned int> m_runs;
    unsigned int m_nextRun;
    unsigned int m_polls;
    bool m_ending;
};

} // namespace devsim
