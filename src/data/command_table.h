// The command table of a model: the commands it sends, whether it uses each
// (enabled) and whether the device lets the user run it (allowed). The
// device's verdicts come from CMD_GETPOLICIES through the global endpoint;
// plain listeners hear when they have arrived.
#pragma once

#include "base/list.h"
#include "base/reference.h"
#include "base/string.h"
#include "data/life_token.h"
#include "uik/event.h"

unsigned int const NO_COMMAND = 0xFFFFFFFFu;

struct CommandEntry {
    CommandEntry() : command(NO_COMMAND), enabled(false), allowed(false) {}
    // enabled = the flag, and never for NO_COMMAND; allowed stays as it was.
    void set(unsigned int code, bool enable) {
        command = code;
        enabled = enable && code != NO_COMMAND;
    }
    // True when the entry holds the code; an enabled entry takes the verdict.
    bool match(unsigned int code, bool allow) {
        if (command != code)
            return false;
        if (enabled)
            allowed = allow;
        return true;
    }

    unsigned int command;
    bool enabled;
    bool allowed;
};

class CommandTable {
public:
    CommandTable();
    virtual ~CommandTable();
    CommandTable(CommandTable const&) = delete;
    CommandTable& operator=(CommandTable const&) = delete;

    // Gives the verdict to the first entry that holds the command; whether one did.
    virtual bool setAllowed(unsigned int command, bool allowed) = 0;

    void addListener(EventListener* listener);
    // Removes every entry holding this listener.
    void removeListener(EventListener* listener);
    // Asks the device for its verdicts on the path (global endpoint, no time-out).
    void fetchPolicies(unsigned int const* path);
    void onPolicies(IBase* event);
    // One plain event to each listener, in order.
    void notifyListeners();

    bool isReceived() const { return m_received; }
    // The policies request was answered with an error: the verdicts stay as
    // they were, and the listeners were told all the same so that no model
    // waits for ever. The error's code and text.
    bool hasFailed() const { return m_failed; }
    unsigned int errorCode() const { return m_errorCode; }
    string const& errorText() const { return m_errorText; }

private:
    list<Reference<EventListener>> m_listeners;
    bool m_received;
    bool m_failed;
    unsigned int m_errorCode;
    string m_errorText;
    Reference<LifeToken> m_life;
    Reference<EventListener> m_replyListener;
};

template <unsigned int N> class FixedCommandTable : public CommandTable {
public:
    bool setAllowed(unsigned int command, bool allowed) override {
        for (unsigned int i = 0; i < N; ++i)
            if (m_entries[i].match(command, allowed))
                return true;
        return false;
    }
    CommandEntry& entry(unsigned int i) { return m_entries[i]; }
    CommandEntry const& entry(unsigned int i) const { return m_entries[i]; }
    unsigned int size() const { return N; }

private:
    CommandEntry m_entries[N];
};

// Maps and holders; actions and queries; the setup manager.
typedef FixedCommandTable<7> CommandTable7;
typedef FixedCommandTable<3> CommandTable3;
typedef FixedCommandTable<1> CommandTable1;
