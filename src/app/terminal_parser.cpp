// The terminal's escape-sequence decoder. Control characters act at once in
// every state; printable runs in the ground state go to the model in one
// call; escape and control sequences are collected into a bounded buffer,
// parsed and dispatched. What is not understood is logged and skipped.
#include "app/terminal_parser.h"

#include "app/terminal_bell.h"
#include "app/terminal_model.h"
#include "base/stream.h"

#include <stdio.h>

namespace {

const char kDeviceAttributes[] = "\x1b[?1;2c";

} // namespace

// Reserving one byte past MaxSequence lets collect push the overflowing byte before it checks the
// limit, without reallocating.
TerminalParser::TerminalParser(TerminalModel& model, TerminalHost& host)
    : m_model(model), m_host(host), m_state(Ground), m_parameterCount(0) {
    m_sequence.reserve(MaxSequence + 1);
}

void TerminalParser::feed(unsigned char const* bytes, unsigned int n) {
    unsigned int i = 0;
    while (i < n) {
        unsigned char b = bytes[i];
        // Controls are checked before the state, so a carriage return inside ESC[12;5H acts at
        // once and the sequence keeps collecting afterwards.
        if (b <= 0x1F) {
            control(b);
            ++i;
        } else if (m_state == Ground) {
            // Bytes 0x80 and above also count as printable here. Example: 'a', 'b', 0x0D gives
            // printRun of 2 bytes, then carriageReturn.
            unsigned int end = i + 1;
            while (end < n && bytes[end] > 0x1F)
                ++end;
            m_model.printRun(bytes + i, end - i);
            i = end;
        } else {
            if (m_state == Escape)
                escapeByte(static_cast<char>(b));
            else
                controlSequenceByte(static_cast<char>(b));
            ++i;
        }
    }
}

void TerminalParser::control(unsigned char b) {
    switch (b) {
    case 0x00:
        break;
    case 0x07:
        ringTerminalBell();
        break;
    case 0x08:
        m_model.backspace();
        break;
    case 0x09:
        m_model.horizontalTab();
        break;
    case 0x0A:
    case 0x0B:
        m_model.index();
        break;
    case 0x0C:
        m_model.formFeed();
        break;
    case 0x0D:
        m_model.carriageReturn();
        break;
    case 0x0E:
        m_model.setShift(1);
        break;
    case 0x0F:
        m_model.setShift(0);
        break;
    case 0x1B:
        // The buffer keeps what it holds: the next final byte is dispatched
        // with those bytes in front of it.
        m_state = Escape;
        break;
    default:
        logStream << "unknown ctrl " << static_cast<unsigned int>(b) << endl;
        break;
    }
}

void TerminalParser::collect(char c) {
    m_sequence.push_back(c);
    // A sequence may hold up to MaxSequence bytes; the byte that makes it longer ends collection.
    if (m_sequence.size() <= MaxSequence)
        return;
    logStream << "ERROR: too big ESC sequence" << endl;
    m_state = Ground;
    string bytes;
    // Swapping leaves m_sequence empty for the next sequence while the collected bytes are fed
    // again; the escape byte and a leading '[' were never stored, so they are not printed.
    bytes.swap(m_sequence);
    m_sequence.reserve(MaxSequence + 1);
    // Only bytes above the controls are ever collected, so this prints them.
    feed(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
}

void TerminalParser::escapeByte(char c) {
    // '[' starts a control sequence only as the first byte after the escape and is not stored;
    // after intermediate bytes it is a final byte.
    if (m_sequence.empty() && c == '[') {
        m_state = ControlSequence;
        return;
    }
    // Intermediate bytes 0x20-0x2F are collected, and so are bytes 0x80 and above, which arrive
    // negative as char. Example: ESC ( 0 stores '(' and dispatches '0' as the final byte.
    if (c < 0x30 || c > 0x7E) {
        collect(c);
        return;
    }
    m_state = Ground;
    dispatchEscape(m_sequence, c);
    m_sequence.clear();
}

void TerminalParser::controlSequenceByte(char c) {
    // Parameter bytes such as digits, ';' and '?' are below 0x40 and collected; a byte from 0x40
    // to 0x7E ends the sequence.
    if (c < 0x40 || c > 0x7E) {
        collect(c);
        return;
    }
    m_state = Ground;
    parseParameters(m_sequence);
    dispatchControlSequence(m_sequence, c);
    m_sequence.clear();
}

void TerminalParser::dispatchEscape(string const& sequence, char final) {
    // The first collected byte selects the family: '(' and ')' designate set 0 or 1, with graphics
    // only for final '0'; '#' acts only on '8'.
    char first = sequence.empty() ? 0 : sequence[0];
    if (first == '(' || first == ')') {
        m_model.designate(first == '(' ? 0 : 1, final == '0');
        return;
    }
    if (first == '#') {
        if (final == '8')
            m_model.screenAlignment();
        return;
    }
    switch (final) {
    case 'M':
        m_model.reverseIndex();
        break;
    case 'D':
        m_model.index();
        break;
    case 'E':
        m_model.nextLine();
        break;
    case '7':
        m_model.saveCursor();
        break;
    case '8':
        m_model.restoreCursor();
        break;
    case 'Z':
        m_host.sendToHost(kDeviceAttributes);
        break;
    // Accepted and ignored, without logging.
    case 'N':
    case 'O':
        break;
    case 'c':
        m_model.reset();
        break;
    default:
        logStream << "unknown ESC " << sequence << final << endl;
        break;
    }
}

void TerminalParser::parseParameters(string const& sequence) {
    m_parameterCount = 0;
    unsigned int n = sequence.size();
    unsigned int i = 0;
    while (i < n) {
        char c = sequence[i];
        if (c >= '0' && c <= '9') {
            // Digits accumulate until the value reaches 2147483647, after which it stops growing;
            // the wider type holds the last step's overshoot until the clamp. Example: 99999999999
            // becomes 2147483647.
            long long value = 0;
            while (i < n && sequence[i] >= '0' && sequence[i] <= '9') {
                if (value < 2147483647)
                    value = value * 10 + (sequence[i] - '0');
                ++i;
            }
            if (value > 2147483647)
                value = 2147483647;
            m_parameters[m_parameterCount++] = static_cast<int>(value);
            // A ';' after a number is its separator, so '5;' yields only [5], while '5;;7' yields
            // [5, -1, 7].
            if (i < n && sequence[i] == ';')
                ++i;
        } else if (c == ';') {
            // -1 marks an empty parameter; digits never produce a negative value, so parameter()
            // can tell the two apart.
            m_parameters[m_parameterCount++] = -1;
            ++i;
        } else {
            // Other bytes, such as the private '?', are skipped without adding a parameter.
            ++i;
        }
    }
}

int TerminalParser::parameter(unsigned int i, int fallback) const {
    // An explicit 0 is not replaced by the fallback: ESC[0A passes 0 to cursorUp.
    if (i >= m_parameterCount || m_parameters[i] == -1)
        return fallback;
    return m_parameters[i];
}

void TerminalParser::dispatchControlSequence(string const& sequence, char final) {
    bool isPrivate = !sequence.empty() && sequence[0] == '?';
    switch (final) {
    case 'A':
        m_model.cursorUp(parameter(0, 1));
        break;
    case 'B':
        m_model.cursorDown(parameter(0, 1));
        break;
    case 'C':
        m_model.cursorForward(parameter(0, 1));
        break;
    case 'D':
        m_model.cursorBackward(parameter(0, 1));
        break;
    case 'H':
    case 'f':
        // The sequence's 1-based row and column become 0-based: ESC[5;10H gives cursorTo(4, 9),
        // and ESC[H gives (0, 0).
        m_model.cursorTo(parameter(0, 1) - 1, parameter(1, 1) - 1);
        break;
    case 'J':
        m_model.eraseInDisplay(parameter(0, 0));
        break;
    case 'K':
        m_model.eraseInLine(parameter(0, 0));
        break;
    case 'P':
        m_model.deleteCharacters(parameter(0, 1));
        break;
    case 'c':
        // Only a plain ESC[c or ESC[0c is answered; a request with more parameters or a nonzero
        // one gets no reply.
        if (m_parameterCount <= 1 && parameter(0, 0) == 0)
            m_host.sendToHost(kDeviceAttributes);
        break;
    case 'g':
        break;
    case 'h':
        setMode(isPrivate, true);
        break;
    case 'l':
        setMode(isPrivate, false);
        break;
    case 'm':
        selectGraphicRendition();
        break;
    case 'n':
        statusReport(isPrivate);
        break;
    case 'r':
        setScrollRegion();
        break;
    default:
        logStream << "unknown ESC[ " << sequence << final << endl;
        break;
    }
}

// A region whose top is not above its bottom (ESC[20;5r) would leave the
// margins crossed, so that scrolling moves nothing: it is ignored and the
// region in force stays, as terminals do.
void TerminalParser::setScrollRegion() {
    int top = parameter(0, 1);
    int bottom = parameter(1, 0);
    int last = m_model.rows() - 1;
    // Example with 24 rows: ESC[5;30r clamps the bottom to 23 and sets margins 4 and 23; ESC[r
    // selects the full screen, 0 to 23.
    top = (top > 1 ? top : 1) - 1;
    bottom = bottom <= 0 || bottom - 1 > last ? last : bottom - 1;
    if (top < bottom)
        m_model.setMargins(top, bottom);
}

void TerminalParser::selectGraphicRendition() {
    // An empty list is treated as one missing parameter, which reads as 0, so ESC[m resets the
    // attributes.
    unsigned int count = m_parameterCount ? m_parameterCount : 1;
    // Changes go straight into the model's current attributes through this reference; ESC[1;31m
    // sets bold and foreground 1 in one pass.
    CellAttributes& a = m_model.currentAttributes();
    for (unsigned int i = 0; i < count; ++i) {
        int value = parameter(i, 0);
        if (value >= 30 && value <= 37) {
            a.setForeground(static_cast<unsigned int>(value - 30));
        } else if (value >= 40 && value <= 47) {
            a.setBackground(static_cast<unsigned int>(value - 40));
        } else {
            switch (value) {
            case 0:
                a = CellAttributes();
                break;
            case 1:
            case 22:
                a.setStyle(CellAttributes::Bold);
                break;
            case 2:
                a.setStyle(CellAttributes::Normal);
                a.setBright(false);
                break;
            case 4:
                a.setStyle(CellAttributes::Underline);
                break;
            case 5:
            case 7:
                a.setReverse(true);
                break;
            case 21:
                a.setBright(true);
                break;
            case 24:
                a.setStyle(CellAttributes::Normal);
                break;
            case 25:
            case 27:
                a.setReverse(false);
                break;
            case 38:
                a.setStyle(CellAttributes::Underline);
                a.setForeground(0);
                break;
            case 39:
                a.setStyle(CellAttributes::Normal);
                a.setForeground(0);
                break;
            case 49:
                a.setBackground(CellAttributes::DefaultBackground);
                break;
            default:
                break;
            }
        }
    }
}

void TerminalParser::setMode(bool isPrivate, bool on) {
    // Only the first parameter is examined, so ESC[?1;47h sets cursor-key mode and leaves the
    // screen as it is.
    int mode = parameter(0, 0);
    if (isPrivate) {
        switch (mode) {
        case 1:
            m_model.setCursorKeyApplication(on);
            break;
        case 3:
            if (on)
                logStream << "WARNING: 132 mode is not implemented" << endl;
            break;
        case 47:
        case 1047:
            // Modes 47 and 1047 both select the alternate screen when set and the main screen when
            // reset.
            m_model.switchScreen(on);
            break;
        default:
            logStream << (on ? "don't know how to enable private mode "
                             : "don't know how to disable private mode ")
                      << mode << endl;
            break;
        }
        return;
    }
    if (mode == 4) {
        m_model.setInsertMode(on);
        return;
    }
    logStream << (on ? "don't know how to enable mode " : "don't know how to disable mode ") << mode
              << endl;
}

void TerminalParser::statusReport(bool isPrivate) {
    int request = parameter(0, 0);
    if (request == 6) {
        answerPosition(isPrivate);
    } else if (request == 5 && !isPrivate) {
        // Request 5 is answered only in its non-private form; other requests are ignored.
        m_host.sendToHost("\x1b[0n");
    }
}

void TerminalParser::answerPosition(bool isPrivate) {
    char text[128];
    // The model's 0-based position is sent 1-based: row 0, column 4 gives ESC[1;5R, or ESC[?1;5R
    // for the private form.
    snprintf(text, sizeof text, isPrivate ? "\x1b[?%d;%dR" : "\x1b[%d;%dR", m_model.row() + 1,
             m_model.column() + 1);
    m_host.sendToHost(text);
}
