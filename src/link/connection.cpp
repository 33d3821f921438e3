// The transport base: chunk framing, the channel table, state listeners and
// the activity meter (see connection.h).
#include "link/connection.h"

#include "base/stream.h"
#include "uik/timer.h"

namespace {

unsigned int const ACTIVITY_PERIOD_MS = 200;

class StateEvent : public ConnectionEvent {
public:
    StateEvent(int state, string const& text) : m_state(state), m_text(text) {}
    int getState() override { return m_state; }
    string getText() override { return m_text; }

private:
    int m_state;
    string m_text;
};

class LevelEvent : public ActivityEvent {
public:
    explicit LevelEvent(int level) : m_level(level) {}
    int getLevel() override { return m_level; }

private:
    int m_level;
};

// Calls the listener with a fresh event that lives just for the call.
void tell(EventListener* listener, IBase* event) {
    Reference<IBase> held(event);
    listener->onEvent(event);
}

} // namespace

// m_lastChannel starts as CHANNEL_CONTINUE, so a continuation chunk that arrives before any chunk
// naming a channel resolves to 0xFF and reaches only a handler registered on that value.
Connection::Connection()
    : m_lastChannel(CHANNEL_CONTINUE), m_chunkCount(0), m_lastReported(0), m_activityShown(false),
      m_ended(false),
      m_activityTimerListener(createMemberListener(this, &Connection::onActivityTimer)) {}

void Connection::finish() {
    logStream << "~Connection" << endl;
    // The timer is removed here so that no later tick calls onActivityTimer on this object once it
    // is gone.
    removeTimer(m_activityTimerListener, nullptr);
}

bool Connection::hasSessionChannelEntry() const {
    for (ChannelEntry const& entry : m_channels) {
        if (entry.channel == 3 || entry.channel == CHANNEL_LEGACY ||
            entry.channel == CHANNEL_SESSION)
            return true;
    }
    return false;
}

// Duplicates are not checked. A pair added twice gets two entries, and demux hands each chunk only
// to the first entry of its channel.
void Connection::addChannelEntry(unsigned int channel, IChannelHandler* handler) {
    m_channels.push_back(ChannelEntry{channel, handler});
}

void Connection::removeChannelEntry(unsigned int channel, IChannelHandler* handler) {
    // Only the first entry that matches both channel and handler is erased, so a pair added twice
    // needs two removals. A pair that is not found is ignored.
    for (ChannelEntry* entry = m_channels.begin(); entry != m_channels.end(); ++entry) {
        if (entry->channel == channel && entry->handler == handler) {
            m_channels.erase(entry);
            return;
        }
    }
}

void Connection::addListenerEntry(EventListener* listener) {
    // There is no duplicate check here either. A listener added twice is told each state twice,
    // because setState walks a copy of the list and isListening finds it both times.
    m_listeners.push_back(Reference<EventListener>(listener));
}

void Connection::removeListenerEntry(EventListener* listener) {
    for (Reference<EventListener>* node = m_listeners.begin(); node != m_listeners.end(); ++node) {
        if (node->get() == listener) {
            m_listeners.erase(node);
            return;
        }
    }
}

bool Connection::isListening(EventListener* listener) const {
    for (Reference<EventListener> const& node : m_listeners) {
        if (node.get() == listener)
            return true;
    }
    return false;
}

void Connection::setActivity(EventListener* listener) {
    // The timer is armed only when no activity listener was set before. A tick with no listener
    // returns without rearming, so replacing one listener with another keeps the single running
    // timer, and setting null lets the next tick stop it.
    if (!m_activityListener)
        addTimer(ACTIVITY_PERIOD_MS, m_activityTimerListener, nullptr, false);
    m_activityListener = listener;
}

void Connection::markActivityShown(EventListener* listener) {
    // Only the current activity listener can change the flag. Passing null while none is set
    // clears it.
    if (listener == m_activityListener.get())
        m_activityShown = listener != nullptr;
}

void Connection::sendFramed(unsigned int channel, unsigned char const* data, unsigned int length) {
    unsigned int done = 0;
    unsigned char channelByte = static_cast<unsigned char>(channel);
    // The do-while makes a zero-length payload still emit one empty chunk. For 600 bytes on
    // channel 2 it appends 255 bytes tagged 2, then 255 and 90 tagged CHANNEL_CONTINUE, 606 bytes
    // in all.
    do {
        unsigned int n = length - done;
        if (n > MAX_CHUNK_PAYLOAD)
            n = MAX_CHUNK_PAYLOAD;
        unsigned char header[2] = {static_cast<unsigned char>(n), channelByte};
        m_output.insert(m_output.end(), header, header + 2);
        if (n)
            m_output.insert(m_output.end(), data + done, data + done + n);
        done += n;
        channelByte = CHANNEL_CONTINUE;
    } while (done < length);
}

void Connection::demux() {
    // A handler may close the connection and so let its owners go; the
    // walk keeps it alive until the buffer is trimmed.
    Reference<Connection> self(this);
    unsigned int pos = 0;
    for (;;) {
        // A chunk is a length byte, a channel byte and that many payload bytes. An incomplete
        // chunk stays in the buffer until a later call finds it whole.
        unsigned int left = m_input.size() - pos;
        if (left < 2)
            break;
        unsigned int n = m_input[pos];
        if (left < 2 + n)
            break;
        unsigned int raw = m_input[pos + 1];
        unsigned int channel = raw == CHANNEL_CONTINUE ? m_lastChannel : raw;
        m_lastChannel = channel;
        // A chunk for a channel with no entry is skipped but still consumed, and it still sets
        // m_lastChannel, so its continuations are skipped too. Only delivered chunks count toward
        // the activity meter.
        for (unsigned int i = 0; i < m_channels.size(); ++i) {
            if (m_channels[i].channel != channel)
                continue;
            ++m_chunkCount;
            m_channels[i].handler->onData(raw, m_input.data() + pos + 2, n);
            break;
        }
        pos += 2 + n;
    }
    // Consumed bytes are erased once, after the walk, so pos stays an offset into the unchanged
    // buffer while handlers run.
    if (pos)
        m_input.erase(m_input.begin(), m_input.begin() + pos);
}

void Connection::setState(int state, string const& text) {
    // Any state other than closed clears m_ended as well, so an up report lets the next closed
    // report through.
    if (state == CONNECTION_CLOSED) {
        if (m_ended) {
            logStream << "the link had ended already; a later end (" << text << ") is not told"
                      << endl;
            return;
        }
        m_ended = true;
    } else {
        m_ended = false;
    }
    Reference<Connection> self(this);
    Reference<IBase> event(new StateEvent(state, text));
    // A listener may remove itself or others while it is told: each one is
    // called only while it is still on the list.
    vector<Reference<EventListener>> listeners(m_listeners);
    for (Reference<EventListener> const& listener : listeners) {
        if (isListening(listener))
            listener->onEvent(event);
    }
}

void Connection::onActivityTimer(IBase*) {
    if (!m_activityListener)
        return;
    if (m_lastReported < m_chunkCount) {
        // The level is half of the new chunk count plus one, capped at 100. Nine new chunks give d
        // = 10 and level 5, and 200 or more give 100. This branch needs at least one new chunk, so
        // the level here is at least 1.
        unsigned int d = m_chunkCount - m_lastReported + 1;
        int level = d > 201 ? 100 : static_cast<int>(d / 2);
        Reference<EventListener> listener(m_activityListener);
        m_activityShown = true;
        m_lastReported = m_chunkCount;
        tell(listener, new LevelEvent(level));
    } else if (m_activityShown) {
        Reference<EventListener> listener(m_activityListener);
        m_activityShown = false;
        tell(listener, new LevelEvent(0));
    }
    addTimer(ACTIVITY_PERIOD_MS, m_activityTimerListener, nullptr, false);
}

string Connection::socketErrorText(int code) {
    switch (code) {
    case 10049:
        return "bad router address";
    case 10050:
        return "network is not up";
    case 10051:
        return "network is unreachable";
    case 10054:
        return "connection was reset";
    case 10060:
        return "no response";
    case 10061:
        return "connection refused";
    // Any code not listed comes back as "fatal error".
    default:
        return "fatal error";
    }
}
