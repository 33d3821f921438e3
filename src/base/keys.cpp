// Name tables of the system and standard keys and of the command and error
// codes, and the text form of any key.
#include "base/keys.h"

#include <stdio.h>

namespace kx {

namespace {

// Indexed by id 0x00-0x13; null where the id has no table name.
char const* const SYS_NAMES[0x14] = {
    nullptr,   "SYS_TO",       "SYS_FROM",   "SYS_TYPE", "SYS_STATUS", "SYS_REPLYEXP", "SYS_REQID",
    "SYS_CMD", "SYS_ERRNO",    "SYS_ERRSTR", "SYS_USER", "SYS_POLICY", nullptr,        "SYS_CTRL",
    nullptr,   "SYS_CTRL_ARG", nullptr,      nullptr,    nullptr,      "SYS_RADDR6",
};

// Indexed by id like SYS_NAMES. A null entry makes keyName fall back to the generic form.
char const* const STD_NAMES[0x14] = {
    nullptr,        "STD_ID",       "STD_OBJS",    "STD_GETALLID", "STD_GETALLNO",
    "STD_NEXTID",   "STD_UNDOID",   "STD_DYNAMIC", "STD_INACTIVE", "STD_DESCR",
    "STD_DISABLED", "STD_FINISHED", nullptr,       nullptr,        nullptr,
    nullptr,        nullptr,        nullptr,       nullptr,        "STD_DEAD",
};

// Commands 0xfe0000-0xfe0016.
char const* const COMMAND_NAMES[0x17] = {
    "CMD_NOOP",      "CMD_GETPOLICIES", "CMD_GETOBJ", "CMD_SETOBJ", "CMD_GETALL", "CMD_ADDOBJ",
    "CMD_REMOVEOBJ", "CMD_MOVEOBJ",     nullptr,      nullptr,      nullptr,      "CMD_NOTIFY",
    nullptr,         "CMD_GET",         "CMD_SET",    "CMD_START",  "CMD_POLL",   "CMD_CANCEL",
    nullptr,         nullptr,           nullptr,      nullptr,      "CMD_RESET",
};

// Errors 0xfe0000-0xfe000d; entry 0 stands for code 0.
char const* const ERROR_NAMES[0x0e] = {
    "ERROR_OK",      "ERROR_UNKNOWN",       "ERROR_BRKPATH", "ERROR_NOTIMP",  "ERROR_UNKNOWNID",
    "ERROR_MISSING", "ERROR_FAILED",        "ERROR_EXISTS",  nullptr,         "ERROR_NOTALLOWED",
    "ERROR_TOOBIG",  "ERROR_UNKNOWNNEXTID", "ERROR_BUSY",    "ERROR_TIMEOUT",
};

// Chooses by bits 16-23 of the key; any namespace byte outside the four known ones gives "ns".
char const* namespaceWord(unsigned int k) {
    switch (k & 0xFF0000u) {
    case NS_STD:
        return "std";
    case NS_SYS:
        return "sys";
    case NS_GLOBAL:
        return "global";
    case NS_LOCAL:
        return "local";
    default:
        return "ns";
    }
}

} // namespace

// Clears the array bit and then accepts the seven scalar tags up to TAG_RAW. With or without the
// array bit, that makes fourteen tags.
bool isValidTag(unsigned int key) {
    unsigned int tag = keyTag(key) & ~TAG_ARRAY;
    return tag <= TAG_RAW;
}

// Drops the top byte, which holds the tag, KEY_KEEP_RAW and KEY_SHORT_FORM. Only sys and std ids
// up to 0x13 are looked up in the tables. For example, 0x08ff0004 gives "SYS_STATUS", while
// 0x08fd0004 gives "local(4)".
char const* keyName(unsigned int key) {
    unsigned int k = key & 0x00FFFFFFu;
    unsigned int id = k & 0xFFFFu;
    if (id <= 0x13) {
        char const* name = nullptr;
        if ((k & 0xFF0000u) == NS_SYS)
            name = SYS_NAMES[id];
        else if ((k & 0xFF0000u) == NS_STD)
            name = STD_NAMES[id];
        if (name)
            return name;
    }
    // Every call that builds the generic form writes into this one buffer.
    static char text[80];
    snprintf(text, sizeof text, "%s(%d)", namespaceWord(k), (int)id);
    return text;
}

// The table is indexed by the offset from CMD_NOOP, so gaps in the table give null. CMD_CREDIT
// (0xfe0017) lies past CMD_RESET and also gives null.
char const* commandName(unsigned int code) {
    if (code >= CMD_NOOP && code <= CMD_RESET)
        return COMMAND_NAMES[code - CMD_NOOP];
    return nullptr;
}

// ERROR_OK maps to entry 0, and codes 0xfe0001-0xfe000d map by their offset from NS_STD. 0xfe0000
// itself, ERROR_TOOMANY and the 0xfe0008 gap all give null.
char const* errorName(unsigned int code) {
    if (code == ERROR_OK)
        return ERROR_NAMES[0];
    if (code > NS_STD && code <= NS_STD + 0x0d)
        return ERROR_NAMES[code - NS_STD];
    return nullptr;
}

} // namespace kx
