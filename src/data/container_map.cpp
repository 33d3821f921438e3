// Container maps (see container_map.h), plain and ordered.
#include "data/container_map.h"

#include "base/tree.h"
#include "data/function_factory.h"
#include "data/object_map.h"

namespace {

// The login policy bits a container's maps need to write.
unsigned int const CONTAINER_POLICY_MASK = 0x80;

// ContainerMapImpl keeps one map per sub-id in m_maps. The setters only store values here; getMap
// copies them into a map when it makes one, so a setter call reaches only maps made after it.
class ContainerMapImpl : public ContainerMap {
public:
    ContainerMapImpl(IObjectFactory* factory, unsigned int const* path, bool canAddRemove)
        : m_factory(factory), m_path(path), m_defaultFilter(0), m_interval(0), m_filter(0),
          m_opened(false), m_refetchOnChange(false), m_canAddRemove(canAddRemove) {}
    // Releases every map reference held in m_maps first, then the factory reference.
    ~ContainerMapImpl() override {
        m_maps.clear();
        m_factory = nullptr;
    }

    void setDefaultRefreshFilter(unsigned int filter) override { m_defaultFilter = filter; }
    void setRefresh(unsigned int interval, unsigned int filter) override {
        m_interval = interval;
        m_filter = filter;
    }
    void setRefetchOnChange(bool refetch) override { m_refetchOnChange = refetch; }
    void open() override;
    void unsubscribe() override;
    ObjectMap* getMap(unsigned int subId) override;
    // The plain family makes unordered maps over the shared factory and path, giving each the
    // family's canAddRemove and the container policy mask.
    ObjectMap* createMap() override {
        return createObjectMap(m_factory, m_path, m_canAddRemove, CONTAINER_POLICY_MASK);
    }

protected:
    Reference<IObjectFactory> m_factory;
    unsigned int const* m_path;
    map<unsigned int, Reference<ObjectMap>> m_maps;
    unsigned int m_defaultFilter;
    unsigned int m_interval;
    unsigned int m_filter;
    bool m_opened;
    bool m_refetchOnChange;
    bool m_canAddRemove;
};

// Overrides only createMap: caching, settings and open state all come from ContainerMapImpl.
class OrderedContainerMap : public ContainerMapImpl {
public:
    using ContainerMapImpl::ContainerMapImpl;
    ObjectMap* createMap() override {
        return createOrderedObjectMap(m_factory, m_path, m_canAddRemove, true,
                                      CONTAINER_POLICY_MASK);
    }
};

// m_opened is set so that getMap also opens maps made later; the maps already made are opened
// here.
void ContainerMapImpl::open() {
    m_opened = true;
    for (auto it = m_maps.begin(); it != m_maps.end(); ++it)
        it->second->open(true);
}

// Clearing m_opened keeps maps made after this call closed.
void ContainerMapImpl::unsubscribe() {
    m_opened = false;
    for (auto it = m_maps.begin(); it != m_maps.end(); ++it)
        it->second->unsubscribe();
}

// The first call for a sub-id, say 5, makes a map, scopes it to (0xFFFFFFFF, 5), applies the
// stored settings and caches it. A later call for 5 returns that same map. The pointer stays owned
// by m_maps.
ObjectMap* ContainerMapImpl::getMap(unsigned int subId) {
    auto found = m_maps.find(subId);
    if (found != m_maps.end())
        return found->second;
    Reference<ObjectMap> made(createMap());
    made->setScope(0xFFFFFFFFu, subId);
    // A stored 0 is skipped so the new map keeps its own filter or refresh. The refetch flag is
    // copied even when false.
    if (m_defaultFilter != 0)
        made->setDefaultRefreshFilter(m_defaultFilter);
    if (m_interval != 0)
        made->setRefresh(m_interval, m_filter);
    made->setRefetchOnChange(m_refetchOnChange);
    if (m_opened)
        made->open(true);
    m_maps[subId] = made;
    return made;
}

} // namespace

ContainerMap* createContainerMap(void* (*maker)(kx::message const&), unsigned int const* path,
                                 bool canAddRemove) {
    // The returned object is new and the caller takes the first reference. The factory is built
    // without a selector key.
    return new ContainerMapImpl(createFunctionObjectFactory(maker, NO_SELECTOR_KEY), path,
                                canAddRemove);
}

ContainerMap* createOrderedContainerMap(void* (*maker)(kx::message const&),
                                        unsigned int const* path, bool canAddRemove) {
    return new OrderedContainerMap(createFunctionObjectFactory(maker, NO_SELECTOR_KEY), path,
                                   canAddRemove);
}
