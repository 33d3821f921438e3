// The stream fetcher: the block protocol of channel 2 (see file_fetcher.h).
// It asks for one block at a time from the offset of the bytes announced so
// far and hands each data byte to the sink; a data frame of 0 bytes ends the
// file. Frames that break the protocol end the fetch with "corrupted data".
//
// It holds its connection counted: a session's descriptor cache keeps its
// fetcher until the session's window ends, after a Disconnect or a lost
// link has already let the current connection go, and the fetcher still
// leaves the channel then.
#include "link/file_fetcher.h"

#include "link/connection.h"

#include <string.h>

char const* const FETCH_NAME_TOO_LONG = "file name too long: ";
char const* const FETCH_NO_PROGRESS = "the device sends no data";

namespace {

char const* const CORRUPTED = "corrupted data";

class FileFetcher : public IFileFetcher, public IChannelHandler {
public:
    explicit FileFetcher(Connection* connection)
        : m_connection(connection), m_registered(false), m_offset(0), m_remaining(0),
          m_code(NO_FETCH_ERROR) {
        listen();
    }

    void detach() override {
        if (m_registered && m_connection)
            m_connection->removeChannel(CHANNEL_FILE, this);
        m_registered = false;
    }

    void start(IFetchSink* sink, string const& name, bool, EventListener* listener) override {
        m_sink = sink;
        m_name = name;
        m_listener = listener;
        m_offset = 0;
        m_error = string();
        m_code = NO_FETCH_ERROR;
        listen();
        if (name.length() > FETCH_NAME_LENGTH) {
            Reference<IBase> self(static_cast<IFileFetcher*>(this));
            fail(FETCH_NAME_TOO_LONG + name);
            tell();
            return;
        }
        sendRequest();
    }

    void cancel() override {
        m_sink = nullptr;
        detach();
    }

    bool isDone() override { return !m_sink; }
    bool hasError() override { return !m_error.empty(); }
    string getError() override { return m_error; }
    unsigned int getErrorCode() override { return m_code; }

    void onData(unsigned int channel, unsigned char const* data, unsigned int length) override {
        if (!m_sink)
            return;
        // The listener may let the fetcher go.
        Reference<IBase> self(static_cast<IFileFetcher*>(this));
        onChunk(channel, data, length);
        tell();
    }

private:
    void tell() {
        Reference<EventListener> listener(m_listener);
        if (listener)
            listener->onEvent(nullptr);
    }

    void listen() {
        if (!m_registered && m_connection)
            m_connection->addChannel(CHANNEL_FILE, this);
        m_registered = m_connection != nullptr;
    }

    void sendRequest() {
        unsigned char request[FETCH_REQUEST_LENGTH];
        m_remaining = 0;
        if (!buildFetchRequest(m_name, m_offset, request))
            return;
        if (m_connection)
            m_connection->send(CHANNEL_FILE, request, sizeof request);
    }

    void onChunk(unsigned int channel, unsigned char const* data, unsigned int length) {
        if (channel == CHANNEL_CONTINUE) {
            if (m_remaining == 0)
                fail(CORRUPTED);
            else
                takeData(data, length);
            return;
        }
        if (length >= FETCH_FRAME_HEADER && m_remaining == 0 && data[11] == FETCH_FRAME_DATA) {
            unsigned int size = (data[12] << 8) | data[13];
            m_offset += size;
            m_remaining = size;
            if (size == 0) {
                endOfFile(length - FETCH_FRAME_HEADER);
                return;
            }
            takeData(data + FETCH_FRAME_HEADER, length - FETCH_FRAME_HEADER);
            return;
        }
        if (length >= FETCH_FRAME_HEADER + 1 && data[11] == FETCH_FRAME_ERROR) {
            m_code = data[18];
            fail("could not fetch " + m_name);
            return;
        }
        fail(CORRUPTED);
    }

    // A data frame of 0 bytes: the sink gets its end mark.
    void endOfFile(unsigned int extra) {
        if (extra) {
            fail(CORRUPTED);
            return;
        }
        m_error = m_sink->write(nullptr, 0);
        m_sink = nullptr;
    }

    void takeData(unsigned char const* data, unsigned int n) {
        // More bytes than the frame announced are not the file's.
        if (n > m_remaining) {
            fail(CORRUPTED);
            return;
        }
        if (n == 0)
            return;
        m_error = m_sink->write(data, n);
        if (!m_error.empty()) {
            m_sink = nullptr;
            return;
        }
        m_remaining -= n;
        if (m_remaining == 0)
            sendRequest();
    }

    void fail(string const& text) {
        m_error = text;
        m_sink = nullptr;
    }

    Reference<Connection> m_connection;
    bool m_registered;
    Reference<IFetchSink> m_sink;
    Reference<EventListener> m_listener;
    string m_name;
    unsigned int m_offset;
    unsigned int m_remaining;
    string m_error;
    unsigned int m_code;
};

} // namespace

bool buildFetchRequest(string const& name, unsigned int offset, unsigned char* request) {
    if (name.length() > FETCH_NAME_LENGTH)
        return false;
    memset(request, 0, FETCH_REQUEST_LENGTH);
    memcpy(request, name.c_str(), name.length());
    request[12] = static_cast<unsigned char>(FETCH_BLOCK_SIZE >> 8);
    request[13] = static_cast<unsigned char>(FETCH_BLOCK_SIZE & 0xff);
    request[14] = static_cast<unsigned char>(offset >> 24);
    request[15] = static_cast<unsigned char>(offset >> 16);
    request[16] = static_cast<unsigned char>(offset >> 8);
    request[17] = static_cast<unsigned char>(offset);
    return true;
}

IFileFetcher* createFileFetcher(Connection* connection) {
    return new FileFetcher(connection);
}
