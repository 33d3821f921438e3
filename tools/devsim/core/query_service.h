// A query of the simulated device. Listing: a CMD_GETALL without run id
// answers all results at once. Running: CMD_START names a run, and each
// CMD_GETALL of the run answers the results found so far, which grow over
// the configured rounds, the last with STD_FINISHED; CMD_CANCEL closes it.
// Results are {STD_ID, name, value}, named after the request's name, over
// the fields of the configured records taken in turn (results of several
// kinds). A start without a name is refused. A query of another shape
// derives from it: its own start check and result rows, and a run that
// never finishes (a live monitor answers every fetch with what it sees).
#pragma once

#include "devsim/core/device_session.h"

#include <map>
#include <string>
#include <vector>

namespace devsim {

struct QueryConfig {
    std::vector<unsigned int> path = {30, 3};
    unsigned int results = 130;
    unsigned int rounds = 3;
    // Result i carries the fields of records[(i - 1) % size] too.
    std::vector<kx::message> records;
    // A live run: no fetch says STD_FINISHED.
    bool endless = false;
};

class QueryService : public IDeviceService {
public:
    explicit QueryService(QueryConfig const& config);
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

protected:
    // Whether the start is taken (logged either way); needle names the
    // run's results. Here a run needs the request's name.
    virtual bool acceptStart(DeviceSession& session, kx::message const& request,
                             std::string& needle);
    // Result id (from 1) of a run or listing for the needle, without its
    // STD_ID.
    virtual kx::message resultOf(std::string const& needle, unsigned int id) const;

private:
    struct Run {
        std::string needle;
        unsigned int rounds;
    };
    kx::message results(std::string const& needle, unsigned int count) const;
    kx::message fetch(DeviceSession& session, kx::message const& request);

    QueryConfig m_config;
    std::map<unsigned int, Run> m_runs;
    unsigned int m_nextRun;
};

} // namespace devsim
