// The MAC-layer transport's logic (see mac_connection.h): probing adapter by
// adapter until the device answers, the window of unacknowledged packets cut
// from the output buffer (which is itself the resend store), acknowledgement
// of the device's packets in order, resends, and the hand-over description.
#include "link/mac_connection.h"

#include "base/address.h"
#include "base/stream.h"
#include "values/address_convertors.h"
#include "link/mac_header.h"
#include "uik/timer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The id a timer field holds while none of its timers is scheduled; stopTimer tests for it before
// removing anything.
unsigned int const NO_TIMER = 0xFFFFFFFFu;
unsigned int const GLOBAL_BROADCAST = 0xFFFFFFFFu;
unsigned int const PUMP_MS = 1;

// One local interface to probe through. Its MAC goes into every header as the source, and
// broadcast is where probes and data go while the global broadcast is off.
struct MacAdapter {
    unsigned char mac[6];
    unsigned int broadcast; // network order
};

// A packet sent but not yet acknowledged, with its stream offset and payload length. Entries are
// contiguous and in order, so the first one's sequence is the stream offset of outputBuffer()'s
// first byte.
struct InFlight {
    unsigned int sequence;
    unsigned int length;
};

// True for 00:00:00:00:00:00; listAdapters skips adapters with such a MAC.
bool isZeroMac(unsigned char const* mac) {
    for (unsigned int i = 0; i < 6; ++i)
        if (mac[i])
            return false;
    return true;
}

// The MAC as text, for the hand-over's srcaddr pair.
string macText(unsigned char const* mac) {
    MACAddress address;
    memcpy(address.bytes, mac, 6);
    return address.toString();
}

// Reaches the device by probing and then runs the reliable stream. The port calls back through
// IMacPortOwner, and three timers (probe, resend, pump) drive everything else.
class MacConnection : public Connection, public IMacPortOwner {
public:
    // Starts with global broadcasts and no timers scheduled. Registering as the port's owner lets
    // socket notices reach onSocketNotice.
    explicit MacConnection(IMacPort* port)
        : m_port(port), m_session(0), m_useGlobalBroadcast(true), m_closing(false),
          m_adapterIndex(0), m_sendOffset(0), m_receiveOffset(0), m_tries(0),
          m_resendListener(createMemberListener(this, &MacConnection::onResendTimer)),
          m_resendTimer(NO_TIMER),
          m_probeListener(createMemberListener(this, &MacConnection::onProbeTimer)),
          m_probeTimer(NO_TIMER),
          m_pumpListener(createMemberListener(this, &MacConnection::onPumpTimer)),
          m_pumpTimer(NO_TIMER) {
        memset(m_deviceMac, 0, sizeof m_deviceMac);
        m_port->setOwner(this);
    }

    // The socket is closed and the port unhooked before the timers stop.
    ~MacConnection() override {
        logStream << "~MacConnection" << endl;
        m_port->close();
        m_port->setOwner(nullptr);
        stopTimers();
    }

    string getAddress() override { return m_addressText; }
    unsigned int getPort() override { return MAC_PORT; }

    // An address the MAC convertor rejects leaves the connection untouched. A fresh 16-bit session
    // id comes from rand() on each connect, and the device's replies are accepted only when they
    // carry it.
    void connect(string const& address, unsigned int) override {
        Reference<IConvertor> convertor(macAddressConvertor(true));
        if (!convertor->isValid(address))
            return;
        vector<unsigned char> bytes;
        convertor->fromString(&bytes, address);
        memset(m_deviceMac, 0, sizeof m_deviceMac);
        if (bytes.size() == 6)
            memcpy(m_deviceMac, bytes.data(), 6);
        m_addressText = address;
        m_closing = false;
        beginLink();
        listAdapters();
        m_session = static_cast<unsigned int>(rand()) & 0xFFFF;
        openSocket();
        sendProbe();
    }

    // With wait set and output still pending, only m_closing is set. send then drops new data, and
    // pump closes the link once the window and the buffer drain. The reference keeps the object
    // alive while setState's listeners run.
    void close(bool wait, string const& reason) override {
        if (wait && !outputBuffer().empty()) {
            m_closing = true;
            return;
        }
        Reference<Connection> self(this);
        m_port->close();
        stopTimers();
        setState(CONNECTION_CLOSED, reason);
    }

    // Everything attach needs to carry on the same stream elsewhere: offsets, session, adapter,
    // device and socket handle.
    kx::message describe() override {
        kx::message description;
        description.setString(conn::CONN_ADDRESS, m_addressText);
        description.setRaw(conn::CONN_DEVICE_MAC,
                           vector<unsigned char>(m_deviceMac, m_deviceMac + 6));
        unsigned char const* adapter = currentAdapter().mac;
        description.setRaw(conn::CONN_ADAPTER_MAC, vector<unsigned char>(adapter, adapter + 6));
        description.setU32(conn::CONN_SEND_OFFSET, m_sendOffset);
        description.setU32(conn::CONN_RECEIVE_OFFSET, m_receiveOffset);
        description.setU32(conn::CONN_SESSION_ID, m_session);
        description.setU64(conn::CONN_SOCKET, m_port->handle());
        description.setBool(conn::CONN_IS_MAC, true);
        return description;
    }

    // Data is dropped without notice when the socket is closed or a waiting close is pending.
    void send(unsigned int channel, unsigned char const* data, unsigned int length) override {
        if (!m_port->isOpen() || m_closing)
            return;
        sendFramed(channel, data, length);
        // Everything sent in one pass of the message loop leaves together.
        if (m_pumpTimer == NO_TIMER)
            m_pumpTimer = addTimer(PUMP_MS, m_pumpListener, nullptr, false);
    }

    // pairs must have room for four entries. The static buffers keep the texts valid after return.
    // For example, handle 412, offsets 2900 and 0 and session 4660 give "412,2900,0,4660". With
    // detach, the socket passes on unclosed and the resend and probe timers stop.
    void handOver(char const** pairs, bool detach) override {
        static char file[24];
        static char source[18];
        snprintf(file, sizeof file, "%d,%d,%d,%d", static_cast<int>(m_port->handle()),
                 static_cast<int>(m_sendOffset), static_cast<int>(m_receiveOffset),
                 static_cast<int>(m_session));
        snprintf(source, sizeof source, "%s", macText(currentAdapter().mac).c_str());
        pairs[0] = "macrfile";
        pairs[1] = file;
        pairs[2] = "srcaddr";
        pairs[3] = source;
        if (!detach)
            return;
        logStream << "MacConnection release socket" << endl;
        m_port->forget();
        stopTimer(m_resendTimer);
        stopTimer(m_probeTimer);
    }

    // Rebuilds the link from a describe() result. The adapter is looked up by MAC among the
    // adapters listed now and falls back to index 0 when it is absent or not 6 bytes long. A
    // device MAC of another length leaves zeros. No probe is sent and the state is not changed
    // here.
    void attach(kx::message const& description) override {
        m_addressText = description.getString(conn::CONN_ADDRESS);
        beginLink();
        listAdapters();
        vector<unsigned char> adapter = description.getRaw(conn::CONN_ADAPTER_MAC);
        m_adapterIndex = 0;
        for (unsigned int i = 0; adapter.size() == 6 && i < m_adapters.size(); ++i) {
            if (memcmp(m_adapters[i].mac, adapter.data(), 6) == 0) {
                m_adapterIndex = i;
                break;
            }
        }
        vector<unsigned char> device = description.getRaw(conn::CONN_DEVICE_MAC);
        memset(m_deviceMac, 0, sizeof m_deviceMac);
        if (device.size() == 6)
            memcpy(m_deviceMac, device.data(), 6);
        m_sendOffset = description.getU32(conn::CONN_SEND_OFFSET, 0);
        m_receiveOffset = description.getU32(conn::CONN_RECEIVE_OFFSET, 0);
        m_session = description.getU32(conn::CONN_SESSION_ID, 0);
        m_closing = false;
        m_port->adopt(description);
    }

    // A nonzero error closes the link at once with the socket error's text; otherwise the waiting
    // datagrams are read.
    void onSocketNotice(int error) override {
        // Listeners told from here may let the connection go.
        Reference<Connection> self(this);
        if (error != 0) {
            close(false, socketErrorText(error));
            return;
        }
        onReadable();
    }

private:
    // Always returns a valid reference: an empty list gets the catch-all adapter, and an index
    // past the end wraps to 0.
    MacAdapter const& currentAdapter() {
        if (m_adapters.empty())
            addCatchAllAdapter();
        if (m_adapterIndex >= m_adapters.size())
            m_adapterIndex = 0;
        return m_adapters[m_adapterIndex];
    }

    // The catch-all adapter has MAC FF:FF:FF:FF:FF:FF and sends to the global broadcast.
    void addCatchAllAdapter() {
        MacAdapter all;
        memset(all.mac, 0xFF, 6);
        all.broadcast = GLOBAL_BROADCAST;
        m_adapters.push_back(all);
    }

    // When the query fails, the previous list is kept. Otherwise the list is replaced by the
    // adapters with a non-zero MAC and a prefix, each with a broadcast address derived from its
    // address and prefix length.
    void listAdapters() {
        vector<MacAdapterInfo> infos;
        if (m_port->queryAdapters(infos)) {
            m_adapters.clear();
            for (MacAdapterInfo const& info : infos) {
                if (isZeroMac(info.mac) || !info.hasPrefix)
                    continue;
                logStream << info.index << ": " << info.name << endl;
                MacAdapter adapter;
                memcpy(adapter.mac, info.mac, 6);
                adapter.broadcast = broadcastOf(info.address, info.prefixLength);
                logStream << "prefix=" << IPAddress(adapter.broadcast).toString() << endl;
                m_adapters.push_back(adapter);
            }
        }
        // The index must always name an adapter.
        if (m_adapters.empty())
            addCatchAllAdapter();
    }

    // A new socket starts a new stream, so both offsets go back to 0.
    void openSocket() {
        m_port->open();
        m_sendOffset = 0;
        m_receiveOffset = 0;
    }

    void sendDatagram(unsigned char const* data, unsigned int length) {
        unsigned int address = m_useGlobalBroadcast ? GLOBAL_BROADCAST : currentAdapter().broadcast;
        if (m_port->sendTo(address, data, length) <= 0)
            logStream << "sendto failed" << endl;
    }

    // The current adapter's MAC is the source and the device's MAC the destination, the reverse of
    // what isOurDatagram checks on receipt.
    void buildHeader(unsigned char* buffer, unsigned char type, unsigned int sequence) {
        writeMacHeader(buffer, type, currentAdapter().mac, m_deviceMac, m_session, sequence);
    }

    // Discards the window and all pending output together, keeping the buffer's start at the first
    // unacknowledged byte.
    void emptyOutput() {
        m_window.clear();
        outputBuffer().clear();
        stopTimer(m_resendTimer);
    }

    // A probe is a bare header with sequence 0, and any queued output is discarded first. onAck
    // takes the device's acknowledgement of 0 as the link coming up.
    void sendProbe() {
        m_sendOffset = 0;
        emptyOutput();
        unsigned char probe[MAC_HEADER_LENGTH];
        buildHeader(probe, MAC_PROBE, 0);
        sendDatagram(probe, sizeof probe);
        m_probeTimer = addTimer(MAC_PROBE_MS, m_probeListener, nullptr, false);
    }

    // With no answer within MAC_PROBE_MS, probing moves to the next adapter. After the last
    // adapter, the broadcast kind flips and a round is counted. From m_tries 0 with two adapters,
    // that makes 20 probes, alternating the kind each round, and then the close.
    void onProbeTimer(IBase*) {
        m_probeTimer = NO_TIMER;
        if (++m_adapterIndex >= m_adapters.size()) {
            m_useGlobalBroadcast = !m_useGlobalBroadcast;
            m_adapterIndex = 0;
            if (++m_tries >= MAC_PROBE_ROUNDS) {
                close(false, "Could not connect");
                return;
            }
        }
        openSocket();
        sendProbe();
    }

    // The stream starts empty. Resetting m_tries gives the resend count a fresh start, since
    // probing shares the counter.
    void onConnected() {
        m_tries = 0;
        emptyOutput();
        stopTimer(m_probeTimer);
        setState(CONNECTION_UP, string());
    }

    // Reads until receive fails, a datagram is shorter than a header, or one not of this link
    // arrives. The open check repeats because handling a datagram can close the link.
    void onReadable() {
        unsigned char buffer[MAC_DATAGRAM_MAX];
        for (;;) {
            if (!m_port->isOpen())
                return;
            int n = m_port->receive(buffer, sizeof buffer);
            MacHeader header;
            if (n < 0 || !readMacHeader(buffer, static_cast<unsigned int>(n), header))
                return;
            if (!isOurDatagram(header, m_deviceMac, currentAdapter().mac, m_session))
                return;
            onDatagram(header, buffer, static_cast<unsigned int>(n));
        }
    }

    // readMacHeader has ensured the length is at least a header, so the payload length cannot
    // underflow.
    void onDatagram(MacHeader const& header, unsigned char const* datagram, unsigned int length) {
        if (header.type == MAC_ACK)
            onAck(header.sequence);
        else if (header.type == MAC_DATA)
            onData(header.sequence, datagram + MAC_HEADER_LENGTH, length - MAC_HEADER_LENGTH);
        else
            logStream << "unknown type=" << static_cast<unsigned int>(header.type) << endl;
    }

    // There are three cases. While probing, an acknowledgement of 0 with nothing sent brings the
    // link up. An acknowledgement of the first packet's start frees nothing but pumps. Otherwise
    // the packet whose end matches is found, and it and every packet before it are freed. For
    // example, with window {0,1450},{1450,1000} and ack 2450: k=1 and bytes=2450, so both entries
    // and 2450 buffer bytes go.
    void onAck(unsigned int sequence) {
        if (m_probeTimer != NO_TIMER && sequence == 0 && m_sendOffset == 0) {
            onConnected();
            return;
        }
        if (!m_window.empty() && m_window[0].sequence == sequence) {
            pump();
            return;
        }
        unsigned int bytes = 0;
        for (unsigned int k = 0; k < m_window.size(); ++k) {
            bytes += m_window[k].length;
            if (m_window[k].sequence + m_window[k].length != sequence)
                continue;
            // Progress resets the resend count.
            m_tries = 0;
            vector<unsigned char>& output = outputBuffer();
            output.erase(output.begin(), output.begin() + bytes);
            m_window.erase(m_window.begin(), m_window.begin() + k + 1);
            pump();
            return;
        }
        // An acknowledgement matching no packet changes nothing; it is logged only when it differs
        // from m_sendOffset.
        if (sequence != m_sendOffset)
            logStream << "out of order ack seq " << sequence << ", expected " << m_sendOffset
                      << endl;
    }

    // Only data at exactly the expected offset is taken. Data ahead of it is dropped
    // unacknowledged; data at or behind it is acknowledged with the current offset. For example,
    // expecting 2900: sequence 1450 gets ack 2900, while sequence 4350 is dropped. The signed
    // difference keeps this right across 32-bit wraparound.
    void onData(unsigned int sequence, unsigned char const* payload, unsigned int length) {
        if (sequence == m_receiveOffset) {
            m_receiveOffset = sequence + length;
            vector<unsigned char>& input = inputBuffer();
            input.insert(input.end(), payload, payload + length);
            demux();
        }
        if (static_cast<int>(m_receiveOffset - sequence) < 0) {
            logStream << "out of order data recvd seq=" << sequence
                      << ", expected=" << m_receiveOffset << endl;
            return;
        }
        // A channel's owner may have closed the link while it was told.
        if (!m_port->isOpen())
            return;
        unsigned char ack[MAC_HEADER_LENGTH];
        buildHeader(ack, MAC_ACK, m_receiveOffset);
        sendDatagram(ack, sizeof ack);
    }

    // The fired timer's id is cleared first, so pump's stopTimer does not try to remove it.
    void onPumpTimer(IBase*) {
        m_pumpTimer = NO_TIMER;
        pump();
    }

    // At most one new packet per call.
    void pump() {
        stopTimer(m_pumpTimer);
        if (m_window.size() >= MAC_WINDOW_PACKETS)
            return;
        // Bytes already in flight; the buffer's bytes past them are unsent.
        unsigned int inFlight = 0;
        for (InFlight const& packet : m_window)
            inFlight += packet.length;
        unsigned int size = outputBuffer().size();
        // All output is in flight or acknowledged. With the window also empty, nothing waits, so
        // the resend timer stops and a waiting close completes.
        if (inFlight == size) {
            if (m_window.empty()) {
                stopTimer(m_resendTimer);
                if (m_closing)
                    close(false, string());
            }
            return;
        }
        // The next packet takes up to MAC_MAX_PAYLOAD of the unsent bytes. With 1450 in flight, a
        // buffer size of 3000 gives 1450 and a size of 2000 gives 550.
        unsigned int length = size - inFlight < MAC_MAX_PAYLOAD ? size - inFlight : MAC_MAX_PAYLOAD;
        m_window.push_back(InFlight{m_sendOffset, length});
        sendData(m_sendOffset, inFlight, length);
        m_sendOffset += length;
    }

    // sequence is the stream offset, and offset is where the payload starts in outputBuffer().
    // Each send restarts the single resend timer, so it fires MAC_RESEND_MS after the latest
    // packet.
    void sendData(unsigned int sequence, unsigned int offset, unsigned int length) {
        unsigned char datagram[MAC_DATAGRAM_MAX];
        buildHeader(datagram, MAC_DATA, sequence);
        memcpy(datagram + MAC_HEADER_LENGTH, outputBuffer().data() + offset, length);
        sendDatagram(datagram, MAC_HEADER_LENGTH + length);
        stopTimer(m_resendTimer);
        m_resendTimer = addTimer(MAC_RESEND_MS, m_resendListener, nullptr, false);
    }

    // Resends every packet in the window, taking each one's buffer offset from the lengths before
    // it. m_tries counts timeouts without progress, and the 31st timeout closes the link.
    void onResendTimer(IBase*) {
        Reference<Connection> self(this);
        logStream << "resend" << endl;
        m_resendTimer = NO_TIMER;
        if (++m_tries > MAC_RESEND_TRIES) {
            close(false, "timed out");
            return;
        }
        vector<InFlight> window(m_window);
        unsigned int offset = 0;
        for (InFlight const& packet : window) {
            sendData(packet.sequence, offset, packet.length);
            offset += packet.length;
        }
    }

    // On a NO_TIMER id, this only keeps it NO_TIMER.
    void stopTimer(unsigned int& id) {
        if (id != NO_TIMER)
            removeTimerByID(id);
        id = NO_TIMER;
    }

    void stopTimers() {
        stopTimer(m_resendTimer);
        stopTimer(m_probeTimer);
        stopTimer(m_pumpTimer);
    }

    Reference<IMacPort> m_port;
    vector<MacAdapter> m_adapters;
    unsigned char m_deviceMac[6];
    unsigned int m_session;
    // m_sendOffset equals the first entry's sequence plus the bytes in flight.
    vector<InFlight> m_window;
    string m_addressText;
    bool m_useGlobalBroadcast;
    bool m_closing;
    unsigned int m_adapterIndex;
    unsigned int m_sendOffset;
    // The next stream offset expected from the device; it is what every acknowledgement carries.
    unsigned int m_receiveOffset;
    // Shared by probing (which counts rounds) and resending (which counts timeouts).
    unsigned int m_tries;
    Reference<EventListener> m_resendListener;
    unsigned int m_resendTimer;
    Reference<EventListener> m_probeListener;
    unsigned int m_probeTimer;
    Reference<EventListener> m_pumpListener;
    unsigned int m_pumpTimer;
};

} // namespace

// The caller owns the new connection, which holds the port and becomes its owner.
Connection* createMacConnection(IMacPort* port) {
    return new MacConnection(port);
}
