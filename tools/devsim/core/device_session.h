// One connection of the simulated device, free of sockets: bytes from the
// program go in, bytes for the program come out. It reads the chunk stream,
// runs the login on channel 6, then opens the program's encrypted frames,
// answers requests through its services and seals its replies. Switches make
// it misbehave the ways a device can: stay silent, refuse every proof, close
// mid-session, corrupt one frame.
#pragma once

#include "base/message.h"
#include "base/string.h"
#include "base/vector.h"
#include "devsim/core/chunk_stream.h"
#include "devsim/core/device_login.h"

class CbcCipher;

namespace devsim {

class DeviceSession;

// What the device says about itself.
struct DeviceIdentity {
    string boardName = "QL-1100";
    string boardArch = "mipsbe";
    string boardFamily;
    string board = "450";
    string daughterboard;
    string manual;
    unsigned int policy = 0xFFFFFFFFu;
    unsigned int capabilities = 0;
    bool defaultConfiguration = false;
    // The client version the device requires, sent with its login reply;
    // empty: none.
    string requiredVersion;
};

struct DeviceConfig {
    string user = "admin";
    string password;
    ProofForm form = PROOF_MSCHAP;
    // 16 bytes; random when empty.
    vector<unsigned char> salt;
    DeviceIdentity identity;
    // Never answers the first challenge.
    bool silent = false;
    // Refuses every proof, right or wrong.
    bool refuseAll = false;
    // Closes the connection after this many frames from the program (0: never).
    unsigned int closeAfterFrames = 0;
    // Sends its n-th frame (1-based) with a damaged ciphertext (0: none).
    unsigned int corruptFrame = 0;
    // The TCP side resets the connection (RST) once it has sent this many
    // bytes of its stream (0: never).
    unsigned int resetAfterBytes = 0;
    // Random bytes of the device (null: the platform's source).
    RandomSource random = nullptr;
};

// A service of the device: answers the requests it recognises.
class IDeviceService {
public:
    virtual ~IDeviceService() {}
    // Fills the reply and returns true when the request is this service's.
    virtual bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) = 0;
    // Time passing, for the services that answer later (DeviceSession::tick).
    virtual void tick(DeviceSession&) {}
    // The connection is over (DeviceSession::end).
    virtual void ended(DeviceSession&) {}
};

// A service on a raw channel of the chunk stream (outside the session).
class IChannelService {
public:
    virtual ~IChannelService() {}
    // Takes one chunk of the channel (continuations resolved); false when
    // the channel is not this service's.
    virtual bool onChunk(DeviceSession& session, unsigned int channel,
                         vector<unsigned char> const& payload) = 0;
};

// Carries the session's messages to the program in place of the secure
// session's frames (the legacy layer does).
class IMessageSender {
public:
    virtual ~IMessageSender() {}
    virtual void sendMessage(DeviceSession& session, kx::message const& message) = 0;
};

class DeviceSession {
public:
    explicit DeviceSession(DeviceConfig const& config);
    ~DeviceSession();
    DeviceSession(DeviceSession const&) = delete;
    DeviceSession& operator=(DeviceSession const&) = delete;

    // Bytes from the program, in any split.
    void receive(unsigned char const* data, unsigned int length);
    // Bytes for the program, taken by the caller.
    vector<unsigned char> takeOutput();
    // The device wants the connection closed.
    bool wantsClose() const { return m_close; }
    // A service drops the connection now: nothing more is read or sent,
    // not even the reply to the request being handled.
    void closeNow(string const& why);
    bool loggedIn() const;
    // Lines for the device's log, taken by the caller.
    vector<string> takeLog();

    // The session owns the services added to it; they are asked in order,
    // before the built-in ones (identity, capabilities, keep-alive).
    void addService(IDeviceService* service);
    // The same for a raw channel; the session does not own it.
    void addChannelService(IChannelService* service);
    // Sends a payload on a channel, cut into chunks.
    void sendRaw(unsigned int channel, vector<unsigned char> const& payload);
    // Sends a message to the program as one encrypted frame (or through the
    // sender, when one is set; the session does not own it).
    void sendMessage(kx::message const& message);
    void setMessageSender(IMessageSender* sender) { m_sender = sender; }
    // Answers a request from the program through the services.
    void handleRequest(kx::message const& request);
    // Called by a service inside handle(): the reply is not sent now; the
    // service sends it itself later, through sendMessage.
    void holdReply() { m_holdReply = true; }
    // Lets every service act on the time that passed.
    void tick();
    // Tells every service that the connection is over.
    void end();
    void log(string const& line);
    DeviceConfig const& config() const { return m_config; }
    // Frames received from the program.
    unsigned int framesReceived() const { return m_framesIn; }

private:
    void onChunk(unsigned int channel, vector<unsigned char> const& payload);
    void onSessionBytes(vector<unsigned char> const& payload);
    void takeLoginBytes();
    void takeFrames();

    DeviceConfig m_config;
    DeviceAccount m_account;
    DeviceLogin* m_login;
    ChunkReader m_reader;
    vector<unsigned char> m_stream;
    vector<unsigned char> m_crashText;
    vector<unsigned char> m_output;
    vector<string> m_log;
    vector<IDeviceService*> m_services;
    vector<IChannelService*> m_channelServices;
    CbcCipher* m_receiveCipher;
    CbcCipher* m_sendCipher;
    unsigned int m_framesIn;
    unsigned int m_framesOut;
    bool m_close;
    bool m_holdReply;
    IMessageSender* m_sender;
};

// Adds the required client version (string 0x20000016) to a login reply
// when the device has one.
void addRequiredVersion(DeviceIdentity const& id, kx::message& reply);
// What a login reply says of the user and the device: the user's policy
// word, the board's names, manual and default configuration, and the
// required version.
void addLoginIdentity(DeviceIdentity const& id, kx::message& reply);

// The device's reply frame for a request: SYS_TO from the request's
// SYS_FROM, SYS_FROM from its SYS_TO, the request id and type 2.
kx::message replyTo(kx::message const& request);

} // namespace devsim
