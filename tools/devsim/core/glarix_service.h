// The simulated device's traffic monitor: the live query "Glarix" at
// {0x7c, 1}. Each start names a run and logs its parameters as one text
// ("query run N started: src 10.1.1.5/32 on, dst 0.0.0.0/0 off, ..."), so a
// test reads what the program's form sent; every fetch of the run answers
// the same few flow rows, and no fetch finishes the run: a monitor keeps
// watching until it is cancelled. The rows cover the drill-down's cases:
// one host on both sides of flows, VLANs 0, 10 and 20, and a broadcast flow
// from 0.0.0.0.
#pragma once

#include "devsim/core/query_service.h"

#include <string>
#include <vector>

namespace devsim {

// The monitor's request and row keys, as the descriptor set names them.
namespace glarix {
kx::bool_id const SRC_ON(0x1), DST_ON(0x4), PROTOCOL_ON(0x7), PORT_ON(0x9), VLAN_ON(0xb);
kx::u32_id const SRC_ADDRESS(0x2), SRC_MASK(0x3), DST_ADDRESS(0x5), DST_MASK(0x6), PROTOCOL(0x8),
    PORT(0xa), VLAN(0xc);
kx::string_id const ROW_FLOW(0x10);
kx::u32_id const ROW_PROTOCOL(0x11), ROW_SRC_ADDRESS(0x12), ROW_DST_ADDRESS(0x13), ROW_VLAN(0x14),
    ROW_SRC_PORT(0x15), ROW_DST_PORT(0x16), ROW_PACKETS(0x17);
} // namespace glarix

// The flow rows, in order (without STD_ID).
std::vector<kx::message> glarixFlows();
// A start's parameters as the log shows them: "src A/L on|off, dst A/L
// on|off, protocol N on|off, port N on|off, vlan N on|off" (missing values
// read as 0 and off).
std::string glarixParameters(kx::message const& request);

class GlarixService : public QueryService {
public:
    GlarixService();

protected:
    bool acceptStart(DeviceSession& session, kx::message const& request,
                     std::string& needle) override;
    kx::message resultOf(std::string const& needle, unsigned int id) const override;

private:
    std::vector<kx::message> m_flows;
};

} // namespace devsim
