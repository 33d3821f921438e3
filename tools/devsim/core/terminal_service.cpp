// The simulated device's terminal service (see terminal_service.h).
#include "devsim/core/terminal_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

namespace {

unsigned int const TERMINAL_PATH = 76;
unsigned int const CMD_START = 0x000A0065u;
unsigned int const CMD_END = 0x000A0066u;
unsigned int const CMD_DATA = 0x000A0067u;
unsigned int const CMD_SIZE = 0x000A0068u;
kx::string_id const PASSWORD(0x20000001u);
kx::raw_id const DATA(0x30000002u);
kx::u32_id const RECEIVED(0x08000003u);
kx::u32_id const COLUMNS(0x08000005u);
kx::u32_id const ROWS(0x08000006u);
kx::u32_id const KIND(0x08000008u);
kx::string_id const ADDRESS(0x20000009u);
kx::string_id const USER(0x2000000au);

char const PROMPT[] = "[admin@devsim] > ";
char const ESC[] = "\x1b[";
// G1 holds the line-drawing set for the colour and line screens; SO and SI
// switch to it and back.
char const SHIFT_OUT = 0x0e;
char const SHIFT_IN = 0x0f;

std::string text(string const& s) {
    return std::string(s.c_str(), s.length());
}

std::string number(unsigned int n) {
    return std::to_string(n);
}

void note(DeviceSession& session, std::string const& line) {
    session.log(string(line.c_str(), static_cast<unsigned int>(line.size())));
}

std::string at(unsigned int row, unsigned int column) {
    return ESC + number(row) + ";" + number(column) + "H";
}

std::string colourScreen() {
    std::string s = ESC + std::string("1mbold") + ESC + "0m " + ESC + "4munderline" + ESC + "0m " +
                    ESC + "7mreverse" + ESC + "0m\r\n";
    for (unsigned int c = 30; c <= 37; ++c)
        s += ESC + number(c) + "mfg" + number(c) + ESC + "0m ";
    s += "\r\n";
    for (unsigned int c = 40; c <= 47; ++c)
        s += ESC + number(c) + "mbg" + number(c) + ESC + "0m ";
    s += "\r\n" + std::string(ESC) + "1;37;44m bold on blue " + ESC + "0m\r\n";
    return s;
}

std::string lineScreen() {
    std::string s = "\x1b)0";
    s += SHIFT_OUT + std::string("lqqqqqqk") + SHIFT_IN + "\r\n";
    s += SHIFT_OUT + std::string("x") + SHIFT_IN + " box  " + SHIFT_OUT + "x" + SHIFT_IN + "\r\n";
    s += SHIFT_OUT + std::string("tqqqqqqu") + SHIFT_IN + "\r\n";
    s += SHIFT_OUT + std::string("mqqqqqqj") + SHIFT_IN + "\r\n";
    // The same set through G0.
    s += "\x1b(0lqnqk\x1b(B G0\r\n";
    return s;
}

} // namespace

// Builds a full-screen frame with the line-drawing set. For 10 columns and 4 rows it draws l,
// eight q and k on row 1, an x at columns 1 and 10 on rows 2 and 3, and m, eight q and j on row 4.
// Fewer than 2 columns or rows gives an empty string.
std::string TerminalService::framedScreen(unsigned int columns, unsigned int rows) {
    if (columns < 2 || rows < 2)
        return std::string();
    // Homes the cursor and clears the screen before drawing. The line-drawing set is selected into
    // G0 here and restored to ASCII by the ESC ( B after the bottom row.
    std::string s = ESC + std::string("H") + ESC + "2J\x1b(0";
    s += at(1, 1) + "l" + std::string(columns - 2, 'q') + "k";
    for (unsigned int r = 2; r < rows; ++r)
        s += at(r, 1) + "x" + at(r, columns) + "x";
    s += at(rows, 1) + "m" + std::string(columns - 2, 'q') + "j";
    s += "\x1b(B";
    std::string label = "full screen " + number(columns) + "x" + number(rows) + ", q quits";
    // The label needs a row inside the frame and two columns to spare. At 80x24 the 26-character
    // label fits and starts at row 2, column 3; at 10x4 it is left out.
    if (rows > 2 && label.size() + 2 < columns)
        s += at(2, 3) + label;
    return s;
}

bool TerminalService::handle(DeviceSession& session, kx::message const& request,
                             kx::message& reply) {
    // A request for any other path returns false with the reply untouched.
    if (!addressedTo(request, {TERMINAL_PATH}))
        return false;
    // A start is the only command that needs no session id, so it is dispatched before the id
    // lookup.
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    if (command == CMD_START) {
        start(session, request, reply);
        return true;
    }
    // A request without an id gets 0xFFFFFFFF. The count check rejects it unless a console with
    // that number exists.
    unsigned int id = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
    if (!m_consoles.count(id)) {
        note(session, "terminal " + number(command) + " for unknown session " + number(id));
        reply = errorReply(kx::ERROR_UNKNOWNID, "no such session");
        return true;
    }
    Console& console = m_consoles[id];
    switch (command) {
    case CMD_DATA:
        // The client's acknowledged byte count is logged beside the device's own total of bytes
        // sent, so the two can be compared.
        if (request.hasU32(RECEIVED))
            note(session, "terminal ack " + number(id) + ": " + number(request.getU32(RECEIVED)) +
                              " of " + number(console.sent) + " sent");
        if (request.hasValue(DATA)) {
            vector<unsigned char> const& bytes = request.getRawRef(DATA);
            input(session, id,
                  std::string(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
        }
        break;
    case CMD_SIZE:
        // A missing width or height keeps the console's current value. A console in full-screen
        // mode is redrawn at the new size.
        console.columns = request.getU32(COLUMNS, console.columns);
        console.rows = request.getU32(ROWS, console.rows);
        note(session, "terminal size " + number(id) + ": " + number(console.columns) + "x" +
                          number(console.rows));
        if (console.fullScreen)
            output(session, id, framedScreen(console.columns, console.rows));
        break;
    case CMD_END:
        note(session, "terminal end " + number(id) + " from the client");
        // A client-side end removes the console without sending anything back, unlike end(), which
        // notifies the client first.
        m_consoles.erase(id);
        break;
    default:
        note(session, "terminal unknown command " + number(command));
        reply = errorReply(kx::ERROR_NOTIMP, "unknown command");
    }
    return true;
}

void TerminalService::start(DeviceSession& session, kx::message const& request,
                            kx::message& reply) {
    // The service's own password takes precedence, and the session's configured password is used
    // only when it is empty. A start without a password field is compared as an empty string.
    std::string expected =
        m_config.password.empty() ? text(session.config().password) : m_config.password;
    if (text(request.getString(PASSWORD, string())) != expected) {
        note(session, "terminal start refused");
        reply.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
        reply.setU32(kx::SYS_ERRNO, kx::ERROR_NOTALLOWED);
        reply.setString(kx::SYS_ERRSTR, string("terminal login failed"));
        return;
    }
    // Ids count up from 1 for the life of the service and are never reused after a console ends.
    unsigned int id = m_nextId++;
    Console& console = m_consoles[id];
    console.client = returnPathOf(request);
    // A start that omits its size gets an 80x24 console.
    console.columns = request.getU32(COLUMNS, 80);
    console.rows = request.getU32(ROWS, 24);
    std::string line = "terminal start " + number(id) + ": kind " +
                       number(request.getU32(KIND, 0)) + " " + number(console.columns) + "x" +
                       number(console.rows);
    if (request.hasValue(ADDRESS))
        line += " address " + text(request.getString(ADDRESS));
    if (request.hasValue(USER))
        line += " user " + text(request.getString(USER));
    note(session, line);
    reply.setU32(kx::STD_ID, id);
    // The reply goes first, then the console's greeting.
    session.holdReply();
    session.sendMessage(reply);
    output(session, id, "devsim terminal " + number(id) + "\r\n" + PROMPT);
}

void TerminalService::input(DeviceSession& session, unsigned int id, std::string const& bytes) {
    // The console is looked up again for each byte because runLine can end it and remove it from
    // the map.
    for (char c : bytes) {
        Console& console = m_consoles[id];
        // In full-screen mode every byte except q is dropped. q leaves the alternate screen
        // (private mode 1047) and shows the prompt again.
        if (console.fullScreen) {
            if (c == 'q') {
                console.fullScreen = false;
                output(session, id, ESC + std::string("?1047l") + PROMPT);
            }
            continue;
        }
        if (c == '\r') {
            output(session, id, "\r\n");
            runLine(session, id);
            if (!m_consoles.count(id))
                return;
        } else if (c == 0x7f || c == 0x08) {
            if (!console.line.empty()) {
                console.line.erase(console.line.size() - 1);
                output(session, id, "\b \b");
            }
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            console.line += c;
            output(session, id, std::string(1, c));
        }
    }
}

void TerminalService::runLine(DeviceSession& session, unsigned int id) {
    Console& console = m_consoles[id];
    // The line is taken and cleared before dispatch, so a command starts the next line empty
    // whatever it does to the console.
    std::string line = console.line;
    console.line.clear();
    if (line == "exit") {
        end(session, id);
        return;
    }
    std::string answer;
    if (line == "colors") {
        answer = colourScreen();
    } else if (line == "lines") {
        answer = lineScreen();
    } else if (line == "full") {
        // Entering full screen switches to the alternate screen and draws the frame without a
        // prompt; the prompt comes back when q is typed.
        console.fullScreen = true;
        output(session, id,
               ESC + std::string("?1047h") + framedScreen(console.columns, console.rows));
        return;
    } else if (!line.empty()) {
        answer = "unknown command: " + line + "\r\n";
    }
    // An empty line produces just a new prompt.
    output(session, id, answer + PROMPT);
}

void TerminalService::output(DeviceSession& session, unsigned int id, std::string const& bytes) {
    Console& console = m_consoles[id];
    kx::message data;
    // Each output message goes to the return path recorded at start and carries the console id and
    // the raw bytes.
    data.setU32Array(kx::SYS_TO, console.client.data(), console.client.size());
    unsigned int from[] = {TERMINAL_PATH};
    data.setU32Array(kx::SYS_FROM, from, 1);
    data.setU32(kx::SYS_CMD, CMD_DATA);
    data.setU32(kx::STD_ID, id);
    unsigned char const* first = reinterpret_cast<unsigned char const*>(bytes.data());
    data.setRaw(DATA, vector<unsigned char>(first, first + bytes.size()));
    // The running total that CMD_DATA acknowledgements are logged against.
    console.sent += bytes.size();
    session.sendMessage(data);
}

void TerminalService::end(DeviceSession& session, unsigned int id) {
    Console& console = m_consoles[id];
    kx::message message;
    // The client is told of the end before the console is erased, because the message needs the
    // console's return path.
    message.setU32Array(kx::SYS_TO, console.client.data(), console.client.size());
    unsigned int from[] = {TERMINAL_PATH};
    message.setU32Array(kx::SYS_FROM, from, 1);
    message.setU32(kx::SYS_CMD, CMD_END);
    message.setU32(kx::STD_ID, id);
    session.sendMessage(message);
    note(session, "terminal end " + number(id) + " from the device");
    m_consoles.erase(id);
}

bool takeTerminalOptions(std::vector<std::string>& args, TerminalConfig& config) {
    // Only the first occurrence is taken out. A trailing --terminal-password with no value stays
    // in the arguments, and readOptions later rejects it as needing a value. The function returns
    // true in every case.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--terminal-password")
            continue;
        config.password = args[i + 1];
        args.erase(args.begin() + i, args.begin() + i + 2);
        return true;
    }
    return true;
}

} // namespace devsim
