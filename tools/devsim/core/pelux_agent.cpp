// The simulated Pelux agent (see pelux_agent.h).
#include "devsim/core/pelux_agent.h"

#include "devsim/core/device_info_service.h"
#include "devsim/core/legacy_device.h"
#include "devsim/core/mac_responder.h"
#include "devsim/core/service_util.h"

namespace devsim {

namespace {

std::vector<unsigned int> const SETTINGS_PATH = {0x7F, 2};
std::vector<unsigned int> const SESSION_PATH = {2};
std::vector<unsigned int> const NEIGHBOURS_PATH = {0x7F, 4};
unsigned int const STATUS_COMMAND = 9;
unsigned int const SESSION_COMMAND = 2001;
unsigned int const LIST_STOP_COMMAND = 5;
// PELUX_HOP is the first hop of overlay traffic. routed() requires it in SYS_TO, and
// Overlay::sendMessage puts it in front of SYS_FROM.
unsigned int const PELUX_HOP = 2;

// CMD_GET on SETTINGS_PATH returns ENABLED. TARGET_MAC, TARGET_LOGIN and TARGET_PASSWORD come in a
// session request, and SECURE_LOGIN goes back in its reply.
kx::bool_id const ENABLED(0x00000001);
kx::raw_id const TARGET_MAC(0x30000004);
kx::bool_id const SECURE_LOGIN(0x00000006);
kx::string_id const TARGET_LOGIN(0x20000007);
kx::string_id const TARGET_PASSWORD(0x20000008);

// These are the fields of one neighbour-list row, as rowOf builds it.
kx::raw_id const ROW_ADDRESS(0x30000001);
kx::u32_id const ROW_COST(0x08000002);
kx::u32_id const ROW_HOPS(0x08000003);
kx::u32_id const ROW_L2MTU(0x08000004);
kx::raw_array_id const ROW_PATH(0xb0000005);
kx::string_id const ROW_IDENTITY(0x20000006);
kx::string_id const ROW_VERSION(0x20000007);
kx::bool_id const ROW_ACTIVE(0x00000008);
kx::string_id const ROW_BOARD(0x20000009);

// Builds a sample neighbour from its last MAC byte. For example, neighbour(3, "east") gives MAC
// 02:00:00:00:00:03, password "east-pw", hops 3 and cost 30. The other fields keep the struct's
// defaults.
PeluxNeighbour neighbour(unsigned char last, char const* identity) {
    PeluxNeighbour n;
    n.mac = {0x02, 0, 0, 0, 0, last};
    n.identity = identity;
    n.password = std::string(identity) + "-pw";
    n.hops = last;
    n.cost = 10u * last;
    return n;
}

kx::message rowOf(PeluxNeighbour const& n, unsigned int id, std::vector<unsigned char> const& own) {
    kx::message row;
    row.setU32(kx::STD_ID, id);
    row.setRaw(ROW_ADDRESS, vector<unsigned char>(n.mac.data(), n.mac.data() + n.mac.size()));
    row.setU32(ROW_COST, n.cost);
    row.setU32(ROW_HOPS, n.hops);
    row.setU32(ROW_L2MTU, n.l2mtu);
    // ROW_PATH has two entries: the agent's own address first, then the neighbour's.
    vector<vector<unsigned char>> path;
    path.push_back(vector<unsigned char>(own.data(), own.data() + own.size()));
    path.push_back(vector<unsigned char>(n.mac.data(), n.mac.data() + n.mac.size()));
    row.setRawArray(ROW_PATH, path);
    row.setString(ROW_IDENTITY, n.identity.c_str());
    row.setString(ROW_VERSION, n.version.c_str());
    row.setString(ROW_BOARD, n.board.c_str());
    row.setBool(ROW_ACTIVE, n.active);
    return row;
}

// The neighbour's identity object at {24, 1} answers with its own name;
// the rest of that object is the device's usual one.
class NeighbourIdentity : public IDeviceService {
public:
    explicit NeighbourIdentity(std::string const& name) : m_name(name) {}
    bool handle(DeviceSession&, kx::message const& request, kx::message& reply) override {
        // Only CMD_GET on exactly {24, 1} is taken. Anything else returns false and is left to the
        // neighbour's other services.
        if (!addressedTo(request, {24, 1}) || request.getU32(kx::SYS_CMD, 0) != kx::CMD_GET)
            return false;
        reply.setString(IDENTITY_NAME_KEY, m_name.c_str());
        // The version is DEVICE_VERSION, not the version field that the neighbour list shows for
        // this neighbour.
        reply.setString(IDENTITY_VERSION_KEY, DEVICE_VERSION);
        return true;
    }

private:
    std::string m_name;
};

} // namespace

// One overlay session: the neighbour's own device, whose messages go back
// to the program through the agent's link with the route in front.
struct PeluxAgent::Overlay : public IMessageSender {
    Overlay(DeviceSession& agent, unsigned int route, PeluxNeighbour const& neighbour,
            DeviceConfig const& config)
        : agent(agent), route(route), neighbour(neighbour), device(config) {
        // openSession sets this sender again after services are added, because those services may
        // install their own sender.
        device.setMessageSender(this);
    }
    void sendMessage(DeviceSession&, kx::message const& message) override {
        kx::message back(message);
        vector<unsigned int> from = message.getU32Array(kx::SYS_FROM);
        // Worked example: on route 0x100, a message from [24, 1] goes back with SYS_FROM [2,
        // 0x100, 24, 1].
        unsigned int hops[2] = {PELUX_HOP, route};
        from.insert(from.begin(), hops, hops + 2);
        back.setU32Array(kx::SYS_FROM, from);
        agent.sendMessage(back);
    }

    // The session that was passed in when the overlay opened; every message the neighbour sends
    // goes out through it.
    DeviceSession& agent;
    unsigned int route;
    PeluxNeighbour neighbour;
    // The neighbour's own device session. The agent forwards routed requests, ticks and the end to
    // it.
    DeviceSession device;
};

std::vector<PeluxNeighbour> defaultPeluxNeighbours() {
    PeluxNeighbour north = neighbour(1, "north");
    PeluxNeighbour south = neighbour(2, "south");
    // Each default differs from neighbour() in one way: south uses the legacy login, east is
    // inactive (it is listed but cannot be opened), and west is silent.
    south.secureLogin = false;
    PeluxNeighbour east = neighbour(3, "east");
    east.active = false;
    PeluxNeighbour west = neighbour(4, "west");
    west.silent = true;
    return {north, south, east, west};
}

bool takePeluxOptions(std::vector<std::string>& args, PeluxConfig& config, bool& wanted,
                      std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--pelux")
            continue;
        // A missing or unknown mode word fails. Options removed before that point stay removed.
        if (i + 1 >= args.size() || !parsePeluxMode(args[i + 1], config.mode)) {
            error = "--pelux needs on, older, failed, disabled or no-settings";
            return false;
        }
        wanted = true;
        // Every "--pelux MODE" pair is removed, and the last one wins. The --i makes the loop
        // re-examine the element that moved into position i; for i 0 the unsigned decrement wraps,
        // and ++i brings it back to 0.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        --i;
    }
    // Defaults are filled in only when Pelux is wanted and no neighbours are configured.
    // Configured neighbours are never replaced.
    if (wanted && config.neighbours.empty())
        config.neighbours = defaultPeluxNeighbours();
    return true;
}

bool parsePeluxMode(std::string const& text, PeluxMode& mode) {
    static struct {
        char const* name;
        PeluxMode mode;
    } const modes[] = {{"on", PELUX_ON},
                       {"older", PELUX_OLDER},
                       {"failed", PELUX_FAILED},
                       {"disabled", PELUX_DISABLED},
                       {"no-settings", PELUX_NO_SETTINGS}};
    // Matching is exact and case-sensitive; an unknown word leaves mode unchanged.
    for (auto const& m : modes) {
        if (text == m.name) {
            mode = m.mode;
            return true;
        }
    }
    return false;
}

PeluxAgent::PeluxAgent(PeluxConfig const& config, DeviceConfig const& device,
                       NeighbourServices services)
    : m_config(config), m_device(device), m_services(services) {}

PeluxAgent::~PeluxAgent() {}

bool PeluxAgent::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    // Overlay routing goes first. It needs at least three hops, so a request to the bare {2} still
    // reaches session opening below.
    if (routed(session, request))
        return true;
    if (addressedTo(request, SETTINGS_PATH))
        return status(session, command, reply);
    if (addressedTo(request, SESSION_PATH) && command == SESSION_COMMAND) {
        openSession(session, request, reply);
        return true;
    }
    if (addressedTo(request, NEIGHBOURS_PATH))
        return neighbourList(session, request, reply);
    return false;
}

bool PeluxAgent::status(DeviceSession& session, unsigned int command, kx::message& reply) {
    PeluxMode mode = m_config.mode;
    if (command == STATUS_COMMAND) {
        session.log("pelux status asked");
        // For command 9, PELUX_ON leaves the reply empty (success). PELUX_FAILED answers
        // ERROR_FAILED with text, and every other mode answers ERROR_NOTALLOWED.
        if (mode == PELUX_FAILED)
            reply.merge(errorReply(kx::ERROR_FAILED, "pelux is disabled"));
        else if (mode != PELUX_ON)
            reply.merge(errorReply(kx::ERROR_NOTALLOWED));
        return true;
    }
    // Other commands on the settings path go unclaimed.
    if (command != kx::CMD_GET)
        return false;
    session.log("pelux settings asked");
    if (mode == PELUX_NO_SETTINGS)
        reply.merge(errorReply(kx::ERROR_NOTIMP));
    else
        reply.setBool(ENABLED, mode != PELUX_DISABLED && mode != PELUX_FAILED);
    return true;
}

void PeluxAgent::openSession(DeviceSession& session, kx::message const& request,
                             kx::message& reply) {
    vector<unsigned char> mac = request.getRaw(TARGET_MAC);
    std::vector<unsigned char> wanted(mac.begin(), mac.end());
    PeluxNeighbour const* found = nullptr;
    // Inactive neighbours never match, so east is refused as unknown. If several active entries
    // share a MAC, the last one wins.
    for (PeluxNeighbour const& n : m_config.neighbours)
        if (n.mac == wanted && n.active)
            found = &n;
    if (!found) {
        session.log("pelux session to unknown " +
                    string(macText(wanted.data(), wanted.size()).c_str()));
        reply.merge(errorReply(kx::ERROR_FAILED, "no such neighbour"));
        return;
    }
    string login = request.getString(TARGET_LOGIN);
    if (login != found->user.c_str() ||
        request.getString(TARGET_PASSWORD) != found->password.c_str()) {
        session.log("pelux session to " + string(found->identity.c_str()) + " refused for " +
                    login);
        reply.merge(errorReply(kx::ERROR_NOTALLOWED, "wrong username or password"));
        return;
    }
    // The neighbour's configuration is the agent's own, with the login and board name replaced.
    DeviceConfig config = m_device;
    config.user = found->user.c_str();
    config.password = found->password.c_str();
    config.identity.boardName = found->board.c_str();
    // Routes count up from firstRoute by the number of overlays opened: with the default, 0x100,
    // then 0x101. Overlays are never removed, so a route is never reused. Opening the same
    // neighbour twice gives two routes.
    unsigned int route = m_config.firstRoute + static_cast<unsigned int>(m_overlays.size());
    Overlay* overlay = new Overlay(session, route, *found, config);
    m_overlays.emplace_back(overlay);
    overlay->device.addService(new NeighbourIdentity(found->identity));
    // Neighbours with secureLogin unset also get the legacy login layer.
    if (!found->secureLogin)
        overlay->device.addService(new LegacyDevice(LegacyConfig()));
    if (m_services)
        m_services(overlay->device);
    // The device's services may bring a sender of their own (the legacy
    // layer's); the neighbour's messages still go back through the route.
    overlay->device.setMessageSender(overlay);
    session.log("pelux session to " + string(found->identity.c_str()) + " on route " +
                toString(route));
    // The route comes back as STD_ID. The caller then addresses the neighbour as [2, route, ...].
    reply.setU32(kx::STD_ID, route);
    reply.setBool(SECURE_LOGIN, found->secureLogin);
}

bool PeluxAgent::neighbourList(DeviceSession& session, kx::message const& request,
                               kx::message& reply) {
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    if (command == kx::CMD_START) {
        // List ids start at 1 and only increase, so a stopped id is never handed out again.
        unsigned int id = m_nextList++;
        m_lists.push_back(id);
        session.log("pelux list " + toString(id) + " started");
        reply.setU32(kx::STD_ID, id);
        return true;
    }
    bool known = false;
    unsigned int id = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
    for (size_t i = 0; i < m_lists.size(); ++i) {
        if (m_lists[i] != id)
            continue;
        known = true;
        // Only the matching entry is removed; ids are unique, so there is at most one.
        if (command == LIST_STOP_COMMAND)
            m_lists.erase(m_lists.begin() + static_cast<long>(i));
        break;
    }
    // A stop is always claimed with an empty reply, even for an unknown id, which is only logged.
    if (command == LIST_STOP_COMMAND) {
        session.log("pelux list " + toString(id) + (known ? " stopped" : " unknown at stop"));
        return true;
    }
    // Commands other than start, stop and CMD_GETALL go unclaimed.
    if (command != kx::CMD_GETALL)
        return false;
    if (!known) {
        // Not ERROR_UNKNOWNID: a table reloads at once on that one.
        reply.merge(errorReply(kx::ERROR_FAILED, "no such list"));
        return true;
    }
    // Only reads that send rows are counted.
    ++m_listReads;
    // The agent's own address, 02:00:00:00:00:A0, begins every row's ROW_PATH.
    std::vector<unsigned char> own(6, 0);
    own[0] = 0x02;
    own[5] = 0xA0;
    vector<vector<unsigned char>>& rows = reply.editMessageArray(kx::STD_OBJS);
    // Each read numbers its rows from 1 in configuration order. Inactive and silent neighbours are
    // included.
    unsigned int rowId = 1;
    for (PeluxNeighbour const& n : m_config.neighbours) {
        vector<unsigned char> bytes;
        rowOf(n, rowId++, own).flatten(bytes);
        rows.push_back(bytes);
    }
    reply.setU32(kx::STD_TOTAL, static_cast<unsigned int>(rows.size()));
    return true;
}

// Traffic for an overlay session: [2, route, ...] reaches the neighbour's
// own services as [...].
bool PeluxAgent::routed(DeviceSession& session, kx::message const& request) {
    if (!request.hasArray(kx::SYS_TO))
        return false;
    vector<unsigned int> const& to = request.getU32ArrayRef(kx::SYS_TO);
    // Needs the prefix and at least one inner hop: [2, 0x100, 24, 1] is routed, but [2, 0x100] is
    // not.
    if (to.size() < 3 || to[0] != PELUX_HOP)
        return false;
    for (std::unique_ptr<Overlay>& overlay : m_overlays) {
        if (overlay->route != to[1])
            continue;
        // holdReply is called for every matched route, silent or not. For a silent neighbour the
        // request then goes no further.
        session.holdReply();
        if (overlay->neighbour.silent)
            return true;
        kx::message inner(request);
        // The first two hops are stripped: [2, 0x100, 24, 1] reaches the neighbour as [24, 1].
        inner.setU32Array(kx::SYS_TO, vector<unsigned int>(to.begin() + 2, to.end()));
        overlay->device.handleRequest(inner);
        // The overlays' logs are drained after each routed request, so their lines appear in the
        // agent's log right away.
        passLog(session);
        return true;
    }
    // No overlay has this route, so the request goes unclaimed.
    return false;
}

void PeluxAgent::passLog(DeviceSession& session) {
    for (std::unique_ptr<Overlay>& overlay : m_overlays)
        for (string const& line : overlay->device.takeLog())
            session.log(string(overlay->neighbour.identity.c_str()) + ": " + line);
}

void PeluxAgent::tick(DeviceSession& session) {
    for (std::unique_ptr<Overlay>& overlay : m_overlays)
        overlay->device.tick();
    passLog(session);
}

void PeluxAgent::ended(DeviceSession& session) {
    for (std::unique_ptr<Overlay>& overlay : m_overlays)
        overlay->device.end();
    passLog(session);
}

} // namespace devsim
