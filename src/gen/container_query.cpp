// The query container (see container_query.h).
#include "gen/container_query.h"

#include "data/object_map.h"
#include "data/object_query.h"
#include "gen/container_item.h"
#include "gen/container_map.h"
#include "gen/container_open_button.h"
#include "gen/container_query_window.h"
#include "gen/field_factory.h"
#include "gen/generic_packer.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"
#include "objwin/object_pane.h"
#include "objwin/table_pane.h"
#include "uik/provider.h"
#include "uik/toolbar.h"

#include <stdlib.h>

namespace {

// NO_COMMAND marks an unset command: no get-all command is sent. A start command equal to
// NO_COMMAND together with refresh 0 makes a single-run pane. DEFAULT_REFRESH is both the starting
// refresh and the fallback for a non-number "autorefresh".
unsigned int const CMD_START = 0xFE000Fu;
unsigned int const CMD_CANCEL = 0xFE0011u;
unsigned int const NO_COMMAND = 0xFFFFFFFFu;
unsigned int const DEFAULT_REFRESH = 1000;

} // namespace

// m_results is an untitled map for the reply slots, and m_status is a plain type for the status
// slots. m_addTarget starts at the query itself, so builder calls fill the request until reply()
// or status() redirects them.
CQuery::CQuery()
    : m_query(nullptr), m_results(cmap(nullptr)), m_status(ctype()), m_addTarget(this),
      m_provider(nullptr), m_nonPublic(false), m_ordered(false), m_autoLimit(0), m_autoClose(false),
      m_autoScroll(false), m_startCommand(CMD_START), m_cancelCommand(CMD_CANCEL),
      m_getAllCommand(NO_COMMAND), m_refresh(DEFAULT_REFRESH), m_refreshFilter(0) {
    // Read-only makes canAdd false for the results, so canClone is false too, and canRemove
    // depends only on their removable flag.
    m_results->readOnly(true);
}

// Covers a query destroyed without release(): the query and the provider registration are let go
// here. The query owns both child types.
CQuery::~CQuery() {
    if (m_query)
        m_query->release();
    if (m_provider) {
        unregisterProvider(m_providerKey, m_provider);
        m_provider->release();
    }
    delete m_results;
    delete m_status;
}

CQuery* cquery(char const* title) {
    CQuery* query = new CQuery;
    if (title)
        query->title(title);
    return query;
}

CQuery& CQuery::path(unsigned int first, unsigned int second, unsigned int third) {
    // The path is shared at once, so maps inheriting from the results find it.
    setPath(containerPath(first, second, third));
    sharePathWithResults();
    return *this;
}

void CQuery::sharePathWithResults() {
    // The results keep a path of their own when they already have one. Otherwise each holds its
    // own copy.
    if (path() && !m_results->path())
        m_results->setPath(copyPath(path()));
}

CQuery& CQuery::path(unsigned int first, unsigned int second) {
    return path(first, second, PATH_END);
}

CQuery& CQuery::add(Slot& slot) {
    // m_addTarget moves away from the query only in reply() and status(), so request slots must be
    // added before either. The self check calls the base to stay off this override.
    if (m_addTarget == this)
        CType::add(slot);
    else
        target().add(slot);
    return *this;
}

CQuery& CQuery::add(bool when, Slot& slot) {
    // A false condition skips the slot but still returns the query, so chains continue.
    return when ? add(slot) : *this;
}

CQuery& CQuery::add(SlotList const& list) {
    if (m_addTarget == this)
        CType::add(list);
    else
        target().add(list);
    return *this;
}

CQuery& CQuery::add(SlotCondition& condition) {
    if (m_addTarget == this)
        CType::add(condition);
    else
        target().add(condition);
    return *this;
}

CQuery& CQuery::iconOn(char const* slotName) {
    if (m_addTarget == this)
        CType::iconOn(slotName);
    else
        target().iconOn(slotName);
    return *this;
}

CQuery& CQuery::icon(int number, unsigned int key) {
    if (m_addTarget == this)
        CType::icon(number, key);
    else
        target().icon(number, key);
    return *this;
}

CQuery& CQuery::icons(CIconList& table) {
    if (m_addTarget == this)
        CType::icons(table);
    else
        target().icons(table);
    return *this;
}

// Naming follows the current target, like slots.
CQuery& CQuery::name(char const* name, char const* nameValue, char const* prefix) {
    if (m_addTarget == this)
        CType::name(name, nameValue, prefix);
    else
        target().name(name, nameValue, prefix);
    return *this;
}

CQuery& CQuery::reply() {
    m_addTarget = m_results;
    return *this;
}

CQuery& CQuery::status() {
    m_addTarget = m_status;
    return *this;
}

// An untitled query gets the key of an empty title. init registers a provider only when a title
// exists.
string CQuery::lookupKey() const {
    return makeLookupKey(getTitle() ? getTitle() : "");
}

// A second call returns the first answer. defaultNameToTitle runs before the path check.
bool CQuery::realize() {
    if (realized())
        return !refused();
    defaultNameToTitle(*this);
    if (!requirePath(*this) || !CType::realize()) {
        // Maps that inherit from the results go with the query.
        m_results->refuse();
        return false;
    }
    // The path is shared again here because setupFromNode can set it without path().
    sharePathWithResults();
    // Unlike the results, the status always gets a fresh copy of the query's path.
    m_status->setPath(copyPath(path()));
    // Failure of either child refuses both the results and the query.
    if (!m_results->realize() || !m_status->realize()) {
        m_results->refuse();
        refuse();
    }
    return !refused();
}

IObjectQuery* CQuery::createQuery() {
    // Without the results' factory there is no query, and init leaves m_query null.
    IObjectFactory* factory = m_results->getObjectFactory();
    if (!factory)
        return nullptr;
    IObjectQuery* query =
        createObjectQuery(create(), factory, m_status->create(), path(), m_ordered, m_autoLimit);
    query->setStartCommand(m_startCommand, true);
    query->setCancelCommand(m_cancelCommand, true);
    if (m_getAllCommand != NO_COMMAND)
        query->setGetAllCommand(m_getAllCommand, true);
    query->setRefresh(m_refresh, m_refreshFilter);
    return query;
}

void CQuery::init() {
    // init runs once, and only for a realized, unrefused container.
    if (m_query || !realized() || refused())
        return;
    m_query = createQuery();
    if (!m_query)
        return;
    // The container holds its own reference, which release or the destructor drops.
    m_query->addRef();
    if (getTitle()) {
        m_provider = new QueryProvider(this);
        m_provider->addRef();
        // The key is kept so that release and the destructor unregister exactly what was
        // registered.
        m_providerKey = lookupKey();
        registerProvider(m_providerKey, m_provider);
    }
}

// Pointers are nulled so the destructor does not release them a second time.
void CQuery::release() {
    CType::release();
    if (m_query) {
        m_query->release();
        m_query = nullptr;
    }
    if (m_provider) {
        unregisterProvider(m_providerKey, m_provider);
        m_provider->release();
        m_provider = nullptr;
    }
    m_results->release();
    m_status->release();
}

void CQuery::addTo(IBase* window) {
    if (!m_nonPublic)
        addOpenObjectButton(window, this);
}

IBase* CQuery::createWindow(bool) {
    // Gives null before init has made a query, or when init failed.
    return m_nonPublic || !m_query ? nullptr : createPane(m_query);
}

IObject* CQuery::getObject() {
    return m_query ? m_query->getRequest() : nullptr;
}

IObject* CQuery::getObject(unsigned int id) {
    return m_query ? m_query->getResults()->get(id) : nullptr;
}

// The object is ignored: each call opens another window on the same query.
IWindow* CQuery::openObject(IObject*, bool) {
    return m_query ? createWindow(m_query) : nullptr;
}

IWindow* CQuery::createWindow(IObjectQuery* query) {
    IObjectPane* pane = createPane(query);
    return pane ? static_cast<IWindow*>(pane->cast(IWindow::ID)) : nullptr;
}

IObjectPane* CQuery::createPane(IObjectQuery* query) {
    // Example: with "startcmd" set to 0xFFFFFFFF and "autorefresh" set to 0, single is true.
    bool single = m_startCommand == NO_COMMAND && m_refresh == 0;
    IObjectPane* pane =
        fieldQueryWindow(query, static_cast<int>(formLayout()), m_autoClose, m_autoScroll, single);
    addViews(pane, query->getRequest(), false);
    // The results table is flat (no tree mode) and shows the results map's columns.
    if (ITablePane* table = static_cast<ITablePane*>(pane->cast(ITablePane::ID))) {
        table->setTreeMode(false);
        m_results->addColumns(table);
    }
    // Status views are added only when the query gave a status object, and that object becomes the
    // pane's object.
    if (IObject* status = query->getStatus()) {
        pane->setObject(status);
        m_status->addViews(pane, status, false);
    }
    if (getTitle())
        if (IToolbar* toolbar = static_cast<IToolbar*>(pane->cast(IToolbar::ID))) {
            Reference<EventListener> more(new NewQueryWindowListener(this));
            toolbar->addButton(-1, string("New Window"), more.get());
        }
    // The reload comes last, after all views and columns are in place.
    pane->reload();
    return pane;
}

// --- descriptor reader ---

void CQuery::readNode(JSNode* node) {
    // The list node from setupFromNode holds the reply slots and is read into the results map
    // after the loop.
    JSNode* list = setupFromNode(node);
    // Before "generic": maps that inherit from the results take their path.
    sharePathWithResults();
    JSNode* request = nullptr;
    char const* generic = nullptr;
    char const* typeOn = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // The switch on the first four letters only narrows the match; keyIs still checks the
        // whole key.
        switch (leadWord(key)) {
        // The request array is only kept here and read after the family is set.
        case keyWord("requ"):
            if (keyIs(key, "request") && child->type == JSNode::ARRAY)
                request = child;
            break;
        case keyWord("nonp"):
            if (keyIs(key, "nonpublic"))
                m_nonPublic = child->getU32(0) != 0;
            break;
        case keyWord("auto"):
            if (keyIs(key, "autoclose"))
                m_autoClose = child->getU32(0) != 0;
            else if (keyIs(key, "autoscroll"))
                m_autoScroll = child->getU32(0) != 0;
            else if (keyIs(key, "autolimit"))
                m_autoLimit = child->getU32(0);
            else if (keyIs(key, "autorefresh"))
                m_refresh = child->getU32(DEFAULT_REFRESH);
            break;
        case keyWord("orde"):
            if (keyIs(key, "ordered"))
                m_ordered = child->getU32(0) != 0;
            break;
        case keyWord("star"):
            if (keyIs(key, "startcmd"))
                m_startCommand = child->getU32(CMD_START);
            break;
        case keyWord("canc"):
            if (keyIs(key, "cancelcmd"))
                m_cancelCommand = child->getU32(CMD_CANCEL);
            break;
        case keyWord("geta"):
            if (keyIs(key, "getallcmd"))
                m_getAllCommand = child->getU32(NO_COMMAND);
            break;
        case keyWord("refr"):
            if (keyIs(key, "refreshfilter"))
                m_refreshFilter = child->getU32(0);
            break;
        case keyWord("gene"):
            if (keyIs(key, "generic") && child->type == JSNode::STRING)
                generic = child->value.text;
            break;
        case keyWord("type"):
            if (keyIs(key, "typeon") && child->type == JSNode::STRING)
                typeOn = child->value.text;
            break;
        case keyWord("stat"):
            // Status slots go into m_status at once. Elements that make no slot are skipped.
            if (keyIs(key, "status") && child->type == JSNode::ARRAY)
                for (JSNode* element = child->firstChild(); element; element = element->next)
                    if (Slot* slot = slotFromNode(element, nullptr))
                        m_status->add(*slot);
            break;
        default:
            break;
        }
    }
    if (list)
        readIntoType(list, *m_results);
    // The results become generic only when both names are strings. A query reads no "inherit".
    if (generic && typeOn)
        m_results->generic(generic, typeOn);
    // The request array's slots become the query's own slots, which build the request object.
    addSlotsFromNode(node, request);
    // The naming read for the query is handed to the results map once every slot is in place.
    moveNamingTo(*m_results);
}

CType* queryContainerFromNode(JSNode* node) {
    CQuery* query = new CQuery;
    query->readNode(node);
    return query;
}
