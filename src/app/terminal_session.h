// The client side of one session of the device's terminal service: the
// start request, console output with its running acknowledgement, keyboard
// input, window-size messages, Ctrl+D and both ends of the session. The
// window around it (terminal_window.cpp) carries the messages, the screen,
// the timers and the title through a small port, so the protocol rules are
// tested natively with a fake port.
#pragma once

#include "base/message.h"
#include "base/string.h"

// Commands of the terminal service.
enum : unsigned int {
    TERMINAL_CMD_START = 0x000A0065u,
    TERMINAL_CMD_END = 0x000A0066u,
    TERMINAL_CMD_DATA = 0x000A0067u,
    TERMINAL_CMD_SIZE = 0x000A0068u,
    // The service's handler on the device.
    TERMINAL_SERVICE_ID = 76,
    TERMINAL_ACK_DELAY_MS = 10,
    TERMINAL_CLOSE_DELAY_MS = 1,
    TERMINAL_NO_ID = 0xFFFFFFFFu,
};

// Keys of the service's messages.
namespace termmsg {
constexpr kx::string_id PASSWORD(0x20000001u);
constexpr kx::raw_id DATA(0x30000002u);
constexpr kx::u32_id RECEIVED(0x08000003u);
constexpr kx::u32_id COLUMNS(0x08000005u);
constexpr kx::u32_id ROWS(0x08000006u);
constexpr kx::string_id TERM(0x20000007u);
constexpr kx::u32_id KIND(0x08000008u);
constexpr kx::string_id ADDRESS(0x20000009u);
constexpr kx::string_id USER(0x2000000au);
} // namespace termmsg

enum TerminalTimer { TIMER_ACK, TIMER_CLOSE };

// What the session needs of its window.
class ITerminalPort {
public:
    virtual ~ITerminalPort() {}
    // A message without reply to the terminal service.
    virtual void sendCommand(unsigned int command, kx::message& message) = 0;
    virtual void writeToScreen(string const& bytes) = 0;
    virtual void getScreenSize(unsigned int* columns, unsigned int* rows) = 0;
    // A one-shot timer that calls back timerFired(which); its id.
    virtual unsigned int startTimer(unsigned int ms, TerminalTimer which) = 0;
    virtual void stopTimer(unsigned int id) = 0;
    virtual void appendToTitle(string const& text) = 0;
    // Destroys the window (which ends the session through windowDestroyed).
    virtual void closeWindow() = 0;
};

class TerminalSession {
public:
    explicit TerminalSession(ITerminalPort* port);

    // The start request for the target, with the screen's size (kept as the
    // last size sent); logs "sending login msg" and never the password.
    kx::message startRequest(string const& password, unsigned int kind, string const& address,
                             string const& user);
    // The start reply: false when the device refused (logged with the
    // reply's dump); otherwise the session id is taken, the console gets two
    // new lines and the first data will send the window's size.
    bool started(kx::message const& reply, unsigned int kind);
    // A message from the service.
    void receive(kx::message const& message);
    // Bytes the user typed or pasted, or the terminal's answers.
    void input(string const& bytes);
    // After a layout that may have changed the screen's size.
    void sizeChanged();
    void timerFired(TerminalTimer which);
    // The window is going: the end message, and no timer left behind.
    void windowDestroyed();

    bool hasSession() const { return m_sessionId != TERMINAL_NO_ID; }
    unsigned int sessionId() const { return m_sessionId; }
    unsigned int receivedBytes() const { return m_received; }

private:
    void sendWithId(unsigned int command, kx::message& message);
    void stopAckTimer();

    ITerminalPort* m_port;
    unsigned int m_sessionId;
    unsigned int m_lastColumns;
    unsigned int m_lastRows;
    bool m_firstData;
    bool m_disconnected;
    unsigned int m_received;
    unsigned int m_ackTimer;
    unsigned int m_closeTimer;
};
