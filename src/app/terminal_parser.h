// The terminal's escape-sequence decoder: a three-state machine (ground,
// escape, control sequence) that executes control characters at once,
// collects escape and control sequences and turns them into operations of
// the cell model, rendition and mode changes and answers to the host.
#pragma once

#include "base/string.h"

class TerminalModel;

// Where the decoder sends what the terminal answers on its own.
class TerminalHost {
public:
    virtual void sendToHost(string const& bytes) = 0;

protected:
    ~TerminalHost() {}
};

class TerminalParser {
public:
    // A sequence buffer longer than this is given up and printed as text.
    static const unsigned int MaxSequence = 128;

    TerminalParser(TerminalModel& model, TerminalHost& host);

    void feed(unsigned char const* bytes, unsigned int n);

    enum State { Ground, Escape, ControlSequence };
    State state() const { return m_state; }
    string const& sequence() const { return m_sequence; }

private:
    void control(unsigned char b);
    void escapeByte(char c);
    void controlSequenceByte(char c);
    void collect(char c);
    void dispatchEscape(string const& sequence, char final);
    void dispatchControlSequence(string const& sequence, char final);
    void parseParameters(string const& sequence);
    int parameter(unsigned int i, int fallback) const;
    void setScrollRegion();
    void selectGraphicRendition();
    void setMode(bool isPrivate, bool on);
    void statusReport(bool isPrivate);
    void answerPosition(bool isPrivate);

    TerminalModel& m_model;
    TerminalHost& m_host;
    State m_state;
    string m_sequence;
    // The parameters of the control sequence being dispatched; -1 for omitted.
    int m_parameters[MaxSequence + 1];
    unsigned int m_parameterCount;
};
