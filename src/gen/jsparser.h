// The resumable parser of descriptor text: fed in chunks of any size, it
// builds a JSNode tree in its arena and stops as soon as one value at the
// stop depth is complete, so that a long file can be read one element at a
// time.
//
// The dialect: objects with bare alphanumeric keys written right before ':',
// arrays, strings in single or double quotes (backslash escapes; \n, \r and
// \t stand for control characters, any other escaped character for itself),
// and unsigned decimal, octal and hexadecimal numbers that saturate at 64 bits.
#pragma once

#include "gen/jsarena.h"
#include "gen/jsnode.h"

class JSParser {
public:
    enum State : unsigned int {
        AFTER_OPEN_BRACE = 0,   // key or '}'
        IN_KEY = 1,             // key
        VALUE = 2,              // value
        AFTER_OPEN_BRACKET = 3, // value or ']'
        AFTER_VALUE = 4,        // ',' or closing bracket
        IN_SINGLE_QUOTED = 5,
        IN_DOUBLE_QUOTED = 6,
        IN_NUMBER = 7,
        DONE = 8,
        FAILED = 9,
    };

    JSParser();
    ~JSParser();
    JSParser(JSParser const&) = delete;
    JSParser& operator=(JSParser const&) = delete;

    // Feeds the next chunk. Returns the whole length when the chunk was used
    // and no value completed; the bytes used when the value at the stop depth
    // completed inside the chunk (the rest is left alone; a number's ending
    // character is not counted); -1 when the text is invalid (and on every
    // later call); 0 when called again after completion.
    int feed(char const* text, unsigned int length);

    // The completed top value (the first child of the root); null until then.
    JSNode* result() const;

    State getState() const { return state_; }

    // Where the last failing chunk went wrong: the offset in that chunk of
    // the character that made the text invalid.
    unsigned int errorOffset() const { return errorOffset_; }

    // The number of stack entries at which a completed value ends the parse;
    // 1 after construction. 2 stops after each element of an outer array.
    unsigned int stopDepth;

private:
    struct Level {
        JSNode* node;
        JSNode** link; // where the node's next child goes
    };

    char const* afterOpenBrace(char const* p, char const* end);
    char const* inKey(char const* p, char const* end);
    char const* value(char const* p, char const* end);
    char const* afterOpenBracket(char const* p, char const* end);
    char const* afterValue(char const* p, char const* end);
    char const* inString(char const* p, char const* end, char quote);
    char const* inNumber(char const* p, char const* end);

    JSNode* makeNode(unsigned int type);
    void push(JSNode* node);
    void pop() { --depth_; }
    void completeValue() { state_ = depth_ > stopDepth ? AFTER_VALUE : DONE; }
    Level& top() { return stack_[depth_ - 1]; }

    State state_;
    JSArena arena_;
    char* pendingKey_;
    bool escapePending_;
    Level* stack_;
    unsigned int depth_;
    unsigned int capacity_;
    JSNode* root_;
    unsigned int errorOffset_;
};
