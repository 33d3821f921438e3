// One parsed value of descriptor text, its accessors, and device paths read
// from array nodes. Nodes live in the arena of the parser that read them; a
// reader copies what it keeps.
#pragma once

// PATH_END, the end mark of a device path, is the message endpoints' own.
#include "link/handler.h"

// The 64-bit value of a node. Arena blocks are only 4-byte aligned on the
// 32-bit program, so the value is declared with that alignment.
typedef unsigned long long JSNumber __attribute__((aligned(4)));

struct JSNode {
    enum Type : unsigned int { NUMBER = 0, STRING = 1, OBJECT = 2, ARRAY = 3, ROOT = 4 };

    // The member's key (NUL-terminated, NUL-padded to a multiple of 4 bytes),
    // null for array elements and the root.
    char* key;
    // The next sibling in the same object or array, null at the end.
    JSNode* next;
    unsigned int type;
    union {
        JSNumber number; // NUMBER
        char* text;      // STRING, NUL-padded like the key
        JSNode* child;   // OBJECT, ARRAY, ROOT: the first child or null
    } value;

    // A number node's value truncated to 32 bits; the default for any other.
    unsigned int getU32(unsigned int def) const;
    // A number node's value; the default for any other node.
    unsigned long long getU64(unsigned long long def) const;
    // A heap copy of a string node's text (release it with free()); null
    // for any other node.
    char* dupString() const;
    // True for a string node whose text equals the given text.
    bool equals(char const* text) const;
    // The number of children of an object or array node; 0 for any other.
    unsigned int childCount() const;
    // The first child of an object or array node; null for any other type,
    // the root included.
    JSNode* firstChild() const;
    // The first child of an object node whose key equals the text; null when
    // there is none or the node is not an object.
    JSNode* child(char const* key) const;
    // The child keyed "type" when it is a string node, else null.
    JSNode* getType() const;

    // The same operations under the names some readers use for them.
    JSNode* find(char const* k) const { return child(k); }
    JSNode* typeNode() const { return getType(); }
    bool is(char const* text) const { return equals(text); }
    unsigned int* getPath() const;
};

// The first four bytes of a text as one big-endian word, bytes after the
// terminating NUL counted as 0. Keys and texts in the arena are padded to a
// multiple of four bytes, so their word can be compared before the full text.
unsigned int leadWord(char const* text);

// A device path read from a node: each child's 32-bit value (0 for a child that
// is not a number) in order, then the end mark 0xFFFFFFFF. A new heap array:
// release it with free().
unsigned int* pathFromNode(JSNode const* node);

// A heap copy of a device path, end mark included (release it with free());
// null for a null path.
unsigned int* copyPath(unsigned int const* path);

// A heap copy of the text (release it with free()); null for a null text.
char* copyText(char const* text);
