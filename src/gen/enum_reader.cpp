// Enumeration holders from descriptor nodes. The node's "type" chooses the
// kind (its first four bytes select a branch, then the whole text must be
// equal); each kind's keys are read in text order, a later duplicate
// replacing an earlier one, and the holder is made with the same cenum
// builder code uses. Holder nodes nest ("values", "c"): a tree deeper than
// DESCRIPTOR_MAX_DEPTH is refused whole.
#include "gen/enum_holder.h"

#include "base/stream.h"
#include "gen/descriptor_error.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/predicate.h"
#include "gen/typedkey.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The last child of the node under each of up to four keys.
struct Keys {
    // Makes one pass over the node's children, testing each keyed child against every name; a
    // later child with the same key overwrites the earlier one, so the last duplicate wins. Names
    // left null match nothing, and unkeyed children such as array elements are never taken.
    explicit Keys(JSNode* node, char const* a, char const* b = nullptr, char const* c = nullptr,
                  char const* d = nullptr, char const* e = nullptr)
        : names{a, b, c, d, e}, nodes{} {
        for (JSNode* child = node->firstChild(); child; child = child->next) {
            for (unsigned int i = 0; i < COUNT; ++i) {
                if (names[i] && child->key && keyIs(child->key, names[i]))
                    nodes[i] = child;
            }
        }
    }
    static unsigned int const COUNT = 5;
    char const* names[COUNT];
    JSNode* nodes[COUNT];
};

// Only a STRING node yields text, so a key holding a number or an object reads as absent (null)
// rather than as the wrong type.
char const* textOf(JSNode* node) {
    return node && node->type == JSNode::STRING ? node->value.text : nullptr;
}

// A missing key reads as 0.
unsigned int numberOf(JSNode* node) {
    return node ? node->getU32(0) : 0;
}

class EnumReader {
public:
    // m_tooDeep is sticky: once any branch passes the depth limit it stays set for the rest of the
    // read, while the other branches are still built.
    EnumReader() : m_tooDeep(false) {}
    CEnum* read(JSNode* node, unsigned int depth);
    bool tooDeep() const { return m_tooDeep; }

private:
    CEnum* readKind(JSNode* node, char const* type, unsigned int depth);
    CEnum* readStatic(JSNode* node);
    CEnum* readDynamic(JSNode* node);
    CEnum* readDefEnum(JSNode* node, unsigned int depth);
    CEnum* readPair(JSNode* node, unsigned int depth);
    CEnum* readOffset(JSNode* node, unsigned int depth);
    CEnum* readQuery(JSNode* node);
    CEnum* readFilter(JSNode* node, unsigned int depth);
    CEnum* readSlot(JSNode* node);
    CEnum* readRemap(JSNode* node, unsigned int depth);
    // Each nesting level adds one to depth. An absent child gives null without being counted or
    // logged.
    CEnum* nested(JSNode* node, unsigned int depth) {
        return node ? read(node, depth + 1) : nullptr;
    }

    bool m_tooDeep;
};

CEnum* EnumReader::read(JSNode* node, unsigned int depth) {
    // enumFromNode starts at depth 1, so a pair at the root reads its halves at depth 2. A node
    // more than DESCRIPTOR_MAX_DEPTH levels down returns null here and marks the whole read as
    // refused.
    if (depth > DESCRIPTOR_MAX_DEPTH) {
        m_tooDeep = true;
        return nullptr;
    }
    JSNode* type = node ? node->getType() : nullptr;
    if (!type) {
        logStream << "node without type" << endl;
        return nullptr;
    }
    return readKind(node, type->value.text, depth);
}

CEnum* EnumReader::readKind(JSNode* node, char const* type, unsigned int depth) {
    // The four-byte lead only chooses the branch, and keyIs then checks the full text. For example
    // "offsetx" enters the "offs" case, fails the "offsetenum" test and falls through to the
    // unknown-enum log. "enumfilter" is reached through its "enum" lead.
    switch (leadWord(type)) {
    case keyWord("stat"):
        if (keyIs(type, "static"))
            return readStatic(node);
        break;
    case keyWord("dyna"):
        if (keyIs(type, "dynamic"))
            return readDynamic(node);
        break;
    case keyWord("defe"):
        if (keyIs(type, "defenum"))
            return readDefEnum(node, depth);
        break;
    case keyWord("pair"):
        if (keyIs(type, "pair"))
            return readPair(node, depth);
        break;
    case keyWord("offs"):
        if (keyIs(type, "offsetenum"))
            return readOffset(node, depth);
        break;
    case keyWord("quer"):
        if (keyIs(type, "queryenum"))
            return readQuery(node);
        break;
    case keyWord("enum"):
        if (keyIs(type, "enumfilter"))
            return readFilter(node, depth);
        break;
    case keyWord("slot"):
        if (keyIs(type, "slotenum"))
            return readSlot(node);
        break;
    case keyWord("rema"):
        if (keyIs(type, "remapenum"))
            return readRemap(node, depth);
        break;
    }
    logStream << "unknown enum " << type << endl;
    return nullptr;
}

// An array of texts (a non-text element ends the list), or an object whose
// members map a decimal key to a name (empty names left out).
CEnum* EnumReader::readStatic(JSNode* node) {
    JSNode* map = Keys(node, "map").nodes[0];
    if (map && map->type == JSNode::ARRAY) {
        vector<char const*> names;
        // The loop stops at the first element that is not text, so ["a","b",3,"c"] gives only a
        // and b.
        for (JSNode* element = map->firstChild(); element && element->type == JSNode::STRING;
             element = element->next)
            names.push_back(element->value.text);
        // The null pointer is the end mark that cenum's list form needs.
        names.push_back(nullptr);
        return cenum(names.begin());
    }
    if (map && map->type == JSNode::OBJECT) {
        vector<MapEntry> entries;
        for (JSNode* member = map->firstChild(); member; member = member->next) {
            char const* name = textOf(member);
            // A member that is not text is asserted on and skipped, so the rest of the map is
            // still read.
            if (!name) {
                DESCRIPTOR_ASSERT();
                continue;
            }
            // An empty name leaves its key out. The key is parsed as decimal, so {"3":"Three"}
            // gives entry 3, and a non-numeric key gives 0.
            if (*name)
                entries.push_back(
                    MapEntry{static_cast<unsigned int>(strtoul(member->key, nullptr, 10)), name});
        }
        // {0, nullptr} marks the end of the entries.
        entries.push_back(MapEntry{0, nullptr});
        return cenum(entries.begin());
    }
    logStream << "bad static map" << endl;
    return nullptr;
}

CEnum* EnumReader::readDynamic(JSNode* node) {
    Keys keys(node, "path", "pred");
    // The path from pathFromNode is freed as soon as cenum returns, so the holder cannot keep this
    // pointer. A missing "path" passes null.
    unsigned int* path = keys.nodes[0] ? pathFromNode(keys.nodes[0]) : nullptr;
    // With "pred", the path is wrapped in a mapfilter together with the predicate. Without it, the
    // path alone (possibly null) makes the holder.
    CEnum* holder =
        keys.nodes[1] ? cenum(mapfilter{path, createPredicate(keys.nodes[1])}) : cenum(path);
    free(path);
    return holder;
}

CEnum* EnumReader::readDefEnum(JSNode* node, unsigned int depth) {
    Keys keys(node, "values", "defid", "defname");
    // A missing "values" gives a defenum with null values, and a missing "defid" gives 0.
    CEnum* values = nested(keys.nodes[0], depth);
    return cenum(defenum{values, numberOf(keys.nodes[1]), textOf(keys.nodes[2])});
}

CEnum* EnumReader::readPair(JSNode* node, unsigned int depth) {
    // Only the first two children of "c" are read, as the pair's halves. Further children are
    // ignored, and a missing second child leaves b null.
    JSNode* list = Keys(node, "c").nodes[0];
    JSNode* first = list ? list->firstChild() : nullptr;
    CEnum* a = nested(first, depth);
    CEnum* b = first ? nested(first->next, depth) : nullptr;
    return cenum(a, b);
}

CEnum* EnumReader::readOffset(JSNode* node, unsigned int depth) {
    Keys keys(node, "slot", "values");
    return cenum(offsetenum{nested(keys.nodes[1], depth), textOf(keys.nodes[0])});
}

// A result key text: "U" and the key in hexadecimal; other texts leave the
// default.
unsigned int resultKey(JSNode* node, unsigned int def) {
    // Only a key text of the U32 array typed form is read. Any other node, or a missing one, keeps
    // the caller's default: 0 for valuesid, NO_FLAGS_KEY for bvaluesid.
    return node && isTypedKey(node, KEY_U32_ARRAY) ? readTypedKey(node) : def;
}

CEnum* EnumReader::readQuery(JSNode* node) {
    Keys keys(node, "path", "cmd", "valuesid", "bvaluesid", "params");
    queryenum spec;
    if (keys.nodes[4]) {
        // A param whose "id" is missing or not a KEY_U32 typed key is dropped. Its name may be
        // null.
        for (JSNode* element = keys.nodes[4]->firstChild(); element; element = element->next) {
            Keys param(element, "id", "name");
            if (param.nodes[0] && isTypedKey(param.nodes[0], KEY_U32))
                spec.params.push_back(
                    queryenum::param{textOf(param.nodes[1]), readTypedKey(param.nodes[0])});
        }
    }
    // The path is freed once cenum(spec) returns, as in readDynamic.
    unsigned int* path = keys.nodes[0] ? pathFromNode(keys.nodes[0]) : nullptr;
    spec.path = path;
    spec.cmd = numberOf(keys.nodes[1]);
    spec.valuesid = resultKey(keys.nodes[2], 0);
    spec.bvaluesid = resultKey(keys.nodes[3], NO_FLAGS_KEY);
    CEnum* holder = cenum(spec);
    free(path);
    return holder;
}

CEnum* EnumReader::readFilter(JSNode* node, unsigned int depth) {
    Keys keys(node, "on", "values", "filters");
    enumfilter spec;
    spec.values = nullptr;
    spec.on = textOf(keys.nodes[0]);
    if (keys.nodes[2]) {
        for (JSNode* element = keys.nodes[2]->firstChild(); element; element = element->next) {
            Keys filter(element, "id", "pred");
            // A filter without a numeric "id" is skipped. Its "pred" is optional and stays null
            // when absent.
            if (!filter.nodes[0] || filter.nodes[0]->type != JSNode::NUMBER)
                continue;
            Predicate* pred = filter.nodes[1] ? createPredicate(filter.nodes[1]) : nullptr;
            spec.filters.push_back(enumfilter::filter{filter.nodes[0]->getU32(0), pred});
        }
    }
    spec.values = nested(keys.nodes[1], depth);
    return cenum(spec);
}

CEnum* EnumReader::readSlot(JSNode* node) {
    Keys keys(node, "values", "names");
    return cenum(slotenum{textOf(keys.nodes[0]), textOf(keys.nodes[1])});
}

CEnum* EnumReader::readRemap(JSNode* node, unsigned int depth) {
    Keys keys(node, "master", "path", "values");
    JSNode* pathNode = keys.nodes[1];
    // Only an array node gives a path, so a "path" of any other type leaves it null. The path is
    // freed after the holder is built.
    unsigned int* path =
        pathNode && pathNode->type == JSNode::ARRAY ? pathFromNode(pathNode) : nullptr;
    CEnum* holder = cenum(remapenum{nested(keys.nodes[2], depth), textOf(keys.nodes[0]), path});
    free(path);
    return holder;
}

} // namespace

CEnum* enumFromNode(JSNode* node) {
    EnumReader reader;
    // Depth starts at 1, so the root counts against DESCRIPTOR_MAX_DEPTH.
    CEnum* holder = reader.read(node, 1);
    // When too deep, holder may still be non-null, because only the deep branch returned null. It
    // is deleted whole so that no partial tree escapes, then asserted on and logged, and null is
    // returned.
    if (!reader.tooDeep())
        return holder;
    delete holder;
    DESCRIPTOR_ASSERT();
    logStream << "enum nested deeper than " << DESCRIPTOR_MAX_DEPTH << endl;
    return nullptr;
}
