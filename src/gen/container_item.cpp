// The item container (see container_item.h).
#include "gen/container_item.h"

#include "base/stream.h"
#include "data/object_holder.h"
#include "gen/container_open_button.h"
#include "gen/descriptor_error.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/predicate.h"
#include "objwin/object_window.h"

#include <stdlib.h>

// Always four words, the last PATH_END. The two-word path overloads pass PATH_END as the third
// word, so the path ends after two.
unsigned int* containerPath(unsigned int first, unsigned int second, unsigned int third) {
    unsigned int* path = static_cast<unsigned int*>(malloc(4 * sizeof(unsigned int)));
    path[0] = first;
    path[1] = second;
    path[2] = third;
    path[3] = PATH_END;
    return path;
}

void readHeldObject(IObjectHolder* holder) {
    if (!holder->open())
        holder->refresh(0);
}

// A container with no title and no name stays nameless.
void defaultNameToTitle(CType& type) {
    if (!type.getName() && !type.nameSlot() && type.getTitle())
        type.name(type.getTitle(), static_cast<Slot*>(nullptr), nullptr);
}

// Returning false lets each caller's realize stop before CType::realize.
bool requirePath(CType& type) {
    if (type.path())
        return true;
    DESCRIPTOR_ASSERT();
    type.refuse();
    return false;
}

// Both commands start at CONTAINER_COMMAND_UNSET, which makeHolder leaves out; 0xFFFFFFFF, which
// readNode and the read-only rule write, is a different value and is passed on to the holder.
CItem::CItem()
    : m_holder(nullptr), m_started(false), m_autoRefresh(0), m_refreshFilter(0),
      m_setCommand(CONTAINER_COMMAND_UNSET), m_getCommand(CONTAINER_COMMAND_UNSET),
      m_autoStart(false), m_holderFlag(false) {}

CItem::~CItem() {
    if (m_holder)
        m_holder->release();
}

CItem* citem(char const* title) {
    CItem* item = new CItem;
    item->title(title);
    return item;
}

CItem& CItem::path(unsigned int first, unsigned int second, unsigned int third) {
    setPath(containerPath(first, second, third));
    return *this;
}

CItem& CItem::path(unsigned int first, unsigned int second) {
    return path(first, second, PATH_END);
}

CItem& CItem::autoRefresh(unsigned int interval, unsigned int filter) {
    m_autoRefresh = interval;
    m_refreshFilter = filter;
    return *this;
}

CItem& CItem::setCommand(unsigned int command) {
    m_setCommand = command;
    return *this;
}

CItem& CItem::getCommand(unsigned int command) {
    m_getCommand = command;
    return *this;
}

CItem& CItem::autoStart(bool on) {
    m_autoStart = on;
    return *this;
}

CItem& CItem::holderFlag(bool on) {
    m_holderFlag = on;
    return *this;
}

// With no predicate, the item always passes; the predicate is tested with no object.
bool CItem::predicatePasses() {
    return !getPredicate() || getPredicate()->test(nullptr);
}

// Does nothing when a holder exists, when the item is refused or when it has no path, so it can be
// called from init, start and getHolder alike.
void CItem::makeHolder() {
    if (m_holder || refused() || !path())
        return;
    m_holder = createObjectHolder(create(), path(), m_holderFlag);
    m_holder->addRef();
    if (m_autoRefresh != 0)
        m_holder->setRefresh(m_autoRefresh, m_refreshFilter);
    if (m_setCommand != CONTAINER_COMMAND_UNSET)
        m_holder->setSetCommand(m_setCommand, true);
    if (m_getCommand != CONTAINER_COMMAND_UNSET)
        m_holder->setGetCommand(m_getCommand, true);
    // Last, so that a read-only item never writes whatever "setcmd" says.
    if (isReadOnly())
        m_holder->setSetCommand(0xFFFFFFFFu, false);
}

// Autostart items are read by start: a gated autostart item asked for before start gets its holder
// unread, and start reads it later. With no holder and no predicate, null is returned, since init
// would have made one if it could.
IObjectHolder* CItem::getHolder() {
    if (m_holder) {
        if (!m_autoStart)
            readHeldObject(m_holder);
        return m_holder;
    }
    if (!getPredicate())
        return nullptr;
    makeHolder();
    if (m_holder && (m_started || !m_autoStart))
        readHeldObject(m_holder);
    return m_holder;
}

bool CItem::realize() {
    defaultNameToTitle(*this);
    if (!requirePath(*this))
        return false;
    return CType::realize();
}

// Only ungated items make their holder here; gated ones wait for start or getHolder.
void CItem::init() {
    if (!getPredicate())
        makeHolder();
}

// A failing predicate still marks the item started, so a holder that getHolder makes later is read
// at once; getHolder does not test the predicate itself.
void CItem::start() {
    if (!predicatePasses()) {
        m_started = true;
        return;
    }
    if (getPredicate())
        makeHolder();
    if (m_holder && m_autoStart)
        readHeldObject(m_holder);
    m_started = true;
}

// A later start or getHolder builds a new holder through makeHolder.
void CItem::release() {
    CType::release();
    if (m_holder) {
        m_holder->release();
        m_holder = nullptr;
    }
}

// getHolder here also reads or re-reads the object before the button is added.
void CItem::addTo(IBase* window) {
    if (!predicatePasses() || !getHolder())
        return;
    addOpenObjectButton(window, this);
}

IBase* CItem::createWindow(bool embedded) {
    if (!predicatePasses())
        return nullptr;
    IObject* object = getObject();
    return object ? openObjectWindow(object, embedded) : nullptr;
}

IObject* CItem::getObject() {
    IObjectHolder* holder = getHolder();
    return holder ? holder->getObject() : nullptr;
}

// --- descriptor reader ---

namespace {} // namespace

// The flags record which keys appeared, so the rule after the loop holds whatever order the keys
// come in: {"setcmd": 5} alone leaves the get command at 0xFFFFFFFF, and makeHolder passes that to
// the holder.
void CItem::readNode(JSNode* node) {
    JSNode* list = setupFromNode(node);
    bool setGiven = false;
    bool getGiven = false;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("auto"):
            if (keyIs(key, "autorefresh"))
                m_autoRefresh = child->getU32(0);
            else if (keyIs(key, "autostart"))
                m_autoStart = child->getU32(0) != 0;
            break;
        case keyWord("refr"):
            if (keyIs(key, "refreshfilter"))
                m_refreshFilter = child->getU32(0);
            break;
        case keyWord("setc"):
            if (keyIs(key, "setcmd")) {
                m_setCommand = child->getU32(0xFFFFFFFFu);
                setGiven = true;
            }
            break;
        case keyWord("getc"):
            if (keyIs(key, "getcmd")) {
                m_getCommand = child->getU32(0xFFFFFFFFu);
                getGiven = true;
            }
            break;
        default:
            break;
        }
    }
    // An object the device only takes is never read back.
    if (setGiven && !getGiven)
        m_getCommand = 0xFFFFFFFFu;
    addSlotsFromNode(node, list);
}

// Never null: a faulty node gives an item that is refused when it is realized.
CType* itemContainerFromNode(JSNode* node) {
    CItem* item = new CItem;
    item->readNode(node);
    return item;
}
