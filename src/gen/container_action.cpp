// The action container (see container_action.h).
#include "gen/container_action.h"

#include "base/stream.h"
#include "data/change_events.h"
#include "data/object_action.h"
#include "values/device_clock.h"
#include "gen/container_item.h"
#include "gen/container_open_button.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"
#include "objwin/object_pane.h"
#include "uik/event.h"
#include "uik/window.h"

#include <stdlib.h>

namespace {

// These are the commands used when neither commands() nor the descriptor gives others;
// DEFAULT_REFRESH is the poll interval handed to setInterval.
unsigned int const CMD_START = 0xFE000Fu;
unsigned int const CMD_POLL = 0xFE0010u;
unsigned int const CMD_CANCEL = 0xFE0011u;
unsigned int const DEFAULT_REFRESH = 1000;

} // namespace

// The reply type is made here and deleted in the destructor; until reply() is called, add goes to
// the action's own type.
CAction::CAction()
    : m_action(nullptr), m_reply(ctype()), m_addTarget(this), m_uptimeName(nullptr),
      m_uptimeSlot(nullptr), m_refresh(DEFAULT_REFRESH), m_startCommand(CMD_START),
      m_pollCommand(CMD_POLL), m_cancelCommand(CMD_CANCEL), m_autoClose(false), m_nonPublic(false) {
}

// This drops the action reference taken in init if release has not already dropped it.
CAction::~CAction() {
    if (m_action)
        m_action->release();
    delete m_reply;
    free(m_uptimeName);
}

CAction* caction(char const* title) {
    CAction* action = new CAction;
    if (title)
        action->title(title);
    return action;
}

CAction& CAction::path(unsigned int first, unsigned int second, unsigned int third) {
    setPath(containerPath(first, second, third));
    return *this;
}

CAction& CAction::path(unsigned int first, unsigned int second) {
    return path(first, second, PATH_END);
}

// After reply() is called, every slot, list and condition goes to the reply type, and nothing
// switches back to the request.
CAction& CAction::add(Slot& slot) {
    if (m_addTarget == this)
        CType::add(slot);
    else
        m_addTarget->add(slot);
    return *this;
}

CAction& CAction::add(bool when, Slot& slot) {
    return when ? add(slot) : *this;
}

CAction& CAction::add(SlotList const& list) {
    if (m_addTarget == this)
        CType::add(list);
    else
        m_addTarget->add(list);
    return *this;
}

CAction& CAction::add(SlotCondition& condition) {
    if (m_addTarget == this)
        CType::add(condition);
    else
        m_addTarget->add(condition);
    return *this;
}

CAction& CAction::reply() {
    m_addTarget = m_reply;
    return *this;
}

// Calling again replaces the earlier name. The name is looked up among the reply's slots only in
// realize, so it must be set before that.
CAction& CAction::uptime(char const* slotName) {
    free(m_uptimeName);
    m_uptimeName = copyText(slotName);
    return *this;
}

CAction& CAction::autoRefresh(unsigned int interval) {
    m_refresh = interval;
    return *this;
}

CAction& CAction::commands(unsigned int start, unsigned int poll, unsigned int cancel) {
    m_startCommand = start;
    m_pollCommand = poll;
    m_cancelCommand = cancel;
    return *this;
}

CAction& CAction::autoClose(bool on) {
    m_autoClose = on;
    return *this;
}

CAction& CAction::nonPublic(bool on) {
    m_nonPublic = on;
    return *this;
}

// The action's own type must realize with a path before the reply gets a copy of it and is made
// read-only. A reply that fails to realize refuses the action, but the uptime check still runs.
bool CAction::realize() {
    if (realized())
        return !refused();
    defaultNameToTitle(*this);
    if (!requirePath(*this) || !CType::realize())
        return false;
    m_reply->setPath(copyPath(path()));
    m_reply->readOnly(true);
    if (!m_reply->realize())
        refuse();
    // For example, uptime naming a reply slot that holds no 32-bit number leaves the slot null,
    // asserts and refuses.
    m_uptimeSlot = m_uptimeName ? m_reply->slot(m_uptimeName) : nullptr;
    // The uptime is a 32-bit number: a missing slot, or one whose value is
    // not one, would have it written nowhere or over another value.
    if (m_uptimeName && (!m_uptimeSlot || !holdsU32(m_uptimeSlot))) {
        m_uptimeSlot = nullptr;
        DESCRIPTOR_ASSERT();
        refuse();
    }
    return !refused();
}

// The request comes from the action's own type and the reply from the reply type, both at the
// action's path.
IObjectAction* CAction::createAction() {
    IObjectAction* action = createObjectAction(create(), m_reply->create(), path());
    action->setInterval(m_refresh);
    action->setStartCommand(m_startCommand, true);
    action->setPollCommand(m_pollCommand, true);
    action->setCancelCommand(m_cancelCommand, true);
    return action;
}

// The action is made once, only for a realized and unrefused container, and m_action keeps the
// reference taken here.
void CAction::init() {
    if (m_action || !realized() || refused())
        return;
    m_action = createAction();
    m_action->addRef();
}

// The base type is released first, then the action, then the reply type.
void CAction::release() {
    CType::release();
    if (m_action) {
        m_action->release();
        m_action = nullptr;
    }
    m_reply->release();
}

void CAction::addTo(IBase* window) {
    if (!m_nonPublic)
        addOpenObjectButton(window, this);
}

// A non-public container, or one not yet initialized, makes no window.
IBase* CAction::createWindow(bool) {
    return m_nonPublic || !m_action ? nullptr : createPane(m_action);
}

IObject* CAction::getObject() {
    return m_action ? m_action->getRequest() : nullptr;
}

// The object is ignored: each call opens a new window over the one shared action.
IWindow* CAction::openObject(IObject*, bool) {
    return m_action ? createWindow(m_action) : nullptr;
}

IWindow* CAction::createWindow(IObjectAction* action) {
    IObjectPane* pane = createPane(action);
    return pane ? static_cast<IWindow*>(pane->cast(IWindow::ID)) : nullptr;
}

// The started listener exists only when there is an uptime slot. The request fields go in
// editable; the reply is then reset to its defaults, made the pane's object, given read-only
// fields, and the pane reloads.
IObjectPane* CAction::createPane(IObjectAction* action) {
    Reference<EventListener> started;
    if (m_uptimeSlot)
        started = createMemberListener(this, &CAction::onStarted);
    Reference<EventListener> reset(createMemberListener(this, &CAction::resetReply));
    IObjectPane* pane = fieldActionWindow(action, 0, true, started, reset, m_autoClose);
    addViews(pane, action->getRequest(), false);
    IObject* reply = action->getReply();
    m_reply->reset(reply);
    pane->setObject(reply);
    m_reply->addViews(pane, reply, true);
    pane->reload();
    return pane;
}

void CAction::onStarted(IBase* event) {
    if (!m_action || !m_uptimeSlot || (event && asResultEvent(event)->failed()))
        return;
    // The uptime is written straight into the reply's record at the slot's value; realize made
    // sure that value holds a 32-bit number.
    unsigned char* record = CType::recordOf(m_action->getReply());
    *static_cast<unsigned int*>(m_uptimeSlot->valueIn(record)) = deviceUptime();
}

void CAction::resetReply(IBase*) {
    if (m_action)
        m_reply->reset(m_action->getReply());
}

// --- descriptor reader ---

void CAction::readNode(JSNode* node) {
    // The common keys are read here; the returned "c" list goes to the reply only after the
    // action's own keys.
    JSNode* list = setupFromNode(node);
    JSNode* request = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        // The switch picks a case by leadWord, and keyIs then checks the whole key, so
        // "autorefresh" and "autoclose" share one case.
        switch (leadWord(key)) {
        case keyWord("requ"):
            if (keyIs(key, "request") && child->type == JSNode::ARRAY)
                request = child;
            break;
        case keyWord("nonp"):
            if (keyIs(key, "nonpublic"))
                m_nonPublic = child->getU32(0) != 0;
            break;
        case keyWord("auto"):
            if (keyIs(key, "autorefresh"))
                m_refresh = child->getU32(DEFAULT_REFRESH);
            else if (keyIs(key, "autoclose"))
                m_autoClose = child->getU32(0) != 0;
            break;
        case keyWord("star"):
            if (keyIs(key, "startcmd"))
                m_startCommand = child->getU32(CMD_START);
            break;
        case keyWord("poll"):
            if (keyIs(key, "pollcmd"))
                m_pollCommand = child->getU32(CMD_POLL);
            break;
        case keyWord("canc"):
            if (keyIs(key, "cancelcmd"))
                m_cancelCommand = child->getU32(CMD_CANCEL);
            break;
        case keyWord("upti"):
            // A non-string uptime is ignored; uptime() keeps its own copy of the text.
            if (keyIs(key, "uptime") && child->type == JSNode::STRING)
                uptime(child->value.text);
            break;
        default:
            break;
        }
    }
    if (list)
        readIntoType(list, *m_reply);
    // The request array is read last and may be null.
    addSlotsFromNode(node, request);
}

// The result is never null, even for a null node.
CType* actionContainerFromNode(JSNode* node) {
    CAction* action = new CAction;
    action->readNode(node);
    return action;
}
