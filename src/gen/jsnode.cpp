// Accessors of parsed descriptor nodes and device paths made from them.
#include "gen/jsnode.h"

#include "base/heap.h"

#include <stdlib.h>
#include <string.h>

namespace {

void* allocOrStop(size_t bytes, char const* what) {
    // malloc(0) may return null without failing; asking for at least one byte lets null mean only
    // an exhausted heap.
    void* block = malloc(bytes ? bytes : 1);
    if (!block)
        fatalStop(what);
    return block;
}

bool hasChildren(JSNode const* node) {
    return node->type == JSNode::OBJECT || node->type == JSNode::ARRAY;
}

} // namespace

// The unpadded text "ab" gives 'a' << 24 | 'b' << 16, the same word as the padded key "ab" with
// its NULs.
unsigned int leadWord(char const* text) {
    unsigned int word = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        // Once the NUL is seen no further byte is read, so a caller's short, unpadded name is
        // never read past its end.
        unsigned char c = ended ? 0 : static_cast<unsigned char>(text[i]);
        ended = ended || c == 0;
        word = (word << 8) | c;
    }
    return word;
}

unsigned int JSNode::getU32(unsigned int def) const {
    // Truncation keeps the low 32 bits: the number 0x100000005 gives 5.
    return type == NUMBER ? static_cast<unsigned int>(value.number) : def;
}

unsigned long long JSNode::getU64(unsigned long long def) const {
    return type == NUMBER ? static_cast<unsigned long long>(value.number) : def;
}

char* JSNode::dupString() const {
    if (type != STRING)
        return nullptr;
    size_t length = strlen(value.text);
    char* copy = static_cast<char*>(allocOrStop(length + 1, "JSNode::dupString out of memory"));
    memcpy(copy, value.text, length + 1);
    return copy;
}

bool JSNode::equals(char const* text) const {
    return type == STRING && strcmp(value.text, text) == 0;
}

unsigned int JSNode::childCount() const {
    unsigned int count = 0;
    for (JSNode* c = firstChild(); c; c = c->next)
        ++count;
    return count;
}

JSNode* JSNode::firstChild() const {
    // The root has children but is not listed in hasChildren, so firstChild and childCount treat
    // it as childless.
    return hasChildren(this) ? value.child : nullptr;
}

JSNode* JSNode::child(char const* name) const {
    if (type != OBJECT)
        return nullptr;
    unsigned int word = leadWord(name);
    // Lead words reject most keys with one integer compare, and strcmp confirms a match. With
    // duplicate keys, the first in source order wins.
    for (JSNode* c = value.child; c; c = c->next) {
        // Member keys are padded to at least four bytes.
        if (leadWord(c->key) == word && strcmp(c->key, name) == 0)
            return c;
    }
    return nullptr;
}

JSNode* JSNode::getType() const {
    JSNode* t = child("type");
    return t && t->type == STRING ? t : nullptr;
}

unsigned int* JSNode::getPath() const {
    return pathFromNode(this);
}

unsigned int* pathFromNode(JSNode const* node) {
    // A node that is neither object nor array yields a path of just the end mark. A child that is
    // not a number yields 0.
    unsigned int count = node->childCount();
    unsigned int* path = static_cast<unsigned int*>(allocOrStop(
        (static_cast<size_t>(count) + 1) * sizeof(unsigned int), "pathFromNode out of memory"));
    unsigned int i = 0;
    for (JSNode* c = node->firstChild(); c; c = c->next)
        path[i++] = c->getU32(0);
    path[i] = PATH_END;
    return path;
}

unsigned int* copyPath(unsigned int const* path) {
    if (!path)
        return nullptr;
    size_t count = 0;
    // The path must carry its end mark; the count stops at the first one.
    while (path[count] != PATH_END)
        ++count;
    size_t bytes = (count + 1) * sizeof(unsigned int);
    unsigned int* copy = static_cast<unsigned int*>(allocOrStop(bytes, "copyPath out of memory"));
    memcpy(copy, path, bytes);
    return copy;
}

// Four 32-bit words and the 64-bit value packed at 4-byte alignment.
static_assert(sizeof(void*) != 4 || sizeof(JSNode) == 20, "JSNode layout of the 32-bit program");

char* copyText(char const* text) {
    return text ? strdup(text) : nullptr;
}
