// State machine of the descriptor text parser. Each state handler consumes
// what it can of the chunk and returns where it stopped; a chunk may end
// anywhere, the state carries over to the next one.
#include "gen/jsparser.h"

#include "base/heap.h"

#include <stdlib.h>

namespace {

enum CharClass : unsigned char {
    SPACE = 1,
    DIGIT = 2,
    LETTER = 4,
    HEX = 8,
};

// Built once during static initialization. Classes go by byte value, so bytes 128 to 255 have no
// class and end any key or number.
struct CharTable {
    unsigned char bits[256];
    CharTable() {
        for (int c = 0; c < 256; ++c) {
            unsigned char b = 0;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
                b |= SPACE;
            if (c >= '0' && c <= '9')
                b |= DIGIT | HEX;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                b |= LETTER;
            if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                b |= HEX;
            bits[c] = b;
        }
    }
};

const CharTable g_chars;

inline bool is(char c, unsigned char cls) {
    return (g_chars.bits[static_cast<unsigned char>(c)] & cls) != 0;
}

inline char const* skipSpace(char const* p, char const* end) {
    while (p < end && is(*p, SPACE))
        ++p;
    return p;
}

inline unsigned int digitValue(char c) {
    if (c <= '9')
        return static_cast<unsigned int>(c - '0');
    // Only digits and hex letters reach here. OR-ing 0x20 lowercases a letter, so 'B' gives 11.
    return static_cast<unsigned int>((c | 0x20) - 'a' + 10);
}

// Converts a collected number token the way the C library's base-0 unsigned
// 64-bit conversion does: "0x" prefix hexadecimal, a leading 0 octal, else
// decimal; values past 64 bits saturate to all ones. False when the
// conversion would stop short of the token's end (8 or 9 in an octal number,
// "0x" without digits).
bool convertNumber(char const* token, unsigned int length, unsigned long long* out) {
    unsigned int base = 10;
    unsigned int i = 0;
    // "0x1F" is base 16 and gives 31. "017" is octal and gives 15. A lone "0" stays decimal, and
    // "09" fails on the 9 in base 8.
    if (length >= 2 && token[0] == '0' && token[1] == 'x') {
        base = 16;
        i = 2;
        if (length == 2)
            return false;
    } else if (length >= 2 && token[0] == '0') {
        base = 8;
        i = 1;
    }
    const unsigned long long limit = ~0ull / base;
    unsigned long long value = 0;
    bool overflow = false;
    for (; i < length; ++i) {
        unsigned int d = digitValue(token[i]);
        if (d >= base)
            return false;
        // value * base + d passes 2^64 - 1 exactly when value exceeds the limit, or equals it with
        // d above the remainder. The loop goes on, so a bad digit later still fails the token.
        if (value > limit || (value == limit && d > ~0ull % base))
            overflow = true;
        value = value * base + d;
    }
    *out = overflow ? ~0ull : value;
    return true;
}

} // namespace

JSParser::JSParser()
    : stopDepth(1), state_(VALUE), pendingKey_(nullptr), escapePending_(false), stack_(nullptr),
      depth_(0), capacity_(0), root_(nullptr), errorOffset_(0) {
    // The root is made while depth_ is 0, so it links to no parent; pushing it makes it the level
    // that receives the top-level value.
    root_ = makeNode(JSNode::ROOT);
    push(root_);
}

JSParser::~JSParser() {
    free(stack_);
}

JSNode* JSParser::result() const {
    // The top-level value hangs as the root's first child and is handed out only once the state is
    // DONE.
    return state_ == DONE ? root_->value.child : nullptr;
}

JSNode* JSParser::makeNode(unsigned int type) {
    JSNode* node = static_cast<JSNode*>(arena_.alloc(sizeof(JSNode)));
    // The key waiting from inKey goes to this node and is then cleared, so an array element that
    // follows gets none.
    node->key = pendingKey_;
    node->next = nullptr;
    node->type = type;
    // Zeroing the 8-byte number clears the whole union, so an empty object or array keeps a null
    // child.
    node->value.number = 0;
    if (depth_ > 0) {
        Level& level = top();
        *level.link = node;
        level.link = &node->next;
    }
    pendingKey_ = nullptr;
    return node;
}

void JSParser::push(JSNode* node) {
    if (depth_ == capacity_) {
        // Capacity grows through 16, 32, 64 levels and so on; the guard keeps grown *
        // sizeof(Level) within 31 bits.
        unsigned int grown = capacity_ ? capacity_ * 2 : 16;
        if (grown < capacity_ || grown > 0x7FFFFFFFu / sizeof(Level))
            fatalAbort("JSParser stack out of memory");
        Level* bigger = static_cast<Level*>(realloc(stack_, grown * sizeof(Level)));
        if (!bigger)
            fatalAbort("JSParser stack out of memory");
        stack_ = bigger;
        capacity_ = grown;
    }
    stack_[depth_].node = node;
    stack_[depth_].link = &node->value.child;
    ++depth_;
}

int JSParser::feed(char const* text, unsigned int length) {
    // Once finished or failed, no further chunk is read: the result is 0 after DONE and -1 after
    // FAILED.
    if (state_ == DONE)
        return 0;
    if (state_ == FAILED)
        return -1;
    // The count returned must fit; no descriptor chunk comes near this.
    if (length > 0x7FFFFFFFu) {
        errorOffset_ = 0;
        state_ = FAILED;
        return -1;
    }
    char const* p = text;
    char const* end = text + length;
    while (p < end) {
        switch (state_) {
        case AFTER_OPEN_BRACE:
            p = afterOpenBrace(p, end);
            break;
        case IN_KEY:
            p = inKey(p, end);
            break;
        case VALUE:
            p = value(p, end);
            break;
        case AFTER_OPEN_BRACKET:
            p = afterOpenBracket(p, end);
            break;
        case AFTER_VALUE:
            p = afterValue(p, end);
            break;
        case IN_SINGLE_QUOTED:
            p = inString(p, end, '\'');
            break;
        case IN_DOUBLE_QUOTED:
            p = inString(p, end, '"');
            break;
        case IN_NUMBER:
            p = inNumber(p, end);
            break;
        case DONE:
            // When the value ends mid-chunk, the count tells the caller where the unparsed rest
            // begins.
            return static_cast<int>(p - text);
        case FAILED:
            errorOffset_ = static_cast<unsigned int>(p - text);
            return -1;
        }
    }
    if (state_ == FAILED) {
        // errorOffset_ is the offending character's offset within this chunk, not within the whole
        // text.
        errorOffset_ = static_cast<unsigned int>(p - text);
        return -1;
    }
    return static_cast<int>(p - text);
}

char const* JSParser::afterOpenBrace(char const* p, char const* end) {
    p = skipSpace(p, end);
    if (p == end)
        return p;
    if (*p == '}') {
        arena_.dropToken(); // the key space reserved at '{'
        pop();
        completeValue();
        return p + 1;
    }
    state_ = IN_KEY;
    return p;
}

char const* JSParser::inKey(char const* p, char const* end) {
    // Spaces are skipped only before a key's first character, so a space inside or after a key, as
    // in "a b:", fails. A key may arrive split across chunks.
    if (arena_.tokenLength() == 0)
        p = skipSpace(p, end);
    char const* run = p;
    while (p < end && is(*p, LETTER | DIGIT))
        ++p;
    if (p > run)
        arena_.append(run, static_cast<unsigned int>(p - run));
    if (p == end)
        return p;
    // A ':' with no key before it fails, as does any character other than a letter, a digit or
    // ':'.
    if (*p == ':' && arena_.tokenLength() > 0) {
        // The key is finished as padded text, the form child() expects, and waits in pendingKey_
        // until its value's node is made.
        pendingKey_ = arena_.finishText();
        state_ = VALUE;
        return p + 1;
    }
    state_ = FAILED;
    return p;
}

char const* JSParser::value(char const* p, char const* end) {
    p = skipSpace(p, end);
    if (p == end)
        return p;
    // A value must start with a bracket, brace, quote or digit, so a sign, a letter, or a ']'
    // after a trailing comma fails here.
    char c = *p;
    if (c == '[') {
        push(makeNode(JSNode::ARRAY));
        state_ = AFTER_OPEN_BRACKET;
    } else if (c == '{') {
        push(makeNode(JSNode::OBJECT));
        // The token is started after makeNode, whose allocation would otherwise abandon it; it
        // gathers the object's first key.
        arena_.startToken();
        state_ = AFTER_OPEN_BRACE;
    } else if (c == '\'' || c == '"') {
        arena_.startToken();
        escapePending_ = false;
        state_ = c == '\'' ? IN_SINGLE_QUOTED : IN_DOUBLE_QUOTED;
    } else if (is(c, DIGIT)) {
        arena_.startToken();
        arena_.append(c);
        state_ = IN_NUMBER;
    } else {
        state_ = FAILED;
        return p;
    }
    return p + 1;
}

char const* JSParser::afterOpenBracket(char const* p, char const* end) {
    p = skipSpace(p, end);
    if (p == end)
        return p;
    if (*p == ']') {
        pop();
        completeValue();
        return p + 1;
    }
    state_ = VALUE;
    return p;
}

char const* JSParser::afterValue(char const* p, char const* end) {
    p = skipSpace(p, end);
    if (p == end)
        return p;
    // Only object and array levels accept a separator or a closer here; an object's ',' starts a
    // fresh key token.
    unsigned int open = top().node->type;
    char c = *p;
    if (open == JSNode::OBJECT && c == '}') {
        pop();
        completeValue();
    } else if (open == JSNode::OBJECT && c == ',') {
        arena_.startToken();
        state_ = IN_KEY;
    } else if (open == JSNode::ARRAY && c == ']') {
        pop();
        completeValue();
    } else if (open == JSNode::ARRAY && c == ',') {
        state_ = VALUE;
    } else {
        state_ = FAILED;
        return p;
    }
    return p + 1;
}

char const* JSParser::inString(char const* p, char const* end, char quote) {
    while (p < end) {
        // The escape flag carries over a chunk boundary. n, r and t become control characters, and
        // any other escaped character is kept as is, so a backslash before a quote yields the
        // quote.
        if (escapePending_) {
            char c = *p++;
            if (c == 'n')
                c = '\n';
            else if (c == 'r')
                c = '\r';
            else if (c == 't')
                c = '\t';
            arena_.append(c);
            escapePending_ = false;
            continue;
        }
        char const* run = p;
        // The other quote character is ordinary text inside the string.
        while (p < end && *p != quote && *p != '\\')
            ++p;
        if (p > run)
            arena_.append(run, static_cast<unsigned int>(p - run));
        if (p == end)
            return p;
        if (*p == '\\') {
            escapePending_ = true;
            ++p;
            continue;
        }
        // The text is finished before makeNode, because the node's allocation would drop an
        // unfinished token.
        char* text = arena_.finishText();
        makeNode(JSNode::STRING)->value.text = text;
        completeValue();
        return p + 1;
    }
    return p;
}

char const* JSParser::inNumber(char const* p, char const* end) {
    // This runs only with p before end, so *p is readable. 'X' is stored as 'x', the only prefix
    // form convertNumber knows.
    if (arena_.tokenLength() == 1 && arena_.token()[0] == '0' && (*p == 'x' || *p == 'X')) {
        arena_.append('x');
        ++p;
    }
    bool hex = arena_.tokenLength() >= 2 && arena_.token()[1] == 'x';
    // Decimal and octal tokens take decimal digits, and convertNumber rejects 8 and 9 in octal;
    // hex tokens also take a to f.
    unsigned char digits = hex ? HEX : DIGIT;
    char const* run = p;
    while (p < end && is(*p, digits))
        ++p;
    if (p > run)
        arena_.append(run, static_cast<unsigned int>(p - run));
    if (p == end)
        return p;
    unsigned long long number = 0;
    bool valid = convertNumber(arena_.token(), arena_.tokenLength(), &number);
    // The number's text is not kept; its bytes go back to the arena.
    arena_.dropToken();
    if (!valid) {
        state_ = FAILED;
        return p;
    }
    makeNode(JSNode::NUMBER)->value.number = number;
    completeValue();
    return p; // the ending character belongs to what follows
}
