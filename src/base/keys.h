// Message keys: the 32-bit key layout of kx::message fields, the typed key
// classes that fix a field's value type, the well-known system and standard
// keys, the command and error codes, and the text names of keys and codes.
#pragma once

namespace kx {

// Type tags live in bits 27-31 of a key.
enum : unsigned int {
    TAG_MASK = 0xF8000000u,
    TAG_BOOL = 0x00000000u,
    TAG_U32 = 0x08000000u,
    TAG_U64 = 0x10000000u,
    TAG_ADDR6 = 0x18000000u,
    TAG_STRING = 0x20000000u,
    TAG_MESSAGE = 0x28000000u,
    TAG_RAW = 0x30000000u,
    TAG_ARRAY = 0x80000000u,
    TAG_BOOL_ARRAY = 0x80000000u,
    TAG_U32_ARRAY = 0x88000000u,
    TAG_U64_ARRAY = 0x90000000u,
    TAG_ADDR6_ARRAY = 0x98000000u,
    TAG_STRING_ARRAY = 0xA0000000u,
    TAG_MESSAGE_ARRAY = 0xA8000000u,
    TAG_RAW_ARRAY = 0xB0000000u,

    KEY_KEEP_RAW = 0x02000000u,   // copied verbatim by unflatten mode 1
    KEY_SHORT_FORM = 0x01000000u, // wire-only; never part of a stored key
    KEY_UNTAGGED = 0x07FFFFFFu,   // the bits a typed key keeps from its number

    NS_SYS = 0xFF0000u,
    NS_STD = 0xFE0000u,
    NS_LOCAL = 0xFD0000u,
    NS_GLOBAL = 0x000000u,
};

inline unsigned int keyTag(unsigned int key) {
    return key & TAG_MASK;
}
inline bool isArrayKey(unsigned int key) {
    return (key & TAG_ARRAY) != 0;
}
// True for the fourteen tags a field may carry.
bool isValidTag(unsigned int key);

// A key re-tagged for one value type: (n AND 0x07FFFFFF) OR Tag. Variant only
// separates classes that share a tag (u32 and its network-order twin).
template <unsigned int Tag, int Variant = 0> class key_id {
public:
    constexpr key_id(unsigned int n) : key_((n & KEY_UNTAGGED) | Tag) {}
    constexpr operator unsigned int() const { return key_; }
    constexpr unsigned int key() const { return key_; }

private:
    unsigned int key_;
};

typedef key_id<TAG_BOOL> bool_id;
typedef key_id<TAG_U32> u32_id;
typedef key_id<TAG_U32, 1> be32_id;
typedef key_id<TAG_U64> u64_id;
typedef key_id<TAG_ADDR6> addr6_id;
typedef key_id<TAG_STRING> string_id;
typedef key_id<TAG_MESSAGE> message_id;
typedef key_id<TAG_RAW> raw_id;
typedef key_id<TAG_BOOL_ARRAY> bool_array_id;
typedef key_id<TAG_U32_ARRAY> u32_array_id;
typedef key_id<TAG_U32_ARRAY, 1> be32_array_id;
typedef key_id<TAG_U64_ARRAY> u64_array_id;
typedef key_id<TAG_ADDR6_ARRAY> addr6_array_id;
typedef key_id<TAG_STRING_ARRAY> string_array_id;
typedef key_id<TAG_MESSAGE_ARRAY> message_array_id;
typedef key_id<TAG_RAW_ARRAY> raw_array_id;

// System keys: routing and correlation between endpoints.
constexpr u32_array_id SYS_TO(0x88ff0001u);
constexpr u32_array_id SYS_FROM(0x88ff0002u);
constexpr u32_id SYS_TYPE(0x08ff0003u);
constexpr u32_id SYS_STATUS(0x08ff0004u);
constexpr bool_id SYS_REPLYEXP(0x00ff0005u);
constexpr u32_id SYS_REQID(0x08ff0006u);
constexpr u32_id SYS_CMD(0x08ff0007u);
constexpr u32_id SYS_ERRNO(0x08ff0008u);
constexpr string_id SYS_ERRSTR(0x20ff0009u);
constexpr u32_id SYS_CREDIT(0x08ff0012u);
constexpr u32_array_id SYS_UNSET(0x88ff0014u);
constexpr bool_id SYS_SUBFLAG(0x00ff0017u);

// Standard keys: fields of device objects.
constexpr u32_id STD_ID(0x08fe0001u);
constexpr message_array_id STD_OBJS(0xa8fe0002u);
constexpr u32_id STD_GETALLID(0x08fe0003u);
constexpr u32_id STD_NEXTID(0x08fe0005u);
constexpr string_id STD_DESCR(0x20fe0009u);
constexpr bool_id STD_FINISHED(0x00fe000bu);
constexpr u32_id STD_REFRESHFILTER(0x08fe000cu);
constexpr u32_id STD_DEAD(0x08fe0013u);
constexpr message_id STD_GETALLCTX(0x28fe0015u);
constexpr message_array_id STD_FILTERS(0xa8fe0016u);
constexpr u32_id STD_MAXOBJS(0x08fe0018u);
constexpr u32_id STD_TOTAL(0x08fe0019u);
// Standard ids whose value type is chosen where they are used: wrap them in
// the typed key class of that use, e.g. u32_id(STD_GETALLNO).
constexpr unsigned int STD_GETALLNO = 0xfe0004u;
constexpr unsigned int STD_UNDOID = 0xfe0006u;
constexpr unsigned int STD_DYNAMIC = 0xfe0007u;
constexpr unsigned int STD_INACTIVE = 0xfe0008u;
constexpr unsigned int STD_DISABLED = 0xfe000au;

// Values of SYS_TYPE and SYS_STATUS.
constexpr unsigned int TYPE_REQUEST = 1;
constexpr unsigned int TYPE_REPLY = 2;
constexpr unsigned int STATUS_OK = 1;
constexpr unsigned int STATUS_ERROR = 2;

// Command codes (values of SYS_CMD).
constexpr unsigned int CMD_NOOP = 0xfe0000u;
constexpr unsigned int CMD_GETPOLICIES = 0xfe0001u;
constexpr unsigned int CMD_GETOBJ = 0xfe0002u;
constexpr unsigned int CMD_SETOBJ = 0xfe0003u;
constexpr unsigned int CMD_GETALL = 0xfe0004u;
constexpr unsigned int CMD_ADDOBJ = 0xfe0005u;
constexpr unsigned int CMD_REMOVEOBJ = 0xfe0006u;
constexpr unsigned int CMD_MOVEOBJ = 0xfe0007u;
constexpr unsigned int CMD_NOTIFY = 0xfe000bu;
constexpr unsigned int CMD_GET = 0xfe000du;
constexpr unsigned int CMD_SET = 0xfe000eu;
constexpr unsigned int CMD_START = 0xfe000fu;
constexpr unsigned int CMD_POLL = 0xfe0010u;
constexpr unsigned int CMD_CANCEL = 0xfe0011u;
constexpr unsigned int CMD_SUBSCRIBE = 0xfe0012u;
constexpr unsigned int CMD_UNSUBSCRIBE = 0xfe0013u;
constexpr unsigned int CMD_DISCONNECT = 0xfe0014u;
constexpr unsigned int CMD_RESET = 0xfe0016u;
constexpr unsigned int CMD_CREDIT = 0xfe0017u;

// Error codes (values of SYS_ERRNO). The Windows headers define ERROR_BUSY and
// ERROR_TIMEOUT as macros; the declarations below survive either include
// order, but a file that includes a Windows header must spell those two as
// ERRNO_BUSY and ERRNO_TIMEOUT.
#pragma push_macro("ERROR_BUSY")
#pragma push_macro("ERROR_TIMEOUT")
#undef ERROR_BUSY
#undef ERROR_TIMEOUT
constexpr unsigned int ERROR_OK = 0;
constexpr unsigned int ERROR_UNKNOWN = 0xfe0001u;
constexpr unsigned int ERROR_BRKPATH = 0xfe0002u;
constexpr unsigned int ERROR_NOTIMP = 0xfe0003u;
constexpr unsigned int ERROR_UNKNOWNID = 0xfe0004u;
constexpr unsigned int ERROR_MISSING = 0xfe0005u;
constexpr unsigned int ERROR_FAILED = 0xfe0006u;
constexpr unsigned int ERROR_EXISTS = 0xfe0007u;
constexpr unsigned int ERROR_NOTALLOWED = 0xfe0009u;
constexpr unsigned int ERROR_TOOBIG = 0xfe000au;
constexpr unsigned int ERROR_UNKNOWNNEXTID = 0xfe000bu;
constexpr unsigned int ERROR_BUSY = 0xfe000cu;
constexpr unsigned int ERROR_TIMEOUT = 0xfe000du;
constexpr unsigned int ERROR_TOOMANY = 0xfe000eu;
#pragma pop_macro("ERROR_TIMEOUT")
#pragma pop_macro("ERROR_BUSY")
constexpr unsigned int ERRNO_BUSY = 0xfe000cu;
constexpr unsigned int ERRNO_TIMEOUT = 0xfe000du;

// The text of a key: its table name, or "<namespace>(<id>)". The generic form
// lives in one static buffer, valid until the next call that builds one.
char const* keyName(unsigned int key);

// Table names of command and error codes; null for a code without one.
char const* commandName(unsigned int code);
char const* errorName(unsigned int code);

} // namespace kx
