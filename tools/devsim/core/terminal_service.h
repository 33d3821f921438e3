// The simulated device's terminal service at the path [76]: console
// sessions started with the session's password, several at once, that echo
// what is typed and answer a few commands with scripted screens (colours,
// line drawing, a full-screen program on the alternate screen that frames
// the screen at every new size) and can end themselves. Every acknowledged
// total and every size message is logged, so tests compare them with what
// was sent.
#pragma once

#include "devsim/core/device_session.h"

#include <map>
#include <string>
#include <vector>

namespace devsim {

struct TerminalConfig {
    // The password a start must carry; empty: the session's own.
    std::string password;
};

class TerminalService : public IDeviceService {
public:
    explicit TerminalService(TerminalConfig const& config) : m_config(config), m_nextId(1) {}

    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

    // The screen bytes a typed line answers (the commands without a side
    // effect on the session), for the tests.
    static std::string framedScreen(unsigned int columns, unsigned int rows);

private:
    struct Console {
        std::vector<unsigned int> client;
        unsigned int columns = 80;
        unsigned int rows = 24;
        std::string line;
        bool fullScreen = false;
        unsigned int sent = 0;
    };

    void start(DeviceSession& session, kx::message const& request, kx::message& reply);
    void input(DeviceSession& session, unsigned int id, std::string const& bytes);
    void runLine(DeviceSession& session, unsigned int id);
    void output(DeviceSession& session, unsigned int id, std::string const& bytes);
    void end(DeviceSession& session, unsigned int id);

    TerminalConfig m_config;
    std::map<unsigned int, Console> m_consoles;
    unsigned int m_nextId;
};

// Reads --terminal-password TEXT out of the arguments.
bool takeTerminalOptions(std::vector<std::string>& args, TerminalConfig& config);

} // namespace devsim
