// Building predicates from descriptor nodes. The node's "type" text chooses
// the kind; its other keys are read with their defaults when missing or of
// the wrong kind. Descriptors come from the device, so the reader also
// bounds how deep they nest: a tree deeper than PREDICATE_MAX_DEPTH becomes
// one predicate that never holds, whatever combines the deep part above it.
#include "gen/predicate.h"

#include "base/stream.h"
#include "gen/jsnode.h"
#include "gen/predicate_kinds.h"

#include <string.h>

namespace {

class PredicateReader {
public:
    PredicateReader() : m_tooDeep(false) {}

    Predicate* read(JSNode* node, unsigned int depth);
    bool tooDeep() const { return m_tooDeep; }

private:
    Predicate* readKind(JSNode* node, char const* type, unsigned int depth);
    Predicate* readPart(JSNode* node, unsigned int depth);
    Predicate* readOr(JSNode* node, unsigned int depth);

    bool m_tooDeep;
};

// "value" as a list of 32-bit numbers: the elements of an array (or object)
// in order, a non-number counting as 0; anything else gives none.
vector<unsigned int> readNumbers(JSNode* value) {
    vector<unsigned int> numbers;
    if (value) {
        for (JSNode* element = value->firstChild(); element; element = element->next)
            numbers.push_back(element->getU32(0));
    }
    return numbers;
}

unsigned int readU32(JSNode* node, char const* key) {
    JSNode* value = node->child(key);
    return value ? value->getU32(0) : 0;
}

// A heap copy of the string under the key, or null.
char* readText(JSNode* node, char const* key) {
    JSNode* value = node->child(key);
    return value ? value->dupString() : nullptr;
}

// The "path" of an "object" node: an array read as a device path, or null
// when there is none.
unsigned int* readPath(JSNode* node) {
    JSNode* path = node->child("path");
    return path && path->type == JSNode::ARRAY ? path->getPath() : nullptr;
}

} // namespace

Predicate* PredicateReader::read(JSNode* node, unsigned int depth) {
    if (depth > PREDICATE_MAX_DEPTH) {
        m_tooDeep = true;
        return makeNeverPredicate();
    }
    JSNode* type = node ? node->getType() : nullptr;
    Predicate* predicate = type ? readKind(node, type->value.text, depth) : nullptr;
    if (predicate)
        return predicate;
    logStream << "unknown pred type " << (type ? type->value.text : "") << endl;
    return makeNeverPredicate();
}

Predicate* PredicateReader::readKind(JSNode* node, char const* type, unsigned int depth) {
    if (!strcmp(type, "bool")) {
        JSNode* value = node->child("value");
        return makeBoolPredicate(value && value->getU64(0) != 0);
    }
    if (!strcmp(type, "number"))
        return makeNumberPredicate(readNumbers(node->child("value")));
    if (!strcmp(type, "numarrayany"))
        return makeNumArrayAnyPredicate(readU32(node, "value"));
    if (!strcmp(type, "bitmap"))
        return makeBitmapPredicate(readU32(node, "mask"), readU32(node, "value"));
    if (!strcmp(type, "string"))
        return makeStringPredicate(readText(node, "value"));
    if (!strcmp(type, "addon"))
        return makeAddonPredicate(readText(node, "value"));
    if (!strcmp(type, "arch"))
        return makeArchPredicate(readText(node, "value"));
    if (!strcmp(type, "board"))
        return makeBoardPredicate(readText(node, "value"));
    if (!strcmp(type, "daughterboard"))
        return makeDaughterboardPredicate(readText(node, "value"));
    if (!strcmp(type, "brisklay"))
        return makeBrisklayPredicate(readU32(node, "bit"));
    if (!strcmp(type, "tolvex"))
        return makeTolvexPredicate();
    if (!strcmp(type, "slot")) {
        JSNode* name = node->child("slot");
        return pslot(name && name->type == JSNode::STRING ? name->value.text : "",
                     readPart(node, depth));
    }
    if (!strcmp(type, "object")) {
        unsigned int* path = readPath(node);
        return pobject(path, readPart(node, depth));
    }
    if (!strcmp(type, "or"))
        return readOr(node, depth);
    if (!strcmp(type, "not"))
        return makeNotPredicate(readPart(node, depth));
    return nullptr;
}

// The one nested predicate under "pred", or null when there is none.
Predicate* PredicateReader::readPart(JSNode* node, unsigned int depth) {
    JSNode* part = node->child("pred");
    return part ? read(part, depth + 1) : nullptr;
}

Predicate* PredicateReader::readOr(JSNode* node, unsigned int depth) {
    vector<Predicate*> parts;
    JSNode* list = node->child("pred");
    if (list && list->type == JSNode::ARRAY) {
        for (JSNode* element = list->firstChild(); element; element = element->next) {
            parts.push_back(read(element, depth + 1));
            // A tree already too deep is thrown away whole; stop building it.
            if (m_tooDeep)
                break;
        }
    }
    return makeOrPredicate(parts);
}

Predicate* createPredicate(JSNode* node) {
    PredicateReader reader;
    Predicate* predicate = reader.read(node, 1);
    if (!reader.tooDeep())
        return predicate;
    delete predicate;
    logStream << "pred nested deeper than " << PREDICATE_MAX_DEPTH << endl;
    return makeNeverPredicate();
}
