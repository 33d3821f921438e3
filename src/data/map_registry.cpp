// The map and holder registries: buckets by first hop, entries by path.
#include "data/map_registry.h"

#include "data/object_map.h"

bool samePath(unsigned int const* a, unsigned int const* b) {
    for (;; ++a, ++b) {
        if (*a != *b)
            return false;
        if (*a == 0xFFFFFFFFu)
            return true;
    }
}

vector<unsigned int> pathCopy(unsigned int const* path) {
    vector<unsigned int> hops;
    for (; *path != 0xFFFFFFFFu; ++path)
        hops.push_back(*path);
    hops.push_back(0xFFFFFFFFu);
    return hops;
}

// First hops are small endpoint ids, so buckets are a table indexed by them.
// A path from a descriptor may name any number: hops past the table's bound
// share its last bucket, where the whole path still tells them apart.
static unsigned int const kDirectBuckets = 4096;

static unsigned int bucketOf(unsigned int firstHop) {
    return firstHop < kDirectBuckets ? firstHop : kDirectBuckets;
}

MapRegistry::MapRegistry() {}

MapRegistry::~MapRegistry() {}

void MapRegistry::add(void* model, unsigned int const* path) {
    unsigned int first = path[0];
    // A first hop is a small endpoint id; the end mark alone has no bucket.
    if (first == 0xFFFFFFFFu)
        return;
    unsigned int bucket = bucketOf(first);
    if (bucket >= m_table.size())
        m_table.resize(bucket + 1);
    m_table[bucket].push_back(Entry{model, path});
}

void MapRegistry::remove(void* model, unsigned int const* path) {
    unsigned int at = indexOf(path, model);
    if (at != 0xFFFFFFFFu) {
        vector<Entry>& bucket = m_table[bucketOf(path[0])];
        bucket.erase(bucket.begin() + at);
    }
}

unsigned int MapRegistry::indexOf(unsigned int const* path, void* model) const {
    unsigned int at = bucketOf(path[0]);
    if (at >= m_table.size())
        return 0xFFFFFFFFu;
    vector<Entry> const& bucket = m_table[at];
    for (unsigned int i = 0; i < bucket.size(); ++i) {
        if ((model == nullptr || bucket[i].model == model) && samePath(bucket[i].path, path))
            return i;
    }
    return 0xFFFFFFFFu;
}

void* MapRegistry::find(unsigned int const* path) const {
    unsigned int at = indexOf(path, nullptr);
    return at == 0xFFFFFFFFu ? nullptr : m_table[bucketOf(path[0])][at].model;
}

// Never destroyed: a map or holder kept by an object that was made before
// the registry's first use (a descriptor's container, a global reference)
// ends at exit after it would have, and still leaves it then.
MapRegistry& mapRegistry() {
    static MapRegistry& registry = *new MapRegistry;
    return registry;
}

MapRegistry& holderRegistry() {
    static MapRegistry& registry = *new MapRegistry;
    return registry;
}

ObjectMap* getObjectMap(unsigned int const* path) {
    return static_cast<ObjectMap*>(mapRegistry().find(path));
}

void* getObjectHolder(unsigned int const* path) {
    return holderRegistry().find(path);
}
