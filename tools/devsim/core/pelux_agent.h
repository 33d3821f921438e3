// The simulated device as a Pelux agent: it says whether Pelux runs
// (command 9 on {0x7F, 2}, or CMD_GET there for older agents), lists the
// neighbours it reaches ({0x7F, 4}: CMD_START makes a list, CMD_GETALL with
// its STD_ID reads it, command 5 ends it) and opens overlay sessions to them
// (command 2001 on {2}: by MAC, with the neighbour's own login). Each
// session is a device of its own, with its own login and identity, behind a
// route: a request whose SYS_TO begins [2, route] reaches the neighbour's
// services with those two hops taken off, and what the neighbour sends goes
// back with them put in front of its SYS_FROM.
#pragma once

#include "devsim/core/device_session.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

// How the agent answers command 9 on {0x7F, 2}.
enum PeluxMode {
    // Success.
    PELUX_ON,
    // ERROR_NOTALLOWED; CMD_GET then reports Pelux enabled (an older agent).
    PELUX_OLDER,
    // ERROR_FAILED: Pelux is switched off.
    PELUX_FAILED,
    // ERROR_NOTALLOWED; CMD_GET then reports Pelux disabled.
    PELUX_DISABLED,
    // ERROR_NOTALLOWED; CMD_GET is refused too.
    PELUX_NO_SETTINGS,
};

struct PeluxNeighbour {
    std::vector<unsigned char> mac;
    std::string identity;
    std::string version = "7.14.2";
    std::string board = "QL-2011";
    bool active = true;
    // Takes the secure login through the overlay; else the legacy challenge.
    bool secureLogin = true;
    // Never answers what is routed to it.
    bool silent = false;
    std::string user = "admin";
    std::string password;
    unsigned int cost = 10;
    unsigned int hops = 1;
    unsigned int l2mtu = 1500;
};

struct PeluxConfig {
    PeluxMode mode = PELUX_ON;
    // Routes are numbered from here (well clear of the device's own {2, 2}).
    unsigned int firstRoute = 0x100;
    std::vector<PeluxNeighbour> neighbours;
};

// north (secure login, password "north-pw"), south (legacy login,
// "south-pw"), east (inactive) and west (silent), at 02:00:00:00:00:01 to
// :04, every one with the user "admin".
std::vector<PeluxNeighbour> defaultPeluxNeighbours();
// "on", "older", "failed", "disabled", "no-settings".
bool parsePeluxMode(std::string const& text, PeluxMode& mode);
// Takes "--pelux MODE" out of the arguments (the default neighbours come
// with it); false with the error for a bad mode.
bool takePeluxOptions(std::vector<std::string>& args, PeluxConfig& config, bool& wanted,
                      std::string& error);

// Gives a neighbour's session the device's services.
typedef std::function<void(DeviceSession&)> NeighbourServices;

class PeluxAgent : public IDeviceService {
public:
    // device: the agent's own configuration, from which each neighbour's
    // is made (its login and identity replaced).
    PeluxAgent(PeluxConfig const& config, DeviceConfig const& device, NeighbourServices services);
    ~PeluxAgent() override;

    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;
    void tick(DeviceSession& session) override;
    void ended(DeviceSession& session) override;

    // The overlay sessions opened so far.
    unsigned int sessionCount() const { return static_cast<unsigned int>(m_overlays.size()); }
    // The neighbour lists read so far (CMD_GETALL answered).
    unsigned int listReads() const { return m_listReads; }
    // The neighbour lists started and not stopped.
    unsigned int openLists() const { return static_cast<unsigned int>(m_lists.size()); }

private:
    struct Overlay;

    bool status(DeviceSession& session, unsigned int command, kx::message& reply);
    void openSession(DeviceSession& session, kx::message const& request, kx::message& reply);
    bool neighbourList(DeviceSession& session, kx::message const& request, kx::message& reply);
    bool routed(DeviceSession& session, kx::message const& request);
    void passLog(DeviceSession& session);

    PeluxConfig m_config;
    DeviceConfig m_device;
    NeighbourServices m_services;
    std::vector<std::unique_ptr<Overlay>> m_overlays;
    std::vector<unsigned int> m_lists;
    unsigned int m_nextList = 1;
    unsigned int m_listReads = 0;
};

} // namespace devsim
