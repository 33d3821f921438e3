// The text dump of kx::message: one line per field with key names, value
// names for the routing and status fields, and nested messages dumped in full
// one indent level deeper. The values of keys the caller calls secret are
// masked wherever they appear; the caller learns the keys of the messages a
// value is nested in, as a key may carry a secret only inside one of them.
#include "base/message_body.h"
#include "base/stream.h"

#include <stdio.h>

namespace kx {

namespace {

// Nested messages deeper than this are not expanded: a hostile byte form can
// nest thousands of levels inside one frame.
int const MAX_NESTING = 32;

// Printed in place of a secret string, and once per item of a secret string array, so the item
// count still shows but none of the text.
char const* const SECRET_MASK = "********";

// u32Text masks a key to its low 24 bits before comparing it with these, so they match whatever
// the key's top byte holds.
unsigned int const KEY_CMD = 0xff0007;
unsigned int const KEY_TYPE = 0xff0003;
unsigned int const KEY_STATUS = 0xff0004;
unsigned int const KEY_ERRNO = 0xff0008;

// Command names are tried first, then error names; null when neither knows the value, and the
// caller then falls back to the generic text.
char const* commandOrErrorName(unsigned int value) {
    char const* name = commandName(value);
    return name ? name : errorName(value);
}

// "%d 0x%x a.b.c.d" (the dotted form lowest byte first), in a static buffer.
char const* genericU32Text(unsigned int value) {
    static char text[80];
    snprintf(text, sizeof text, "%d 0x%x %u.%u.%u.%u", (int)value, value, value & 0xFF,
             (value >> 8) & 0xFF, (value >> 16) & 0xFF, value >> 24);
    return text;
}

char const* u32Text(unsigned int key, unsigned int value) {
    char const* name = nullptr;
    // Only four keys get names. For the type and status keys, their two special values are checked
    // before command and error names; every unnamed value gets the generic text.
    switch (key & 0xFFFFFF) {
    case KEY_CMD:
        name = commandOrErrorName(value);
        break;
    case KEY_TYPE:
        name = value == TYPE_REQUEST ? "TYPE_REQUEST"
               : value == TYPE_REPLY ? "TYPE_REPLY"
                                     : commandOrErrorName(value);
        break;
    case KEY_STATUS:
        name = value == STATUS_OK      ? "STATUS_OK"
               : value == STATUS_ERROR ? "STATUS_ERROR"
                                       : commandOrErrorName(value);
        break;
    case KEY_ERRNO:
        name = errorName(value);
        break;
    default:
        break;
    }
    return name ? name : genericU32Text(value);
}

// One dumper prints one message level: bools, then the u32 table in slot order, then the value and
// array lists in list order. A nested message gets a new dumper one indent and one depth deeper,
// sharing the stream, prefix, test and outer-key buffer.
class Dumper {
public:
    // outer: room for MAX_NESTING keys, shared by the nested dumpers; its
    // first depth entries lead to the message dumped here.
    Dumper(ostream& out, char const* prefix, int indent, int depth, message::SecretKeyTest isSecret,
           unsigned int* outer)
        : out_(out), prefix_(prefix ? prefix : ""), indent_(indent), depth_(depth),
          isSecret_(isSecret), outer_(outer) {}

    void run(message::Body const& b) {
        lead() << "--- kx::message --------" << endl;
        b.forEachBool([this](unsigned int key, bool v) {
            field("bool", key) << (v ? "true" : "false") << endl;
        });
        b.u32Table.forEach([this](unsigned int key, unsigned int v) {
            field("u32", key);
            // The u32 text is already formatted, so this resets the base for numbers printed later
            // through out_, such as u64 values and array items, once any u32 field has been
            // dumped.
            out_.setf(ios::dec, ios::basefield);
            out_ << u32Text(key, v) << endl;
        });
        for (Node const* n = b.values; n; n = n->next)
            value(n);
        for (Node const* n = b.arrays; n; n = n->next)
            array(n);
        lead() << "------------------------" << endl;
    }

private:
    // The prefix, then four spaces per indent level; the stream is returned so callers can chain
    // the rest of the line.
    ostream& lead() {
        out_ << prefix_;
        for (int i = 0; i < indent_; ++i)
            out_ << "    ";
        return out_;
    }

    ostream& field(char const* type, unsigned int key) {
        return lead() << ' ' << type << " [" << keyName(key) << "]=";
    }

    void addr6Text(addr6 const& a) {
        // Group i > 0 starts at 3i-1 and overwrites the previous NUL. The last group, i = 15,
        // starts at 44 and ends with its NUL at 47, so 48 bytes fit exactly.
        char text[48]; // 16 two-digit groups, 15 colons, NUL
        for (int i = 0; i < 16; ++i)
            snprintf(text + (i ? 3 * i - 1 : 0), 4, i ? ":%02x" : "%02x", a.bytes[i]);
        out_ << text;
    }

    void nested(unsigned int key, bytes const& form) {
        // Past the limit only a marker line is printed, at the deeper indent, and the bytes are
        // not turned into a message. This keeps outer_ writes below index MAX_NESTING.
        if (depth_ + 1 > MAX_NESTING) {
            Dumper(out_, prefix_, indent_ + 1, depth_ + 1, isSecret_, outer_).lead()
                << "--- kx::message (nested too deep) ---" << endl;
            return;
        }
        // The inner level's secret test then sees the keys of all messages enclosing it, outermost
        // first.
        outer_[depth_] = key;
        // The temporary message lives until the inner dump returns, and bodyOf reads its body
        // directly.
        message m(form);
        Dumper inner(out_, prefix_, indent_ + 1, depth_ + 1, isSecret_, outer_);
        inner.run(bodyOf(m));
    }

    void value(Node const* n) {
        switch (keyTag(n->key)) {
        case TAG_ADDR6:
            field("addr6", n->key);
            addr6Text(nodeValue<addr6>(n));
            out_ << endl;
            break;
        case TAG_RAW:
            // Raw bytes are never printed; only their count, after '#'.
            field("raw", n->key) << '#' << nodeValue<bytes>(n).size() << endl;
            break;
        case TAG_U64:
            field("u64", n->key) << nodeValue<unsigned long long>(n) << endl;
            break;
        case TAG_STRING:
            field("string", n->key);
            if (secret(n->key))
                out_ << SECRET_MASK << endl;
            else
                out_ << nodeValue<string>(n) << endl;
            break;
        case TAG_MESSAGE:
            lead() << " message [" << keyName(n->key) << "]..." << endl;
            nested(n->key, nodeValue<bytes>(n));
            break;
        default:
            break;
        }
    }

    template <class T> void items(vector<T> const& v) {
        for (unsigned int i = 0; i < v.size(); ++i)
            item(v[i]);
        out_ << endl;
    }
    void item(bool v) { out_ << (v ? "true" : "false") << ", "; }
    void item(unsigned int v) { out_ << v << ", "; }
    void item(unsigned long long v) { out_ << v << ", "; }
    void item(addr6 const& v) {
        addr6Text(v);
        out_ << ", ";
    }
    void item(string const& v) { out_ << v << ", "; }
    void maskedItems(unsigned int count) {
        for (unsigned int i = 0; i < count; ++i)
            out_ << SECRET_MASK << ", ";
        out_ << endl;
    }
    void item(bytes const& v) { out_ << '#' << v.size() << ", "; }

    void array(Node const* n) {
        switch (keyTag(n->key)) {
        case TAG_BOOL_ARRAY:
            field("bool[]", n->key);
            items(nodeValue<vector<bool>>(n));
            break;
        case TAG_U32_ARRAY:
            field("u32[]", n->key);
            items(nodeValue<vector<unsigned int>>(n));
            break;
        case TAG_U64_ARRAY:
            field("u64[]", n->key);
            items(nodeValue<vector<unsigned long long>>(n));
            break;
        case TAG_ADDR6_ARRAY:
            field("addr6[]", n->key);
            items(nodeValue<vector<addr6>>(n));
            break;
        case TAG_STRING_ARRAY:
            field("string[]", n->key);
            if (secret(n->key))
                maskedItems(nodeValue<vector<string>>(n).size());
            else
                items(nodeValue<vector<string>>(n));
            break;
        case TAG_RAW_ARRAY:
            field("raw[]", n->key);
            items(nodeValue<vector<bytes>>(n));
            break;
        case TAG_MESSAGE_ARRAY: {
            // Each element is dumped as its own nested message under the same key and depth, so
            // outer_[depth_] is rewritten with that key each time.
            lead() << " message[] [" << keyName(n->key) << "].." << endl;
            vector<bytes> const& forms = nodeValue<vector<bytes>>(n);
            for (unsigned int i = 0; i < forms.size(); ++i)
                nested(n->key, forms[i]);
            break;
        }
        default:
            break;
        }
    }

    static message::Body const& bodyOf(message const& m);

    // Without a test, nothing is masked. The depth tells the test how many entries of outer_
    // belong to this level.
    bool secret(unsigned int key) const {
        return isSecret_ && isSecret_(key, outer_, static_cast<unsigned int>(depth_));
    }

    ostream& out_;
    char const* prefix_;
    int indent_;
    int depth_;
    message::SecretKeyTest isSecret_;
    unsigned int* outer_;
};

} // namespace

// The dumper reads bodies through the message's one private pointer.
struct message::BodyAccess {
    // It reads the body without copying or detaching it, so the dump leaves the message's sharing
    // untouched.
    static Body const& of(message const& m) { return *m.body_; }
};

message::Body const& Dumper::bodyOf(message const& m) {
    return message::BodyAccess::of(m);
}

void message::dump(ostream& out, char const* prefix, int indent) const {
    // Dumps with no secret test, so every string prints in full.
    dump(out, prefix, indent, nullptr);
}

void message::dump(ostream& out, char const* prefix, int indent, SecretKeyTest isSecret) const {
    // Left uninitialised: each level writes its entry before any deeper level can read it, and
    // nesting stops before depth reaches MAX_NESTING.
    unsigned int outer[MAX_NESTING];
    Dumper(out, prefix, indent, 0, isSecret, outer).run(*body_);
}

} // namespace kx
