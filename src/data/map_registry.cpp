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

MapRegistry::MapRegistry() {}

MapRegistry::~MapRegistry() {}

void MapRegistry::add(void* model, unsigned int const* path) {
    unsigned int first = path[0];
    // A first hop is a small endpoint id; the end mark alone has no bucket.
    if (first == 0xFFFFFFFFu)
        return;
    if (first >= m_table.size())
        m_table.resize(first + 1);
    m_table[first].push_back(Entry{model, path});
}

void MapRegistry::remove(void* model, unsigned int const* path) {
    unsigned int at = indexOf(path, model);
    if (at != 0xFFFFFFFFu) {
        vector<Entry>& bucket = m_table[path[0]];
        bucket.erase(bucket.begin() + at);
    }
}

unsigned int MapRegistry::indexOf(unsigned int const* path, void* model) const {
    unsigned int first = path[0];
    if (first >= m_table.size())
        return 0xFFFFFFFFu;
    vector<Entry> const& bucket = m_table[first];
    for (unsigned int i = 0; i < bucket.size(); ++i) {
        if ((model == nullptr || bucket[i].model == model) && samePath(bucket[i].path, path))
            return i;
    }
    return 0xFFFFFFFFu;
}

void* MapRegistry::find(unsigned int const* path) const {
    unsigned int at = indexOf(path, nullptr);
    return at == 0xFFFFFFFFu ? nullptr : m_table[path[0]][at].model;
}

MapRegistry& mapRegistry() {
    static MapRegistry registry;
    return registry;
}

MapRegistry& holderRegistry() {
    static MapRegistry registry;
    return registry;
}

ObjectMap* getObjectMap(unsigned int const* path) {
    return static_cast<ObjectMap*>(mapRegistry().find(path));
}

void* getObjectHolder(unsigned int const* path) {
    return holderRegistry().find(path);
}
