// The terminal service's client side (see terminal_session.h).
#include "app/terminal_session.h"

#include "base/stream.h"
#include "link/handler.h"
#include "link/log_dump.h"

namespace {
// Sent as the terminal type in every start request.
char const TERMINAL_TYPE[] = "vt102";
// A lone byte of this value from the user closes the window instead of going to the host; see
// input.
char const CTRL_D = 0x04;
} // namespace

// Every id starts as TERMINAL_NO_ID, so hasSession is false and no timer counts as running until
// started and startTimer fill them in.
TerminalSession::TerminalSession(ITerminalPort* port)
    : m_port(port), m_sessionId(TERMINAL_NO_ID), m_lastColumns(0), m_lastRows(0),
      m_firstData(false), m_disconnected(false), m_received(0), m_ackTimer(TERMINAL_NO_ID),
      m_closeTimer(TERMINAL_NO_ID) {}

kx::message TerminalSession::startRequest(string const& password, unsigned int kind,
                                          string const& address, string const& user) {
    // The size sent here becomes the last size, so the sizeChanged call on the first data only
    // sends a message when the window was resized in between.
    m_port->getScreenSize(&m_lastColumns, &m_lastRows);
    // Key 1 is a password in this command alone: the log masks it there.
    addSecretLogKeyOfCommand(TERMINAL_CMD_START, termmsg::PASSWORD.key());
    kx::message request;
    request.setString(termmsg::PASSWORD, password);
    request.setString(termmsg::TERM, string(TERMINAL_TYPE));
    request.setU32(termmsg::COLUMNS, m_lastColumns);
    request.setU32(termmsg::ROWS, m_lastRows);
    request.setU32(termmsg::KIND, kind);
    // Address and user go out only when given; an empty text leaves its key out of the request.
    if (!address.empty())
        request.setString(termmsg::ADDRESS, address);
    if (!user.empty())
        request.setString(termmsg::USER, user);
    logStream << "sending login msg" << endl;
    return request;
}

bool TerminalSession::started(kx::message const& reply, unsigned int kind) {
    unsigned int code = 0;
    string text;
    if (isError(reply, &code, &text)) {
        logStream << "ERROR: could not login (" << code << ")" << endl;
        // The device may echo the request, password and all.
        dumpReplyForLog(logStream, reply, TERMINAL_CMD_START);
        return false;
    }
    logStream << "login reply" << endl;
    // A reply without an id leaves TERMINAL_NO_ID, so hasSession stays false and input and acks
    // are dropped.
    m_sessionId = reply.getU32(kx::STD_ID, TERMINAL_NO_ID);
    // Only kind 0, the console in TerminalKind, gets the two new lines on its screen.
    if (kind == 0)
        m_port->writeToScreen(string("\n\n"));
    // Arms a one-time size check: the first data message calls sizeChanged.
    m_firstData = true;
    return true;
}

void TerminalSession::receive(kx::message const& message) {
    switch (message.getU32(kx::SYS_CMD, 0)) {
    case TERMINAL_CMD_END:
        m_sessionId = TERMINAL_NO_ID;
        // The title suffix is added once, even if the service sends the end more than once.
        if (!m_disconnected)
            m_port->appendToTitle(string(" (Disconnected)"));
        m_disconnected = true;
        return;
    case TERMINAL_CMD_DATA:
        if (m_firstData) {
            m_firstData = false;
            sizeChanged();
        }
        if (message.hasValue(termmsg::DATA)) {
            vector<unsigned char> const& data = message.getRawRef(termmsg::DATA);
            m_port->writeToScreen(
                string(reinterpret_cast<char const*>(data.data()), (unsigned int)data.size()));
            // A running total of data bytes, reported back by every ack and every input message.
            m_received += (unsigned int)data.size();
            // One ack timer at a time: more data while it runs only adds to the count, so a burst
            // is acknowledged by one message TERMINAL_ACK_DELAY_MS later, unless input carries the
            // count first.
            if (m_ackTimer == TERMINAL_NO_ID)
                m_ackTimer = m_port->startTimer(TERMINAL_ACK_DELAY_MS, TIMER_ACK);
        }
        return;
    default:
        logStream << "WARNING: Terminal unknown cmd recvd" << endl;
    }
}

void TerminalSession::input(string const& bytes) {
    // Only a lone Ctrl+D counts; a paste that contains it among other bytes goes to the host as it
    // is. The close works even without a session, and it happens from a short timer rather than at
    // once.
    if (bytes.size() == 1 && bytes[0] == CTRL_D) {
        if (m_closeTimer == TERMINAL_NO_ID)
            m_closeTimer = m_port->startTimer(TERMINAL_CLOSE_DELAY_MS, TIMER_CLOSE);
        // Clearing this keeps data that arrives before the close from sending the size.
        m_firstData = false;
        return;
    }
    if (!hasSession())
        return;
    kx::message data;
    unsigned char const* first = reinterpret_cast<unsigned char const*>(bytes.data());
    data.setRaw(termmsg::DATA, vector<unsigned char>(first, first + bytes.size()));
    // Input carries the received count, so it also serves as the ack, and the pending ack timer is
    // stopped after sending.
    data.setU32(termmsg::RECEIVED, m_received);
    sendWithId(TERMINAL_CMD_DATA, data);
    stopAckTimer();
}

void TerminalSession::sizeChanged() {
    unsigned int columns = 0, rows = 0;
    m_port->getScreenSize(&columns, &rows);
    // Without a session nothing is sent and the last size is kept, so a later check still compares
    // with the size of the start request.
    if (!hasSession() || (columns == m_lastColumns && rows == m_lastRows))
        return;
    m_lastColumns = columns;
    m_lastRows = rows;
    logStream << "sending winch " << columns << "x" << rows << endl;
    kx::message size;
    size.setU32(termmsg::COLUMNS, columns);
    size.setU32(termmsg::ROWS, rows);
    sendWithId(TERMINAL_CMD_SIZE, size);
}

void TerminalSession::timerFired(TerminalTimer which) {
    // The close timer needs no session; destroying the window then calls windowDestroyed, which
    // ends the session.
    if (which == TIMER_CLOSE) {
        m_closeTimer = TERMINAL_NO_ID;
        m_port->closeWindow();
        return;
    }
    // The id is cleared first, so the next data starts a new timer even when there is no session
    // left to ack.
    m_ackTimer = TERMINAL_NO_ID;
    if (!hasSession())
        return;
    kx::message ack;
    ack.setU32(termmsg::RECEIVED, m_received);
    sendWithId(TERMINAL_CMD_DATA, ack);
}

void TerminalSession::windowDestroyed() {
    if (hasSession()) {
        kx::message end;
        // An empty end message; sendWithId adds the session id.
        sendWithId(TERMINAL_CMD_END, end);
        // Closed from this side: nothing more goes out.
        m_sessionId = TERMINAL_NO_ID;
    }
    stopAckTimer();
    if (m_closeTimer != TERMINAL_NO_ID) {
        m_port->stopTimer(m_closeTimer);
        m_closeTimer = TERMINAL_NO_ID;
    }
}

void TerminalSession::sendWithId(unsigned int command, kx::message& message) {
    // Every outgoing message carries the current session id under the standard id key.
    message.setU32(kx::STD_ID, m_sessionId);
    m_port->sendCommand(command, message);
}

void TerminalSession::stopAckTimer() {
    if (m_ackTimer == TERMINAL_NO_ID)
        return;
    m_port->stopTimer(m_ackTimer);
    m_ackTimer = TERMINAL_NO_ID;
}
