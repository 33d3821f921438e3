// Test aids of the single-object models (holders, actions, queries, the
// setup manager, doit objects): an in-process device whose answers a test
// scripts per command, that records every request and can hold its replies
// back, and recorders of result, running and step events.
#pragma once

#include "map_test_util.h"

#include "data/running_event.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace modeltest {

using namespace maptest;

// Answers each command through the script's function for it (when it has
// one; else as the in-process base does) and can hold requests unanswered.
class ScriptedDevice : public LocalHandler {
public:
    typedef std::function<kx::message(kx::message const&)> Answer;

    explicit ScriptedDevice(unsigned int id) : LocalHandler(id) {}

    void dispatch(kx::message const& request) override {
        requests.push_back(request);
        if (holding) {
            held.push_back(request);
            return;
        }
        answerNow(request);
    }
    // Answers the requests held so far, in order.
    void release() {
        std::vector<kx::message> now;
        now.swap(held);
        for (kx::message const& request : now)
            answerNow(request);
    }

    // The commands received, in order.
    std::vector<unsigned int> commands() const {
        std::vector<unsigned int> out;
        for (kx::message const& r : requests)
            out.push_back(r.getU32(kx::SYS_CMD, 0));
        return out;
    }
    std::vector<kx::message> of(unsigned int command) const {
        std::vector<kx::message> out;
        for (kx::message const& r : requests)
            if (r.getU32(kx::SYS_CMD, 0) == command)
                out.push_back(r);
        return out;
    }
    void forget() { requests.clear(); }

    // Sends a CMD_NOTIFY with the message's fields to the client endpoint.
    void notifyClient(unsigned int clientId, kx::message notice) {
        notice.setU32Array(kx::SYS_TO, &clientId, 1);
        notice.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
        getHandler()->send(0u, notice);
    }

    std::map<unsigned int, Answer> script;
    std::vector<kx::message> requests;
    std::vector<kx::message> held;
    bool holding = false;

private:
    void answerNow(kx::message const& request) {
        auto it = script.find(request.getU32(kx::SYS_CMD, 0));
        if (it == script.end()) {
            LocalHandler::dispatch(request);
            return;
        }
        kx::message reply = it->second(request);
        getHandler()->reply(request, reply);
    }
};

inline kx::message nested(std::vector<kx::message> const& records) {
    kx::message m;
    vector<vector<unsigned char>>& list = m.editMessageArray(kx::STD_OBJS);
    for (kx::message const& r : records) {
        vector<unsigned char> b;
        r.flatten(b);
        list.push_back(b);
    }
    return m;
}

// Running events as a list of booleans.
class RunLog : public EventListener {
public:
    void onEvent(IBase* event) override { seen.push_back(asRunningEvent(event)->isRunning()); }
    std::vector<bool> seen;
};

inline std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

} // namespace modeltest
