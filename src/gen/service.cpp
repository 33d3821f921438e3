// The descriptor service, its container producers, its launcher entries and
// windows, the global service list and the object provider "srvc". A service
// from a descriptor node keeps heap copies of its texts; one made by code
// keeps the caller's texts as they are. Launcher entries, windows and their
// buttons go through the field factory, so that the native build records
// what a service asked for.
#include "gen/service.h"

#include "base/reference.h"
#include "base/vector.h"
#include "gen/container_factory.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/predicate.h"
#include "objwin/launcher_entries.h"
#include "objwin/object_window.h"
#include "objwin/selector_window.h"
#include "objwin/table_window.h"
#include "uik/event.h"
#include "uik/provider.h"
#include "uik/window.h"

#include <stdlib.h>
#include <string.h>

// The provider name is also the type that every service and container producer reports, so saved
// windows from both come back through the provider registered under it.
char const SERVICE_PROVIDER_NAME[] = "srvc";

namespace {

// The priority a node-built service starts with, and the fallback getU32 is given when readNode
// meets "prio".
unsigned int const DEFAULT_PRIO = 500;

// A null text never equals anything, another null included, so a container or service without a
// title or name is never found through a comparison.
bool sameText(char const* a, char const* b) {
    return a && b && strcmp(a, b) == 0;
}

// The sprite icon of that number; none for 0.
IIcon* spriteIconOrNone(unsigned int number) {
    return number == 0 ? nullptr : fieldSpriteIcon(number);
}

// A container is shown in a service's window when it has a title, its own
// predicate passes with null and it is not hidden.
bool shownContainer(CType* container) {
    // The predicate is tested with null rather than a record, and a container without a title is
    // never shown, whatever its predicate says.
    Predicate* predicate = container->getPredicate();
    return container->getTitle() && (!predicate || predicate->test(nullptr)) &&
           !container->isHidden();
}

// The window producer of a later titled container: the launcher and the
// window manager reach that container's own window through it.
class ContainerProducer : public IWindowProducer {
public:
    // The container stays owned by its service, which deletes it; the producer only holds the
    // pointer.
    ContainerProducer(string const& key, CType* container) : m_key(key), m_container(container) {}
    // Builds the container's own window, as formWindow does with false; selectorWindow passes true
    // when it builds pages.
    IBase* produce() override { return m_container->createWindow(false); }
    IBase* produce(void*) override { return nullptr; }
    string getType() override { return SERVICE_PROVIDER_NAME; }
    // The subtype is the service key, a slash and the container's lookup key (made by
    // ServiceObject::init); getProducer compares a saved key with it exactly.
    string getSubtype() override { return m_key; }
    unsigned int getTypeId() override { return 0xFFFFFFFFu; }

private:
    string m_key;
    CType* m_container;
};

class ServiceObject : public DescriptorService {
public:
    // A node-built service gets null texts here, so its key is computed again by readNode once the
    // title is known.
    ServiceObject(char const* group, char const* name, char const* title, unsigned int prio,
                  bool ownsTexts)
        : m_group(group), m_name(name), m_title(title), m_prio(prio), m_predicate(nullptr),
          m_disabled(false), m_selector(false), m_nonpublic(false), m_icon(0), m_groupIcon(0),
          m_ownsTexts(ownsTexts) {
        m_key = makeLookupKey(title);
    }
    ~ServiceObject() override {
        // Containers are deleted last to first, in the same order reset releases them.
        for (unsigned int i = m_containers.size(); i > 0; --i)
            delete m_containers[i - 1];
        delete m_predicate;
        // Only a node-built service frees its texts, which readNode copied with dupString; a
        // code-built service's texts belong to its caller.
        if (m_ownsTexts) {
            free(const_cast<char*>(m_group));
            free(const_cast<char*>(m_name));
            free(const_cast<char*>(m_title));
        }
    }

    // Reads the members of a service node; the texts become the service's.
    void readNode(JSNode* node);

    // Answers SERVICE_INTERFACE_ID with its DescriptorService face and passes every other id to
    // IWindowProducer::cast.
    void* cast(unsigned int id) override {
        return id == SERVICE_INTERFACE_ID ? static_cast<DescriptorService*>(this)
                                          : IWindowProducer::cast(id);
    }
    IBase* produce() override;
    IBase* produce(void*) override { return nullptr; }
    string getKey() override { return m_key; }
    void init() override;
    void start() override;
    void reset() override;
    IWindowProducer* getProducer(string const& key) override;
    void add(CType* container) override;
    void disable() override { m_disabled = true; }
    CType* findContainer(char const* title) override;
    IWindowProducer* findProducer(char const* title) override;
    void setNonpublic() override { m_nonpublic = true; }
    void setSelector() override { m_selector = true; }
    void setIcon(unsigned int icon) override { m_icon = icon; }
    void setGroupIcon(unsigned int icon) override { m_groupIcon = icon; }
    void setPredicate(Predicate* predicate) override {
        delete m_predicate;
        m_predicate = predicate;
    }
    char const* group() override { return m_group; }
    char const* name() override { return m_name; }
    char const* title() override { return m_title; }
    unsigned int prio() override { return m_prio; }
    bool disabled() override { return m_disabled; }
    bool nonpublic() override { return m_nonpublic; }
    bool selector() override { return m_selector; }
    unsigned int containerCount() override { return m_containers.size(); }
    CType* containerAt(unsigned int index) override { return m_containers[index]; }

private:
    void addLauncherEntries();
    IBase* selectorWindow();
    IBase* tableWindow(unsigned int tables);
    IBase* formWindow(unsigned int tables);
    bool predicatePasses() { return !m_predicate || m_predicate->test(nullptr); }
    // The old text is freed before the new heap copy is taken, so a key repeated in the node
    // leaves only its last value.
    void replaceText(char const*& field, JSNode* value) {
        free(const_cast<char*>(field));
        field = value->dupString();
    }

    char const* m_group;
    char const* m_name;
    char const* m_title;
    unsigned int m_prio;
    vector<CType*> m_containers;
    Predicate* m_predicate;
    bool m_disabled;
    bool m_selector;
    bool m_nonpublic;
    unsigned int m_icon;
    unsigned int m_groupIcon;
    string m_key;
    // One per container (the first and the untitled ones empty); built by init.
    vector<Reference<IWindowProducer>> m_producers;
    bool m_ownsTexts;
};

void ServiceObject::readNode(JSNode* node) {
    // A node that is neither an object nor an array has no members to read, leaving the null texts
    // and defaults.
    bool members = node && (node->type == JSNode::OBJECT || node->type == JSNode::ARRAY);
    for (JSNode* child = members ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // Members apply in node order: a repeated key overwrites the earlier value, and a repeated
        // "pred" deletes the earlier predicate through setPredicate.
        if (keyIs(key, "name"))
            replaceText(m_name, child);
        else if (keyIs(key, "group"))
            replaceText(m_group, child);
        else if (keyIs(key, "groupIcon"))
            m_groupIcon = child->getU32(0);
        else if (keyIs(key, "title"))
            replaceText(m_title, child);
        else if (keyIs(key, "prio"))
            m_prio = child->getU32(DEFAULT_PRIO);
        else if (keyIs(key, "pred"))
            setPredicate(createPredicate(child));
        else if (keyIs(key, "nonpublic"))
            m_nonpublic = child->getU32(0) != 0;
        else if (keyIs(key, "icon"))
            m_icon = child->getU32(0);
        else if (keyIs(key, "selector"))
            m_selector = child->getU32(0) != 0;
        else if (keyIs(key, "c") && child->type == JSNode::ARRAY) {
            // Elements of "c" are made and added in order; one the factory cannot make is skipped,
            // and add may still delete one it refuses.
            for (JSNode* element = child->firstChild(); element; element = element->next) {
                CType* container = createCType(element);
                if (container)
                    add(container);
            }
        }
    }
    // Rebuilt because the constructor computed the key while the title was still null.
    m_key = makeLookupKey(m_title);
}

// The container joins and is realized at once, in descriptor order (an
// inheriting map finds its generic map realized); one a descriptor error
// refuses leaves the service before a later container could name it.
void ServiceObject::add(CType* container) {
    // Ownership passes in every case: a refused container, or one that fails to realize, is
    // deleted here, so the caller must not use it after add.
    if (container->refused() || !container->realize()) {
        delete container;
        return;
    }
    m_containers.push_back(container);
}

// A nonpublic service gets no entry. A group takes precedence: the service joins it under its name
// (empty when null) and the group icon is set only when nonzero; without a group, only a named
// service gets an entry.
void ServiceObject::addLauncherEntries() {
    if (m_nonpublic)
        return;
    if (m_group) {
        fieldAddToLauncherGroup(this, m_group, m_name ? m_name : "", m_prio);
        if (m_groupIcon != 0)
            fieldSetLauncherGroupIcon(m_group, spriteIconOrNone(m_groupIcon));
        return;
    }
    if (m_name)
        fieldAddToLauncher(this, m_name, spriteIconOrNone(m_icon), m_prio);
}

// A disabled service skips everything, its producers too, so getProducer and findProducer then
// find only the service itself. Launcher entries are added here only without a predicate; with
// one, start adds them once it passes.
void ServiceObject::init() {
    if (m_disabled)
        return;
    for (CType* container : m_containers)
        container->init();
    if (!m_predicate)
        addLauncherEntries();
    // Cleared so a second init rebuilds rather than appends; the list stays index-aligned with
    // m_containers. Example: containers [A titled, B untitled, C titled] give [empty, empty,
    // producer of C].
    m_producers.clear();
    for (unsigned int i = 0; i < m_containers.size(); ++i) {
        CType* container = m_containers[i];
        if (i == 0 || !container->getTitle()) {
            m_producers.push_back(Reference<IWindowProducer>());
            continue;
        }
        // For a service key K and a container lookup key C the producer's key is "K/C".
        string key = m_key;
        key += "/";
        key += makeLookupKey(container->getTitle());
        m_producers.push_back(Reference<IWindowProducer>(new ContainerProducer(key, container)));
    }
}

void ServiceObject::start() {
    if (m_disabled)
        return;
    // The predicate is judged once here: if it fails, the service gets no launcher entries and its
    // containers are not started; produce tests it again at each call.
    if (m_predicate) {
        if (!m_predicate->test(nullptr))
            return;
        addLauncherEntries();
    }
    for (CType* container : m_containers)
        container->start();
}

// Only the containers' caches are released; the containers stay in the service, which still owns
// them.
void ServiceObject::reset() {
    for (unsigned int i = m_containers.size(); i > 0; --i)
        m_containers[i - 1]->release();
}

IBase* ServiceObject::produce() {
    if (m_disabled || !predicatePasses())
        return nullptr;
    if (m_selector)
        return selectorWindow();
    // Example: containers [table, form, table] count 2 and, the first being a table, give a tabbed
    // table window; [form, table] count 1 and go to formWindow, which passes the count on if its
    // first titled container is a table.
    unsigned int tables = 0;
    for (CType* container : m_containers)
        if (container->isTable())
            ++tables;
    // A nonzero count means at least one container exists, so index 0 is valid here.
    if (tables != 0 && m_containers[0]->isTable())
        return tableWindow(tables);
    return formWindow(tables);
}

// One page per shown container that makes a window.
IBase* ServiceObject::selectorWindow() {
    ISelectorWindow* selector = fieldSelectorWindow(m_title ? m_title : "");
    if (!selector)
        return nullptr;
    for (CType* container : m_containers) {
        if (!shownContainer(container))
            continue;
        // Pages are built with true; a container whose page comes back null is left out.
        IBase* page = container->createWindow(true);
        if (page)
            selector->addPage(container->getTitle(), page, container->getObject());
    }
    selector->showFirstPage();
    return static_cast<IBase*>(selector);
}

// Every container that is not hidden adds itself; several tables get a tab
// each.
IBase* ServiceObject::tableWindow(unsigned int tables) {
    // Tabbed only when more than one container is a table; each table then opens a tab before
    // adding itself, while other containers add themselves without one.
    ITableWindow* window = fieldTableWindow(m_title ? m_title : "", tables > 1);
    if (!window)
        return nullptr;
    for (CType* container : m_containers) {
        if (container->isHidden())
            continue;
        if (tables > 1 && container->isTable())
            window->addTab(container->getTitle());
        container->addTo(window);
    }
    return static_cast<IBase*>(window);
}

// The first titled container's window (a table window when that container
// is a table); an object window gets a button for each later shown
// container that has a producer.
IBase* ServiceObject::formWindow(unsigned int tables) {
    // Untitled containers are skipped entirely; the window comes from the first titled container
    // that yields one.
    IBase* window = nullptr;
    for (unsigned int i = 0; i < m_containers.size(); ++i) {
        CType* container = m_containers[i];
        if (!container->getTitle())
            continue;
        // The first titled container decides: a table hands the service to tableWindow, and a
        // window that is no object window is returned as is, without buttons. A null window lets
        // the next titled container try.
        if (!window) {
            if (container->isTable())
                return tableWindow(tables);
            window = container->createWindow(false);
            if (window && !window->cast(ObjectWindow::ID))
                return window;
            continue;
        }
        // Without init (a disabled service, or before initServices) m_producers is empty, so no
        // buttons are added.
        IWindowProducer* producer = i < m_producers.size() ? m_producers[i].get() : nullptr;
        if (!producer || !shownContainer(container))
            continue;
        // The listener is made from the producer and handed to the button; the local reference is
        // dropped when this iteration ends.
        Reference<EventListener> open(createProducerListener(producer));
        fieldWindowButton(window, container->getTitle(), open.get());
    }
    return window;
}

// Exact comparisons: the service's own key first, then each container producer's "key/container"
// subtype in container order.
IWindowProducer* ServiceObject::getProducer(string const& key) {
    if (key == m_key)
        return this;
    for (Reference<IWindowProducer> const& producer : m_producers)
        if (producer && producer->getSubtype() == key)
            return producer;
    return nullptr;
}

CType* ServiceObject::findContainer(char const* title) {
    for (CType* container : m_containers)
        if (sameText(container->getTitle(), title))
            return container;
    return nullptr;
}

IWindowProducer* ServiceObject::findProducer(char const* title) {
    // A null title, or the first container's title, gives the service itself, whose window leads
    // with that container. Later containers are searched from index 1, only as far as init built
    // producers; only titled ones can match.
    if (!title || (!m_containers.empty() && sameText(m_containers[0]->getTitle(), title)))
        return this;
    for (unsigned int i = 1; i < m_containers.size() && i < m_producers.size(); ++i)
        if (sameText(m_containers[i]->getTitle(), title))
            return m_producers[i];
    return nullptr;
}

// Holds one reference on each service; emptied at exit without destroying
// them (a service may still be referenced by a window being torn down).
vector<DescriptorService*>& serviceList() {
    // The list is made on the heap and never deleted, so no destructor runs over it at exit while
    // windows may still reach services.
    static vector<DescriptorService*>* list = new vector<DescriptorService*>();
    return *list;
}

} // namespace

void addService(DescriptorService* service) {
    // The list's reference is taken before the service is stored; dropServicesAfter gives it back.
    service->addRef();
    serviceList().push_back(service);
}

CService::CService(char const* group, char const* name, char const* title, unsigned int prio)
    : m_service(new ServiceObject(group, name, title, prio, false)) {
    addService(m_service);
}

CService::CService(char const* name, char const* title, unsigned int prio)
    : CService(nullptr, name, title, prio) {}

CService::CService(JSNode* node) {
    // Starts with null texts and the default priority; readNode fills them from the node after the
    // service has joined the list.
    ServiceObject* service = new ServiceObject(nullptr, nullptr, nullptr, DEFAULT_PRIO, true);
    m_service = service;
    addService(m_service);
    service->readNode(node);
}

CService& CService::add(CType& container) {
    // The service takes the container over and may delete it at once (see ServiceObject::add), so
    // the reference must name a heap object the caller no longer uses.
    m_service->add(&container);
    return *this;
}

CService& CService::nonpublic() {
    m_service->setNonpublic();
    return *this;
}

CService& CService::selector() {
    m_service->setSelector();
    return *this;
}

CService& CService::icon(unsigned int number) {
    m_service->setIcon(number);
    return *this;
}

CService& CService::groupIcon(unsigned int number) {
    m_service->setGroupIcon(number);
    return *this;
}

CService& CService::on(Predicate* predicate) {
    m_service->setPredicate(predicate);
    return *this;
}

DescriptorService* getService(char const* group, char const* name) {
    // A null name matches nothing, not even services without a name.
    if (!name)
        return nullptr;
    for (DescriptorService* service : serviceList()) {
        // A null group matches only services without one; otherwise the group must be equal. The
        // first match in creation order wins, so a later service with the same group and name is
        // never returned.
        bool groupMatches = group ? sameText(service->group(), group) : !service->group();
        if (groupMatches && sameText(service->name(), name))
            return service;
    }
    return nullptr;
}

void disableService(char const* group, char const* name) {
    DescriptorService* service = getService(group, name);
    if (service)
        service->disable();
}

void initServices() {
    // The size is read at each step, so a service appended while the list is walked is reached as
    // well.
    for (unsigned int i = 0; i < serviceList().size(); ++i)
        serviceList()[i]->init();
}

void startServices() {
    for (unsigned int i = 0; i < serviceList().size(); ++i)
        serviceList()[i]->start();
}

void shutdownServices() {}

unsigned int serviceCount() {
    return serviceList().size();
}

DescriptorService* serviceAt(unsigned int index) {
    // The index must be below serviceCount().
    return serviceList()[index];
}

void dropServicesAfter(unsigned int count) {
    vector<DescriptorService*>& list = serviceList();
    while (list.size() > count) {
        // Each service leaves the list before its reference is released, so whatever the release
        // sets off sees a list without it.
        DescriptorService* service = list[list.size() - 1];
        list.pop_back();
        service->release();
    }
}

namespace {

// The provider "srvc": the window manager reopens a saved service window
// through the key its producer saved.
class ServiceProvider : public IObjectProvider {
public:
    void provide(string const& key, unsigned int, IObjectConsumer* consumer) override {
        IWindowProducer* found = nullptr;
        // Services are asked in list order and the first non-null producer wins; the second
        // argument is ignored, and the consumer is answered at once, with null when no service
        // knows the key.
        for (unsigned int i = 0; i < serviceList().size() && !found; ++i)
            found = serviceList()[i]->getProducer(key);
        consumer->consume(found);
    }
};

IObjectProvider* g_serviceProvider = nullptr;

} // namespace

void registerServiceProvider() {
    // Repeat calls return here; the provider stays registered and referenced for the rest of the
    // process.
    if (g_serviceProvider)
        return;
    g_serviceProvider = new ServiceProvider;
    // The global keeps its own reference on the provider.
    g_serviceProvider->addRef();
    registerProvider(SERVICE_PROVIDER_NAME, g_serviceProvider);
}
