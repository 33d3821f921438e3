// The simulated device's traffic monitor (see glarix_service.h).
#include "devsim/core/glarix_service.h"

#include "values/address_text.h"

namespace devsim {

namespace {

// Addresses travel in network order: the first octet in the low byte.
unsigned int ipv4(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
    return a | b << 8 | c << 16 | d << 24;
}

unsigned int prefixLength(unsigned int mask) {
    unsigned int length = 0;
    for (; mask; mask &= mask - 1)
        ++length;
    return length;
}

char const* onOff(kx::message const& request, kx::bool_id key) {
    // A missing key reads as off.
    return request.getBool(key, false) ? " on" : " off";
}

struct Flow {
    char const* name;
    unsigned int protocol, src, srcPort, dst, dstPort, vlan, packets;
};

} // namespace

std::vector<kx::message> glarixFlows() {
    Flow const flows[] = {
        {"web", 6, ipv4(10, 1, 1, 5), 51000, ipv4(192, 168, 88, 1), 443, 0, 1200},
        {"mdns", 17, ipv4(10, 1, 1, 7), 5353, ipv4(224, 0, 0, 251), 5353, 10, 40},
        {"ping", 1, ipv4(10, 1, 1, 5), 0, ipv4(8, 8, 8, 8), 0, 10, 12},
        {"ssh", 6, ipv4(172, 16, 0, 9), 22, ipv4(10, 1, 1, 5), 50022, 20, 310},
        {"dhcp", 17, 0, 68, ipv4(255, 255, 255, 255), 67, 0, 2},
    };
    std::vector<kx::message> rows;
    for (Flow const& f : flows) {
        // Rows carry no STD_ID.
        kx::message row;
        row.setString(glarix::ROW_FLOW, f.name);
        row.setU32(glarix::ROW_PROTOCOL, f.protocol);
        row.setU32(glarix::ROW_SRC_ADDRESS, f.src);
        row.setU32(glarix::ROW_DST_ADDRESS, f.dst);
        row.setU32(glarix::ROW_VLAN, f.vlan);
        row.setU32(glarix::ROW_SRC_PORT, f.srcPort);
        row.setU32(glarix::ROW_DST_PORT, f.dstPort);
        row.setU32(glarix::ROW_PACKETS, f.packets);
        rows.push_back(row);
    }
    return rows;
}

std::string glarixParameters(kx::message const& request) {
    using namespace glarix;
    return "src " + std::string(ipv4Text(request.getU32(SRC_ADDRESS, 0)).c_str()) + "/" +
           std::to_string(prefixLength(request.getU32(SRC_MASK, 0))) + onOff(request, SRC_ON) +
           ", dst " + std::string(ipv4Text(request.getU32(DST_ADDRESS, 0)).c_str()) + "/" +
           std::to_string(prefixLength(request.getU32(DST_MASK, 0))) + onOff(request, DST_ON) +
           ", protocol " + std::to_string(request.getU32(PROTOCOL, 0)) +
           onOff(request, PROTOCOL_ON) + ", port " + std::to_string(request.getU32(PORT, 0)) +
           onOff(request, PORT_ON) + ", vlan " + std::to_string(request.getU32(VLAN, 0)) +
           onOff(request, VLAN_ON);
}

namespace {

// The result count is the number of flow rows, so every fetch covers the whole table once.
QueryConfig glarixConfig(unsigned int rows) {
    QueryConfig config;
    config.path = {0x7c, 1};
    config.results = rows;
    config.rounds = 1;
    config.endless = true;
    return config;
}

} // namespace

// The base is built before m_flows exists, so the row count comes from a separate call to
// glarixFlows().
GlarixService::GlarixService()
    : QueryService(glarixConfig(static_cast<unsigned int>(glarixFlows().size()))),
      m_flows(glarixFlows()) {}

// Every start is accepted; its needle is the parameter text.
bool GlarixService::acceptStart(DeviceSession&, kx::message const& request, std::string& needle) {
    needle = glarixParameters(request);
    return true;
}

kx::message GlarixService::resultOf(std::string const&, unsigned int id) const {
    // Result ids count from 1 and wrap around the rows, so id 6 gives the first row, "web", again.
    return m_flows[(id - 1) % m_flows.size()];
}

} // namespace devsim
