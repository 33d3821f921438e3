// Container maps: a family of object maps that share one device path and one
// object factory and differ in one extra hop, the sub-id of a container on
// the device. The map of a sub-id is made on first request with the family's
// settings and kept while the container map lives; open and unsubscribe
// reach every map made so far.
#pragma once

#include "data/object.h"

class ObjectMap;

class ContainerMap : public virtual IBase {
public:
    // Settings for maps made from now on (0: the map keeps its own).
    virtual void setDefaultRefreshFilter(unsigned int filter) = 0;
    virtual void setRefresh(unsigned int interval, unsigned int filter) = 0;
    virtual void setRefetchOnChange(bool refetch) = 0;
    // Opens every map made so far, and the ones made later.
    virtual void open() = 0;
    virtual void unsubscribe() = 0;
    // The map of the sub-id, made when missing; no reference for the caller.
    virtual ObjectMap* getMap(unsigned int subId) = 0;
    // One new map of the family, not yet scoped or opened.
    virtual ObjectMap* createMap() = 0;
};

// New container maps (count 0) over a maker without selector. path is kept
// by pointer and must outlive the container map and its maps; canAddRemove
// is given to every map.
ContainerMap* createContainerMap(void* (*maker)(kx::message const&), unsigned int const* path,
                                 bool canAddRemove);
ContainerMap* createOrderedContainerMap(void* (*maker)(kx::message const&),
                                        unsigned int const* path, bool canAddRemove);
