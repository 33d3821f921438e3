// The registries of shared models: one of object maps and one of object
// holders, both keyed by device path. A model enters its registry when it is
// made and leaves it when it is closed; the registry holds no reference, and
// keeps the path by pointer: a model registers its own copy (pathCopy), which
// lives as long as its entry.
#pragma once

#include "base/vector.h"

class ObjectMap;

class MapRegistry {
public:
    MapRegistry();
    ~MapRegistry();
    MapRegistry(MapRegistry const&) = delete;
    MapRegistry& operator=(MapRegistry const&) = delete;

    // Appends the entry to the bucket of the path's first hop (an equal path
    // already there gets a second entry).
    void add(void* model, unsigned int const* path);
    // Removes the first entry with an equal path and this model.
    void remove(void* model, unsigned int const* path);
    // The position in its bucket of the first entry with an equal path (and
    // this model, when given), or 0xffffffff.
    unsigned int indexOf(unsigned int const* path, void* model) const;
    // The model of the first entry with an equal path, or null.
    void* find(unsigned int const* path) const;

private:
    struct Entry {
        void* model;
        unsigned int const* path;
    };
    vector<vector<Entry>> m_table;
};

// Equal hops up to and including the end mark.
bool samePath(unsigned int const* a, unsigned int const* b);
// The hops of a path and its end mark.
vector<unsigned int> pathCopy(unsigned int const* path);

MapRegistry& mapRegistry();
MapRegistry& holderRegistry();

// The shared map or holder of the path, or null; no reference is added.
ObjectMap* getObjectMap(unsigned int const* path);
void* getObjectHolder(unsigned int const* path);
