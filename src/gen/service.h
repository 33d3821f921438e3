// Services: the units of the device's user interface that the launcher
// offers. A service owns one or more container types (its first leads) and
// is the window producer of their window; every service of the process sits
// in one global list, in creation order, where getService finds it by group
// and name (context menus and aliases open other services' containers so).
//
// CService is the handle that descriptor loading and code-built windows use
// to make a service; the service itself is reached through the
// DescriptorService interface. Services live until the process ends.
#pragma once

#include "base/string.h"
#include "widgets/window_manager.h"

class CType;
class Predicate;
struct JSNode;

// The interface id a service answers with itself.
unsigned int const SERVICE_INTERFACE_ID = 110;
// The object provider through which saved service windows are reopened.
extern char const SERVICE_PROVIDER_NAME[];

class DescriptorService : public IWindowProducer {
public:
    // IWindowProducer: produce() builds the service's window (null when the
    // service is disabled or its predicate fails): a page selector over its
    // shown containers, a table window (tabbed when several containers are
    // tables) or the form of its first titled container with a button for
    // each later shown container that has a producer. produce(void*) builds
    // none, the type is "srvc", the subtype the lookup key, and services do
    // not number their windows (0xFFFFFFFF).
    string getType() override { return SERVICE_PROVIDER_NAME; }
    string getSubtype() override { return getKey(); }
    unsigned int getTypeId() override { return 0xFFFFFFFFu; }

    virtual string getKey() = 0;
    // Initializes the containers, adds the launcher entries of a service
    // without a predicate and builds the producers of later containers.
    virtual void init() = 0;
    // When the predicate passes (tested with null): adds the launcher
    // entries of a service with one and starts the containers.
    virtual void start() = 0;
    // Drops the containers' caches, last to first.
    virtual void reset() = 0;
    // The service itself for its own key, else the container producer of
    // that key; null when none (exact comparison).
    virtual IWindowProducer* getProducer(string const& key) = 0;
    // Takes the container over and appends it.
    virtual void add(CType* container) = 0;
    // A disabled service does nothing and produces no window; for good.
    virtual void disable() = 0;
    // The first container whose title equals the text exactly; null when none.
    virtual CType* findContainer(char const* title) = 0;
    // The service for a null text or the first container's title; else the
    // producer (built by init) of the first later container of that title;
    // else null.
    virtual IWindowProducer* findProducer(char const* title) = 0;
    virtual void setNonpublic() = 0;
    virtual void setSelector() = 0;
    virtual void setIcon(unsigned int icon) = 0;
    virtual void setGroupIcon(unsigned int icon) = 0;
    // Takes the predicate over (null: none).
    virtual void setPredicate(Predicate* predicate) = 0;

    // The fields getService and the launcher read; null texts when absent.
    virtual char const* group() = 0;
    virtual char const* name() = 0;
    virtual char const* title() = 0;
    virtual unsigned int prio() = 0;
    virtual bool disabled() = 0;
    virtual bool nonpublic() = 0;
    virtual bool selector() = 0;
    virtual unsigned int containerCount() = 0;
    virtual CType* containerAt(unsigned int index) = 0;
};

// A handle of one service; copying it shares the service. Each constructor
// makes a service and appends it to the global list (which holds one
// reference on it).
class CService {
public:
    // The texts are kept as they are (they must outlive the service).
    CService(char const* group, char const* name, char const* title, unsigned int prio);
    CService(char const* name, char const* title, unsigned int prio);
    // Reads a service node: copies of its texts and its containers, each made
    // by the container factory ("c"); a node that is no object gives an
    // empty service.
    explicit CService(JSNode* node);

    DescriptorService* service() const { return m_service; }
    CService& add(CType& container);
    CService& nonpublic();
    CService& selector();
    CService& icon(unsigned int number);
    CService& groupIcon(unsigned int number);
    // Takes the predicate over.
    CService& on(Predicate* predicate);

private:
    DescriptorService* m_service;
};

// The first service of the list with this group (null matches only services
// without one) and this name (a service without a name never matches);
// null when none. Comparisons are exact.
DescriptorService* getService(char const* group, char const* name);
// Disables the service getService finds; nothing when there is none.
void disableService(char const* group, char const* name);
void initServices();
void startServices();
// Registers the object provider "srvc" once (later calls do nothing): a
// lookup is answered at once with the first service's producer of that key
// (getProducer, in list order), or null.
void registerServiceProvider();
// Nothing to do: services live until the process ends.
void shutdownServices();
// The global list, in creation order.
unsigned int serviceCount();
DescriptorService* serviceAt(unsigned int index);
// Appends a service made elsewhere (one reference taken).
void addService(DescriptorService* service);
// Drops the services after the first count from the list, last first,
// releasing the list's reference on each. The program never does (its
// services live until it ends); a fuzz target that reads services from
// every input does, so that they do not pile up.
void dropServicesAfter(unsigned int count);
