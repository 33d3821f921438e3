// The message fetcher: the device's file service at [2, 2], asked through
// the looper's global endpoint (see file_fetcher.h). It opens the file, reads
// it in blocks of 32768 bytes until the reply's end flag, and closes the
// device's file session when it is cancelled before the end. A run of
// replies that bring nothing ends the fetch: it would otherwise ask again
// for ever.
#include "link/file_fetcher.h"

#include "base/keys.h"
#include "base/stream.h"
#include "link/handler.h"
#include "link/log_dump.h"
#include "link/looper.h"

namespace {

unsigned int const NO_SESSION = 0xFFFFFFFFu;

class MessageFileFetcher : public IFileFetcher {
public:
    MessageFileFetcher() : m_session(NO_SESSION), m_code(NO_FETCH_ERROR), m_emptyReads(0) {}
    // A pending reply must not reach a fetcher that is gone.
    ~MessageFileFetcher() override { cancel(); }

    void detach() override { cancel(); }

    void start(IFetchSink* sink, string const& name, bool gz, EventListener* listener) override {
        // A fetch still running ends first: its replies must not reach this one.
        Reference<IFetchSink> held(sink);
        cancel();
        m_sink = held;
        m_listener = listener;
        m_name = gz ? name + ".gz" : name;
        m_error = string();
        m_code = NO_FETCH_ERROR;
        m_emptyReads = 0;
        kx::message open;
        open.setString(FILE_NAME, m_name);
        m_openListener = createMemberListener(this, &MessageFileFetcher::onOpenReply);
        getGlobalHandler()->request(FILE_CMD_OPEN, FILE_SERVICE_PATH, open, m_openListener, 0);
    }

    void cancel() override {
        m_sink = nullptr;
        ILooper* looper = findLooper();
        if (m_session != NO_SESSION && looper) {
            kx::message close;
            close.setU32(kx::STD_ID, m_session);
            looper->getGlobalHandler()->command(FILE_CMD_CLOSE, FILE_SERVICE_PATH, close);
        }
        m_session = NO_SESSION;
        forget(m_openListener);
        forget(m_readListener);
    }

    bool isDone() override { return !m_sink; }
    bool hasError() override { return !m_error.empty(); }
    string getError() override { return m_error; }
    unsigned int getErrorCode() override { return m_code; }

private:
    void forget(Reference<EventListener>& listener) {
        if (!listener)
            return;
        if (ILooper* looper = findLooper())
            looper->getGlobalHandler()->cancelRequest(listener);
        listener = nullptr;
    }

    // Stores the code and text of an error reply; false for none. A reply
    // without a text still fails the fetch.
    bool takeError(kx::message const& reply) {
        unsigned int code = 0;
        string text;
        if (!isError(reply, &code, &text))
            return false;
        m_code = code;
        m_error = text.empty() ? "could not fetch " + m_name : text;
        return true;
    }

    void onOpenReply(IBase* event) {
        m_openListener = nullptr;
        kx::message reply = asMessageEvent(event)->getMessage();
        if (takeError(reply)) {
            dumpForLog(logStream, reply);
            m_sink = nullptr;
        } else {
            m_session = reply.getU32(kx::STD_ID, NO_SESSION);
            readNext();
        }
        tell();
    }

    void onReadReply(IBase* event) {
        m_readListener = nullptr;
        kx::message reply = asMessageEvent(event)->getMessage();
        if (takeError(reply)) {
            m_session = NO_SESSION;
            m_sink = nullptr;
            tell();
            return;
        }
        vector<unsigned char> const& data = reply.getRawRef(FILE_PIECE_DATA);
        if (m_sink && !data.empty()) {
            m_error = m_sink->write(data.data(), data.size());
            if (!m_error.empty())
                m_sink = nullptr;
        }
        if (reply.getBool(FILE_PIECE_LAST, false)) {
            m_session = NO_SESSION;
            // The end mark lets a gzip sink tell a whole stream from a cut one.
            if (m_sink)
                m_error = m_sink->write(nullptr, 0);
            m_sink = nullptr;
        } else if (m_sink && countsAsStalled(data.empty())) {
            cancel();
            m_error = FETCH_NO_PROGRESS;
        }
        if (m_sink)
            readNext();
        tell();
    }

    // Whether the run of empty replies has reached its limit.
    bool countsAsStalled(bool empty) {
        m_emptyReads = empty ? m_emptyReads + 1 : 0;
        return m_emptyReads >= FILE_EMPTY_READS_LIMIT;
    }

    void readNext() {
        kx::message read;
        read.setU32(kx::STD_ID, m_session);
        read.setU32(FILE_PIECE_WANTED, FILE_READ_SIZE);
        m_readListener = createMemberListener(this, &MessageFileFetcher::onReadReply);
        getGlobalHandler()->request(FILE_CMD_READ, FILE_SERVICE_PATH, read, m_readListener, 0);
    }

    void tell() {
        Reference<IBase> self(this);
        Reference<EventListener> listener(m_listener);
        if (listener)
            listener->onEvent(nullptr);
    }

    Reference<IFetchSink> m_sink;
    Reference<EventListener> m_listener;
    string m_name;
    unsigned int m_session;
    Reference<EventListener> m_openListener;
    Reference<EventListener> m_readListener;
    string m_error;
    unsigned int m_code;
    unsigned int m_emptyReads;
};

} // namespace

IFileFetcher* createMessageFileFetcher() {
    return new MessageFileFetcher;
}
