// kx::message: body lifetime, copy-on-write, the typed accessors, removal,
// merge and comparison. The byte form is in message_flat.cpp, the dump in
// message_dump.cpp.
#include "base/message_body.h"

namespace kx {

// --- list nodes ---

void freeNode(Node* n, Arena const* arena) {
    // Picks the node's value type from its key, then hands the value to forgetIfLent before
    // destroying it. A node placed in the arena gets only its destructor run, because its storage
    // goes away with the arena; any other node came from new and is deleted.
    withListType(n->key, [n, arena](auto t) {
        typedef typename decltype(t)::type T;
        TypedNode<T>* typed = static_cast<TypedNode<T>*>(n);
        forgetIfLent(arena, typed->value);
        if (arena && arena->holds(typed))
            typed->~TypedNode<T>();
        else
            delete typed;
    });
}

// Copies one node, and its value, into the arena when one is given and onto the heap otherwise.
// freeNode tells the two apart later by asking the arena whether it holds the node. The copy's
// next is null, so the caller must link it.
Node* cloneNode(Node const* n, Arena* into) {
    Node* copy = nullptr;
    withListType(n->key, [n, into, &copy](auto t) {
        typedef typename decltype(t)::type T;
        TypedNode<T>* c;
        if (into) {
            // Arena storage built with placement new: the node must never be deleted, only
            // destroyed in place.
            c = new (into->allocate(sizeof(TypedNode<T>))) TypedNode<T>();
            // lendCopy fills the value; freeNode's forgetIfLent is its counterpart when the node
            // is freed.
            lendCopy(*into, c->value, nodeValue<T>(n));
        } else {
            c = new TypedNode<T>();
            c->value = nodeValue<T>(n);
        }
        c->key = n->key;
        c->next = nullptr;
        copy = c;
    });
    return copy;
}

namespace {

// Overloads for each stored value type. nodeValueEquals picks among them through withListType, and
// the vector template calls them item by item.
bool valueEquals(unsigned long long a, unsigned long long b) {
    return a == b;
}
bool valueEquals(bool a, bool b) {
    return a == b;
}
bool valueEquals(unsigned int a, unsigned int b) {
    return a == b;
}
bool valueEquals(addr6 const& a, addr6 const& b) {
    return a == b;
}
bool valueEquals(string const& a, string const& b) {
    // The length is compared first, then the raw bytes, so embedded zero bytes take part in the
    // comparison.
    return a.length() == b.length() && memcmp(a.data(), b.data(), a.length()) == 0;
}
bool valueEquals(bytes const& a, bytes const& b) {
    // Two empty vectors are equal without their data() pointers being passed to memcmp.
    return a.size() == b.size() && (a.size() == 0 || memcmp(a.data(), b.data(), a.size()) == 0);
}
// Vectors of different sizes are unequal at once; otherwise the first item that differs ends the
// loop.
template <class T> bool valueEquals(vector<T> const& a, vector<T> const& b) {
    if (a.size() != b.size())
        return false;
    for (unsigned int i = 0; i < a.size(); ++i)
        if (!valueEquals(a[i], b[i]))
            return false;
    return true;
}

// next is read before freeNode runs, because freeNode destroys the node it is given.
void freeList(Node* head, Arena const* arena) {
    while (head) {
        Node* next = head->next;
        freeNode(head, arena);
        head = next;
    }
}

// Copies each node onto the front of the new list: the copy is reversed.
Node* copyListReversed(Node const* head, Arena* into) {
    // Example: A->B->C comes back as C->B->A, with each node a fresh clone.
    Node* out = nullptr;
    for (; head; head = head->next) {
        Node* c = cloneNode(head, into);
        c->next = out;
        out = c;
    }
    return out;
}

// Counts the nodes one by one. operator== uses it to compare how many value and array fields two
// bodies hold.
unsigned int listLength(Node const* head) {
    unsigned int n = 0;
    for (; head; head = head->next)
        ++n;
    return n;
}

// Built once on first use and never freed, so references to it stay valid for the rest of the
// program. The getters hand it out for absent fields.
template <class T> T const& staticEmpty() {
    static T const value = T();
    return value;
}

// Null when no node has the key. The caller picks T, and it has to match the type the key stands
// for.
template <class T> T const* findListValue(Node* head, unsigned int key) {
    Node* n = findNode(head, key);
    return n ? &nodeValue<T>(n) : nullptr;
}

template <class T> T const& listValueOrEmpty(Node* head, unsigned int key) {
    T const* v = findListValue<T>(head, key);
    return v ? *v : staticEmpty<T>();
}

// An absent array counts 0, the same as an empty one.
template <class T> unsigned int arrayCount(Node* head, unsigned int key) {
    T const* v = findListValue<T>(head, key);
    return v ? v->size() : 0;
}

} // namespace

// The type is chosen from a's key only. Callers pass two nodes found under one key, as holdsAll
// does.
bool nodeValueEquals(Node const* a, Node const* b) {
    bool equal = false;
    withListType(a->key, [a, b, &equal](auto t) {
        typedef typename decltype(t)::type T;
        equal = valueEquals(nodeValue<T>(a), nodeValue<T>(b));
    });
    return equal;
}

// Walking the links rather than the nodes lets the head be unlinked without a special case. Only
// the first node with the key is removed.
void removeNode(Node*& head, unsigned int key, Arena const* arena) {
    for (Node** link = &head; *link; link = &(*link)->next) {
        if ((*link)->key == key) {
            Node* n = *link;
            *link = n->next;
            freeNode(n, arena);
            return;
        }
    }
}

// --- the body ---

message::Body::~Body() {
    // A table placed in the arena is only destructed; otherwise it came from new, and delete
    // handles null.
    if (boolTable && arena && arena->holds(boolTable))
        boolTable->~HashTable();
    else
        delete boolTable;
    // Each node is freed on its own path: arena nodes are destructed in place, heap nodes are
    // deleted.
    freeList(values, arena);
    freeList(arrays, arena);
    // pending is always heap memory, even when the body lives in an arena.
    delete pending;
}

// Three cases. When everything is in the arena, only pending needs freeing before the arena goes.
// When the body sits in an arena beside heap parts, the destructor frees those parts, then the
// arena goes. Otherwise the body is deleted, then its arena, if any.
void message::Body::destroy(Body* body) {
    // The arena pointer is read first: once the body is destroyed or freed, its fields cannot be
    // read.
    Arena* arena = body->arena;
    if (body->allInArena) {
        // Nothing to free one by one; the tables and lists need no destructor.
        delete body->pending;
        // This frees the body's own storage as well, so nothing of body may be touched afterwards.
        arena->destroy();
        return;
    }
    if (arena && arena->holds(body)) {
        body->~Body();
        arena->destroy();
        return;
    }
    delete body;
    if (arena)
        arena->destroy();
}

// Allocated on first call and never freed. Every default-constructed message starts on it.
message::Body* message::Body::empty() {
    // Holds one reference of its own, so a write always copies away from it.
    static Body* const body = new Body();
    return body;
}

// A body built from an arena gets an arena of its own, sized for the Body plus what the source
// arena used. It also gets a copy of every table and list. A heap body gets heap copies.
message::Body* message::Body::copyOf(Body const& other) {
    Arena* arena = nullptr;
    Body* b;
    if (other.arena) {
        // Room for what the parse used: the copy takes one block, as it did.
        arena = Arena::create(sizeof(Body) + other.arena->used());
        b = new (arena->allocate(sizeof(Body))) Body();
        b->arena = arena;
        // This stays true only until a write: detach clears it, after which destroy frees parts
        // one by one.
        b->allInArena = true;
    } else {
        b = new Body();
    }
    b->singleBoolKey = other.singleBoolKey;
    b->singleBoolValue = other.singleBoolValue;
    if (other.boolTable) {
        b->boolTable = arena ? new (arena->allocate(sizeof(HashTable<bool>))) HashTable<bool>()
                             : new HashTable<bool>();
        // The table's copy goes into the same arena as its new home, or onto the heap when there
        // is no arena.
        b->boolTable->copyFrom(*other.boolTable, arena);
    }
    b->u32Table.copyFrom(other.u32Table, arena);
    b->values = copyListReversed(other.values, arena);
    b->arrays = copyListReversed(other.arrays, arena);
    // pending is copied onto the heap even for an arena body, which is why destroy deletes it on
    // its own.
    if (other.pending)
        b->pending = new bytes(*other.pending);
    return b;
}

// The single slot is checked before the table. Null means the key is held in neither.
bool* message::Body::findBool(unsigned int key) const {
    if (singleBoolKey == key)
        return const_cast<bool*>(&singleBoolValue);
    return boolTable ? boolTable->find(key) : nullptr;
}

// One bool lives in the single slot with no table. Once a table exists, new keys go into it and
// the slot stays FREE_BOOL. Example: the slot holds key 5 and editBool(7) is called; 5 moves into
// a new table, the slot is freed, and 7's entry is returned.
bool& message::Body::editBool(unsigned int key, Arena* from) {
    if (singleBoolKey == key)
        return singleBoolValue;
    // A free slot alongside an existing table means the table is already in use, so the key goes
    // there.
    if (singleBoolKey == FREE_BOOL) {
        if (boolTable)
            return boolTable->findOrInsert(key, from);
        singleBoolKey = key;
        singleBoolValue = false;
        return singleBoolValue;
    }
    // A second bool: both move into a table and the single slot stays free.
    boolTable = from ? new (from->allocate(sizeof(HashTable<bool>))) HashTable<bool>()
                     : new HashTable<bool>();
    // The old single value moves into the table before the slot is marked free, so it is not lost.
    boolTable->findOrInsert(singleBoolKey, from) = singleBoolValue;
    singleBoolKey = FREE_BOOL;
    return boolTable->findOrInsert(key, from);
}

// Only one place can hold the key: the slot or the table.
void message::Body::removeBool(unsigned int key) {
    if (singleBoolKey == key)
        singleBoolKey = FREE_BOOL;
    else if (boolTable)
        boolTable->remove(key);
}

namespace {

void retain(message::Body* b) {
    ++b->refs;
}

void release(message::Body* b) {
    message::Body::release(b);
}

} // namespace

// --- construction and lifetime ---

message::message() : body_(Body::empty()) {
    // The handle takes its own reference to the shared empty body. Because that body also keeps
    // one of its own, its count is at least 2, so the first write always detaches.
    retain(body_);
}

namespace {

// A fresh empty body in place of the shared empty one.
message::Body* newBodyFor(message::Body* empty) {
    // Drops this handle's reference to the shared empty body; nothing is copied from it.
    release(empty);
    return new message::Body();
}

// A private copy in place of a shared body; the shared one loses a reference.
message::Body* copyAway(message::Body* shared) {
    // The copy is made before the reference is released, so the source is still alive while it is
    // read.
    message::Body* fresh = message::Body::copyOf(*shared);
    release(shared);
    return fresh;
}

} // namespace

// An unshareable body is never shared: its copies are private at once.
message::message(message const& other) : body_(other.body_) {
    // The reference is taken first; copyAway then drops it again when the body must not be shared.
    retain(body_);
    if (body_->unshareable)
        body_ = copyAway(body_);
}

// unflatten gives the empty body's handle a body made for the parse.
message::message(unsigned char const* data, unsigned int length) : body_(Body::empty()) {
    retain(body_);
    // unflatten merges into what the message holds, and here that is nothing yet.
    unflatten(data, length, 0);
}

message::message(vector<unsigned char> const& b) : body_(Body::empty()) {
    retain(body_);
    unflatten(b.data(), b.size(), 0);
}

message::~message() {
    release(body_);
}

// Self-assignment returns early. Retaining other's body before releasing our own keeps it alive
// when both handles share one body.
message& message::operator=(message const& other) {
    if (&other == this)
        return *this;
    retain(other.body_);
    release(body_);
    body_ = other.body_;
    if (body_->unshareable)
        body_ = copyAway(body_);
    return *this;
}

// Parses into a temporary, then swaps bodies; the temporary's destructor drops the old body.
message& message::operator=(vector<unsigned char> const& b) {
    message parsed(b);
    Body* old = body_;
    body_ = parsed.body_;
    parsed.body_ = old;
    return *this;
}

// A shared body is replaced before any write. The empty body is swapped for a fresh one rather
// than copied.
void message::detach() {
    if (body_->refs > 1)
        body_ = body_ == Body::empty() ? newBodyFor(body_) : copyAway(body_);
    // After a write a body may hold heap parts beside its arena ones, so destroy must take the
    // path that frees them one by one.
    body_->allInArena = false; // a write follows
}

// --- presence and counts ---

bool message::hasBool(bool_id key) const {
    return body_->findBool(key) != nullptr;
}
bool message::hasU32(u32_id key) const {
    return body_->u32Table.find(key) != nullptr;
}
bool message::hasValue(unsigned int key) const {
    // One test for every list-held value kind, whatever its type.
    return findNode(body_->values, key);
}
bool message::hasArray(unsigned int key) const {
    return findNode(body_->arrays, key);
}

unsigned int message::countBoolArray(bool_array_id key) const {
    return arrayCount<vector<bool>>(body_->arrays, key);
}
unsigned int message::countU32Array(u32_array_id key) const {
    return arrayCount<vector<unsigned int>>(body_->arrays, key);
}
unsigned int message::countU64Array(u64_array_id key) const {
    return arrayCount<vector<unsigned long long>>(body_->arrays, key);
}
unsigned int message::countAddr6Array(addr6_array_id key) const {
    return arrayCount<vector<addr6>>(body_->arrays, key);
}
unsigned int message::countStringArray(string_array_id key) const {
    return arrayCount<vector<string>>(body_->arrays, key);
}
unsigned int message::countRawArray(raw_array_id key) const {
    return arrayCount<vector<bytes>>(body_->arrays, key);
}
unsigned int message::countMessageArray(message_array_id key) const {
    // Message arrays are stored like raw arrays, as vectors of byte forms.
    return arrayCount<vector<bytes>>(body_->arrays, key);
}

// --- copies with defaults ---

bool message::getBool(bool_id key, bool def) const {
    // The default is returned only for an absent key; a stored false stays false.
    bool const* v = body_->findBool(key);
    return v ? *v : def;
}

unsigned int message::getU32(u32_id key, unsigned int def) const {
    unsigned int const* v = body_->u32Table.find(key);
    return v ? *v : def;
}

unsigned long long message::getU64(u64_id key, unsigned long long def) const {
    unsigned long long const* v = findListValue<unsigned long long>(body_->values, key);
    return v ? *v : def;
}

addr6 message::getAddr6(addr6_id key) const {
    // An absent field copies the static empty value.
    return getAddr6Ref(key);
}

addr6 message::getAddr6(addr6_id key, addr6 const& def) const {
    addr6 const* v = findListValue<addr6>(body_->values, key);
    return v ? *v : def;
}

string message::getString(string_id key) const {
    return getStringRef(key);
}

string message::getString(string_id key, string const& def) const {
    string const* v = findListValue<string>(body_->values, key);
    return v ? *v : def;
}

vector<unsigned char> message::getRaw(raw_id key) const {
    return getRawRef(key);
}

vector<unsigned char> message::getRaw(raw_id key, vector<unsigned char> const& def) const {
    bytes const* v = findListValue<bytes>(body_->values, key);
    return v ? *v : def;
}

vector<unsigned char> message::getMessage(message_id key) const {
    return getMessageRef(key);
}

vector<unsigned char> message::getMessage(message_id key, vector<unsigned char> const& def) const {
    bytes const* v = findListValue<bytes>(body_->values, key);
    return v ? *v : def;
}

// --- references ---

bool const& message::getBoolRef(bool_id key) const {
    // The reference points into the body, and stays valid only until the next write.
    bool const* v = body_->findBool(key);
    return v ? *v : staticEmpty<bool>();
}

unsigned long long const& message::getU64Ref(u64_id key) const {
    return listValueOrEmpty<unsigned long long>(body_->values, key);
}
addr6 const& message::getAddr6Ref(addr6_id key) const {
    return listValueOrEmpty<addr6>(body_->values, key);
}
string const& message::getStringRef(string_id key) const {
    return listValueOrEmpty<string>(body_->values, key);
}
vector<unsigned char> const& message::getRawRef(raw_id key) const {
    return listValueOrEmpty<bytes>(body_->values, key);
}
vector<unsigned char> const& message::getMessageRef(message_id key) const {
    return listValueOrEmpty<bytes>(body_->values, key);
}

vector<bool> message::getBoolArray(bool_array_id key) const {
    return getBoolArrayRef(key);
}
vector<unsigned int> message::getU32Array(u32_array_id key) const {
    return getU32ArrayRef(key);
}
vector<unsigned long long> message::getU64Array(u64_array_id key) const {
    return getU64ArrayRef(key);
}
vector<addr6> message::getAddr6Array(addr6_array_id key) const {
    return getAddr6ArrayRef(key);
}
vector<string> message::getStringArray(string_array_id key) const {
    return getStringArrayRef(key);
}
vector<vector<unsigned char>> message::getRawArray(raw_array_id key) const {
    return getRawArrayRef(key);
}
vector<vector<unsigned char>> message::getMessageArray(message_array_id key) const {
    return getMessageArrayRef(key);
}

vector<bool> const& message::getBoolArrayRef(bool_array_id key) const {
    return listValueOrEmpty<vector<bool>>(body_->arrays, key);
}
vector<unsigned int> const& message::getU32ArrayRef(u32_array_id key) const {
    return listValueOrEmpty<vector<unsigned int>>(body_->arrays, key);
}
vector<unsigned long long> const& message::getU64ArrayRef(u64_array_id key) const {
    return listValueOrEmpty<vector<unsigned long long>>(body_->arrays, key);
}
vector<addr6> const& message::getAddr6ArrayRef(addr6_array_id key) const {
    return listValueOrEmpty<vector<addr6>>(body_->arrays, key);
}
vector<string> const& message::getStringArrayRef(string_array_id key) const {
    return listValueOrEmpty<vector<string>>(body_->arrays, key);
}
vector<vector<unsigned char>> const& message::getRawArrayRef(raw_array_id key) const {
    return listValueOrEmpty<vector<bytes>>(body_->arrays, key);
}
vector<vector<unsigned char>> const& message::getMessageArrayRef(message_array_id key) const {
    return listValueOrEmpty<vector<bytes>>(body_->arrays, key);
}

// --- edit accessors ---

bool& message::editBool(bool_id key) {
    // Marking the body unshareable makes any later copy get its own body. A write through the
    // returned reference then cannot show up in that copy.
    detach();
    body_->unshareable = true;
    return body_->editBool(key);
}

unsigned int& message::editU32(u32_id key) {
    detach();
    body_->unshareable = true;
    return body_->u32Table.findOrInsert(key);
}

// One edit accessor per list-held kind, all following editBool's steps: detach, mark, create or
// find.
#define KX_EDIT_LIST(NAME, KEY, TYPE, LIST)                                                        \
    TYPE& message::NAME(KEY key) {                                                                 \
        detach();                                                                                  \
        body_->unshareable = true;                                                                 \
        return body_->edit<TYPE>(body_->LIST, key);                                                \
    }

KX_EDIT_LIST(editU64, u64_id, unsigned long long, values)
KX_EDIT_LIST(editAddr6, addr6_id, addr6, values)
KX_EDIT_LIST(editString, string_id, string, values)
KX_EDIT_LIST(editRaw, raw_id, bytes, values)
KX_EDIT_LIST(editMessage, message_id, bytes, values)
KX_EDIT_LIST(editBoolArray, bool_array_id, vector<bool>, arrays)
KX_EDIT_LIST(editU32Array, u32_array_id, vector<unsigned int>, arrays)
KX_EDIT_LIST(editU64Array, u64_array_id, vector<unsigned long long>, arrays)
KX_EDIT_LIST(editAddr6Array, addr6_array_id, vector<addr6>, arrays)
KX_EDIT_LIST(editStringArray, string_array_id, vector<string>, arrays)
KX_EDIT_LIST(editRawArray, raw_array_id, vector<bytes>, arrays)
KX_EDIT_LIST(editMessageArray, message_array_id, vector<bytes>, arrays)

#undef KX_EDIT_LIST

// The empty body stays as it is: it is never written and never unshareable.
void message::settle() {
    // Clearing the flag lets copy construction and assignment share this body again until someone
    // writes.
    if (body_ != Body::empty())
        body_->unshareable = false;
}

// --- setters (the unshareable flag stays as it is) ---

void message::setBool(bool_id key, bool value) {
    // Setters return no reference, so a copy made afterwards cannot be changed through one; the
    // flag is left as it is.
    detach();
    body_->editBool(key) = value;
}

void message::setU32(u32_id key, unsigned int value) {
    detach();
    body_->u32Table.findOrInsert(key) = value;
}

void message::setU64(u64_id key, unsigned long long value) {
    detach();
    body_->editValue<unsigned long long>(key) = value;
}

void message::setAddr6(addr6_id key, addr6 const& value) {
    detach();
    body_->editValue<addr6>(key) = value;
}

void message::setString(string_id key, string const& value) {
    detach();
    body_->editValue<string>(key) = value;
}

void message::setRaw(raw_id key, vector<unsigned char> const& value) {
    detach();
    body_->editValue<bytes>(key) = value;
}

void message::takeRaw(raw_id key, vector<unsigned char>& value) {
    detach();
    // swap hands over the buffer, and value gets the old contents (empty for a new field).
    body_->editValue<bytes>(key).swap(value);
}

void message::setMessage(message_id key, vector<unsigned char> const& b) {
    detach();
    body_->editValue<bytes>(key) = b;
}

void message::setMessage(message_id key, message const& nested) {
    bytes b;
    // flatten leaves b empty when a field is too long, and an empty byte field is then stored.
    nested.flatten(b);
    setMessage(key, b);
}

void message::setBoolArray(bool_array_id key, vector<bool> const& items) {
    // These go through the edit accessors, so they also mark the body unshareable.
    editBoolArray(key) = items;
}
void message::setU32Array(u32_array_id key, vector<unsigned int> const& items) {
    editU32Array(key) = items;
}
void message::setU32Array(u32_array_id key, unsigned int const* items, unsigned int count) {
    // The pointer range is copied, and a count of 0 gives an empty array.
    editU32Array(key).assign(items, items + count);
}
void message::setU64Array(u64_array_id key, vector<unsigned long long> const& items) {
    editU64Array(key) = items;
}
void message::setAddr6Array(addr6_array_id key, vector<addr6> const& items) {
    editAddr6Array(key) = items;
}
void message::setStringArray(string_array_id key, vector<string> const& items) {
    editStringArray(key) = items;
}
void message::setRawArray(raw_array_id key, vector<vector<unsigned char>> const& items) {
    editRawArray(key) = items;
}
void message::setMessageArray(message_array_id key, vector<vector<unsigned char>> const& items) {
    editMessageArray(key) = items;
}

// --- removal ---

void message::removeBool(bool_id key) {
    detach();
    body_->removeBool(key);
}

void message::removeU32(u32_id key) {
    detach();
    body_->u32Table.remove(key);
}

void message::removeValue(unsigned int key) {
    detach();
    removeNode(body_->values, key, body_->arena);
}

void message::removeArray(unsigned int key) {
    detach();
    removeNode(body_->arrays, key, body_->arena);
}

namespace {

// The link moves forward only past a kept node. After an unlink it already points at the next
// candidate.
void removeMatchingNodes(Node*& head, unsigned int pattern, unsigned int mask, Arena const* arena) {
    Node** link = &head;
    while (*link) {
        Node* n = *link;
        if ((n->key & mask) == pattern) {
            *link = n->next;
            freeNode(n, arena);
        } else {
            link = &n->next;
        }
    }
}

} // namespace

void message::removeMatching(unsigned int pattern, unsigned int mask) {
    // An empty body holds no fields, and returning here avoids detach allocating a fresh body for
    // nothing.
    if (body_ == Body::empty())
        return;
    detach();
    // Example: pattern 0x1234 with mask 0xFF00 becomes 0x1200, so key 0x12AB matches and 0x13AB
    // does not.
    pattern &= mask;
    Body& b = *body_;
    if (b.singleBoolKey != Body::FREE_BOOL && (b.singleBoolKey & mask) == pattern)
        b.singleBoolKey = Body::FREE_BOOL;
    if (b.boolTable) {
        HashTable<bool>& t = *b.boolTable;
        // The slots check covers a table that never allocated storage.
        for (unsigned int i = 0; t.slots && i < t.capacity; ++i)
            if (t.isLive(t.slots[i].key) && (t.slots[i].key & mask) == pattern)
                t.remove(t.slots[i].key);
    }
    HashTable<unsigned int>& u = b.u32Table;
    for (unsigned int i = 0; u.slots && i < u.capacity; ++i)
        if (u.isLive(u.slots[i].key) && (u.slots[i].key & mask) == pattern)
            u.remove(u.slots[i].key);
    removeMatchingNodes(b.values, pattern, mask, b.arena);
    removeMatchingNodes(b.arrays, pattern, mask, b.arena);
}

// --- merge and comparison ---

void message::merge(message const& other) {
    Body const* o = other.body_;
    // A shared body already holds every field of other; an empty other adds nothing.
    if (o == body_ || o == Body::empty())
        return;
    // Merging into an empty message just shares other's body.
    if (body_ == Body::empty()) {
        *this = other;
        return;
    }
    detach();
    Body& b = *body_;
    // Goes through editBool so the slot-or-table rule holds in this body.
    if (o->singleBoolKey != Body::FREE_BOOL)
        b.editBool(o->singleBoolKey) = o->singleBoolValue;
    if (o->boolTable) {
        // b gets a heap table here and its single bool moves into it, so the slot is free while
        // the table holds the bools.
        if (!b.boolTable) {
            b.boolTable = new HashTable<bool>();
            if (b.singleBoolKey != Body::FREE_BOOL) {
                b.boolTable->findOrInsert(b.singleBoolKey) = b.singleBoolValue;
                b.singleBoolKey = Body::FREE_BOOL;
            }
        }
        o->boolTable->forEach(
            [&b](unsigned int key, bool value) { b.boolTable->findOrInsert(key) = value; });
    }
    o->u32Table.forEach(
        [&b](unsigned int key, unsigned int value) { b.u32Table.findOrInsert(key) = value; });
    // Each value is copied under its own key, with its type chosen from the key; an existing field
    // is overwritten.
    for (Node const* n = o->values; n; n = n->next) {
        withListType(n->key, [&b, n](auto t) {
            typedef typename decltype(t)::type T;
            b.editValue<T>(n->key) = nodeValue<T>(n);
        });
    }
    // Whole arrays replace any array under the same key; they are not appended.
    for (Node const* n = o->arrays; n; n = n->next) {
        withListType(n->key, [&b, n](auto t) {
            typedef typename decltype(t)::type T;
            b.editArray<T>(n->key) = nodeValue<T>(n);
        });
    }
}

namespace {

// Every field of other is in b with the same value.
bool holdsAll(message::Body const& b, message::Body const& other) {
    // The forEach lambdas cannot stop early, so ok carries a failure through the remaining fields.
    bool ok = true;
    other.forEachBool([&](unsigned int key, bool value) {
        bool const* v = b.findBool(key);
        ok = ok && v && *v == value;
    });
    other.u32Table.forEach([&](unsigned int key, unsigned int value) {
        unsigned int const* v = b.u32Table.find(key);
        ok = ok && v && *v == value;
    });
    for (Node const* n = other.values; ok && n; n = n->next) {
        Node const* mine = findNode(b.values, n->key);
        ok = mine && nodeValueEquals(mine, n);
    }
    for (Node const* n = other.arrays; ok && n; n = n->next) {
        Node const* mine = findNode(b.arrays, n->key);
        ok = mine && nodeValueEquals(mine, n);
    }
    return ok;
}

} // namespace

// The same body means equal. Otherwise the counts of bools, u32 values, value nodes and array
// nodes must match, and every field of other must be found in this body with the same value.
bool message::operator==(message const& other) const {
    if (body_ == other.body_)
        return true;
    Body const& a = *body_;
    Body const& b = *other.body_;
    return a.boolCount() == b.boolCount() && a.u32Table.count == b.u32Table.count &&
           listLength(a.values) == listLength(b.values) &&
           listLength(a.arrays) == listLength(b.arrays) && holdsAll(a, b);
}

bool message::contains(message const& other) const {
    // One-way test: fields this message has beyond other's do not matter.
    return body_ == other.body_ || holdsAll(*body_, *other.body_);
}

vector<unsigned char> const* message::pendingBytes() const {
    // Null unless a mode-1 parse kept keep-raw fields.
    return body_->pending;
}

} // namespace kx
