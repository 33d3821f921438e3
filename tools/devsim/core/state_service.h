// The simulated device's objects from a device-state file (device_state.h):
// one service per path. A table answers the command policies, loads in
// batches continued by STD_GETALLID, reads by id, set, add (new ids),
// remove, move where it keeps an order (STD_NEXTID), and subscriptions
// whose CMD_NOTIFY carries each changed object, within the subscriber's
// credit. A settings object answers CMD_GET, CMD_POLL (a status read) and
// CMD_SET and notifies its
// subscriber of each change. Every request gets one log line: "state",
// the command, the path and the id, then for writes the fields that changed
// ("state set 32.1 id 1: u1=9000"); a write of a value the state refuses
// fails with ERROR_FAILED ("state set 64.9 refused: N"). A control line can
// make it send an object on routes the program cannot take (sendStray).
#pragma once

#include "devsim/core/device_session.h"
#include "devsim/core/device_state.h"

#include <map>
#include <string>
#include <vector>

namespace devsim {

class StateService : public IDeviceService {
public:
    // batch: records per load reply.
    explicit StateService(StatePath const& state, unsigned int batch = 50);
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

    // The object as the device holds it (an empty message for an unknown id);
    // the settings object under id 0.
    kx::message objectOf(unsigned int id) const;
    std::vector<unsigned int> const& path() const { return m_path; }
    // Sends the object where the program keeps no endpoint for it, as a
    // device whose routes went stale or broke does: in a notice to an
    // endpoint the program never had (STRAY_ENDPOINT), and as an error reply
    // echoing the last write to the path (the object itself before one) on
    // a route that leads back. False for an unknown id or before the
    // program asked anything of the path.
    bool sendStray(unsigned int id);

private:
    kx::message tableRequest(unsigned int command, kx::message const& request, std::string& said);
    kx::message settingsRequest(unsigned int command, kx::message const& request,
                                std::string& said);
    kx::message getAll(kx::message const& request);
    kx::message setObject(kx::message const& request, std::string& said);
    kx::message addObject(kx::message const& request, std::string& said);
    kx::message removeObject(unsigned int id);
    kx::message moveObject(unsigned int id, unsigned int before);
    kx::message subscription(unsigned int command, kx::message const& request);
    // The request's fields written over the object; the fields that changed.
    std::string write(kx::message& object, kx::message const& request) const;
    // Whether the request writes a value the state refuses.
    bool refuses(kx::message const& request) const;
    kx::message recordOf(unsigned int id) const;
    void place(unsigned int id, unsigned int before);
    void notify(kx::message const& record);
    void flush();

    std::vector<unsigned int> m_path;
    bool m_single;
    bool m_ordered;
    // The typed keys a write's log line reports.
    std::vector<std::pair<char, unsigned int>> m_keys;
    kx::message m_refuse;
    // The fields of the last write to the path, once there was one.
    kx::message m_lastWrite;
    bool m_written = false;
    unsigned int m_batch;
    DeviceSession* m_session = nullptr;
    std::map<unsigned int, kx::message> m_objects;
    std::vector<unsigned int> m_order;
    unsigned int m_nextId = 1;
    bool m_subscribed = false;
    std::vector<unsigned int> m_subscriber;
    int m_credit = 0;
    std::vector<kx::message> m_pending;
};

// The endpoint a stray notice is addressed to.
unsigned int const STRAY_ENDPOINT = 0xFFF0;

// One service per path of the state, added to the session; the services.
std::vector<StateService*> addStateServices(DeviceSession& session,
                                            std::vector<StatePath> const& state);

} // namespace devsim
