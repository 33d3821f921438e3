// The device link's transport base: the channel table that hands each chunk
// of the byte stream to its channel's owner, the chunk framing of outgoing
// payloads, the state listeners told when the link comes up or goes down,
// and the activity meter of the main window's indicator. The transports
// (TCP, MAC) only move bytes between their socket and the two buffers here.
//
// Also the process-wide current connection: one connection the whole
// process shares, made by the factories and dropped by releaseConnection().
#pragma once

#include "base/message.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"

// Channels of the chunk stream.
unsigned int const CHANNEL_FILE = 2;
unsigned int const CHANNEL_CRASH = 4;
unsigned int const CHANNEL_LEGACY = 5;
unsigned int const CHANNEL_SESSION = 6;
// Not a channel: the chunk continues the previous chunk's channel.
unsigned int const CHANNEL_CONTINUE = 0xFF;
unsigned int const MAX_CHUNK_PAYLOAD = 255;

// The owner of one channel of a connection's chunk stream.
class IChannelHandler {
public:
    // One received chunk: its raw channel byte (0xFF for a continuation), its
    // payload (valid only during the call) and the payload length, 0 to 255.
    virtual void onData(unsigned int channel, unsigned char const* data, unsigned int length) = 0;
    virtual ~IChannelHandler() {}
};

// What state listeners receive: 0 closed (the text says why), 1 up.
class ConnectionEvent : public IBase {
public:
    virtual int getState() = 0;
    virtual string getText() = 0;
};

inline ConnectionEvent* asConnectionEvent(IBase* event) {
    return static_cast<ConnectionEvent*>(event);
}

// What the activity listener receives: a level from 0 to 100.
class ActivityEvent : public IBase {
public:
    virtual int getLevel() = 0;
};

inline ActivityEvent* asActivityEvent(IBase* event) {
    return static_cast<ActivityEvent*>(event);
}

int const CONNECTION_CLOSED = 0;
int const CONNECTION_UP = 1;

// Its virtual operations are defined in this header (over out-of-line
// helpers), so the class has no key function: every file that derives from
// it, built with or without type information, gets the tables it needs.
class Connection : public virtual IBase {
public:
    Connection();
    ~Connection() override { finish(); }

    // TCP: the host text; MAC: the device's MAC text.
    virtual string getAddress() = 0;
    virtual unsigned int getPort() = 0;
    virtual void connect(string const& address, unsigned int port) = 0;
    // Closes the link: with wait set, once the pending output has left.
    virtual void close(bool wait, string const& reason) = 0;
    // The description from which another process takes the connection over.
    virtual kx::message describe() = 0;
    // True when a session layer owns one of the channels 3, 5 or 6.
    virtual bool hasSessionChannel() { return hasSessionChannelEntry(); }
    virtual void addChannel(unsigned int channel, IChannelHandler* handler) {
        addChannelEntry(channel, handler);
    }
    virtual void removeChannel(unsigned int channel, IChannelHandler* handler) {
        removeChannelEntry(channel, handler);
    }
    virtual void send(unsigned int channel, unsigned char const* data, unsigned int length) = 0;
    // The listener list holds one reference on each listener.
    virtual void addListener(EventListener* listener) { addListenerEntry(listener); }
    virtual void removeListener(EventListener* listener) { removeListenerEntry(listener); }
    virtual void setActivityListener(EventListener* listener) { setActivity(listener); }
    virtual void markActivity(EventListener* listener) { markActivityShown(listener); }
    // Fills pairs[0..3] with name, value, name, value (static buffers).
    virtual void handOver(char const** pairs, bool detach) = 0;
    // Takes over the connection that a description tells of.
    virtual void attach(kx::message const& description) = 0;

    // Appends the chunks of one payload to the output buffer.
    void sendFramed(unsigned int channel, unsigned char const* data, unsigned int length);
    // Cuts the input buffer into chunks and hands each to its channel.
    void demux();
    // Tells every state listener. A link ends once: a closed report after
    // the first, with no connect or attach between, is dropped, so nothing
    // that outlived the link (a timer, a late failure) ends it again.
    void setState(int state, string const& text);
    // True from the closed report until a new connect or attach.
    bool hasEnded() const { return m_ended; }

    static string socketErrorText(int code);

    // For the transports and tests.
    vector<unsigned char>& inputBuffer() { return m_input; }
    vector<unsigned char>& outputBuffer() { return m_output; }
    unsigned int chunkCount() const { return m_chunkCount; }

protected:
    // A connect or attach starts a link that may end (and be told) anew.
    void beginLink() { m_ended = false; }

private:
    void finish();
    bool hasSessionChannelEntry() const;
    void addChannelEntry(unsigned int channel, IChannelHandler* handler);
    void removeChannelEntry(unsigned int channel, IChannelHandler* handler);
    void addListenerEntry(EventListener* listener);
    void removeListenerEntry(EventListener* listener);
    void setActivity(EventListener* listener);
    void markActivityShown(EventListener* listener);

    struct ChannelEntry {
        unsigned int channel;
        IChannelHandler* handler;
    };

    void onActivityTimer(IBase* event);
    bool isListening(EventListener* listener) const;

    unsigned int m_lastChannel;
    vector<ChannelEntry> m_channels;
    unsigned int m_chunkCount;
    unsigned int m_lastReported;
    bool m_activityShown;
    bool m_ended;
    vector<Reference<EventListener>> m_listeners;
    Reference<EventListener> m_activityTimerListener;
    Reference<EventListener> m_activityListener;
    vector<unsigned char> m_input;
    vector<unsigned char> m_output;
};

// The current connection; null when none. Adds no reference.
Connection* getConnection();
// Drops the current connection's reference; the pointer is null afterwards.
void releaseConnection();
// Makes a connection of the transport and makes it current (one reference
// held by the process). A connection that was current is released first.
Connection* createConnection(bool mac);
// The same, from a description: the connection takes over the described link.
Connection* createConnection(kx::message const& description);
// Makes the connection current; the factories use it, and tests install
// their own transports with it. The previous one is released.
void setCurrentConnection(Connection* connection);

// Keys of a connection's description.
namespace conn {
kx::string_id const CONN_ADDRESS(0x20000001);
kx::u32_id const CONN_PORT(0x08000002);
kx::u64_id const CONN_SOCKET(0x10000003);
kx::bool_id const CONN_IS_MAC(0x00000004);
kx::raw_id const CONN_DEVICE_MAC(0x30000005);
kx::raw_id const CONN_ADAPTER_MAC(0x30000006);
kx::u32_id const CONN_SEND_OFFSET(0x08000007);
kx::u32_id const CONN_RECEIVE_OFFSET(0x08000008);
kx::u32_id const CONN_SESSION_ID(0x08000009);
// The socket shared with the child process (the platform's protocol
// information for that process); preferred over the socket number.
kx::raw_id const CONN_SHARED_SOCKET(0x3000000a);
} // namespace conn
