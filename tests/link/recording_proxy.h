// A session proxy that stands in for the device: it keeps every message the
// looper sends it, so a test can answer them (or not) as it likes.
#pragma once

#include "base/message.h"
#include "link/session_proxy.h"

#include <vector>

class RecordingProxy : public ISessionProxy {
public:
    void send(kx::message& message) override { sent.push_back(message); }
    kx::message saveState() override { return kx::message(); }
    void restoreState(kx::message const&) override {}
    unsigned int getAgent() override { return 0; }
    void setAgent(unsigned int) override {}
    void startKeyExchange(string const&, string const&, EventListener*) override {}
    std::vector<kx::message> sent;
};
