// The action container: a device command started with request parameters,
// polled while it runs, answering with a reply object (a ping, a bandwidth
// test). The request's slots are the container's own; the reply's belong
// to a second, read-only type it owns. Its runtime action is made at init
// and shared by every window that shows it; a reply slot named by
// "uptime" receives the device's uptime when a run starts.
#pragma once

#include "gen/ctype.h"
#include "uik/event.h"

class IObjectAction;
class IObjectPane;
struct JSNode;

class CAction : public CType {
public:
    CAction();
    ~CAction() override;

    using CType::path;
    CAction& path(unsigned int first, unsigned int second, unsigned int third);
    CAction& path(unsigned int first, unsigned int second);
    // Builders on the add target: the action itself, or its reply type
    // after reply().
    CAction& add(Slot& slot);
    CAction& add(bool when, Slot& slot);
    CAction& add(SlotList const& list);
    CAction& add(SlotCondition& condition);
    CAction& reply();
    CAction& uptime(char const* slotName);
    CAction& autoRefresh(unsigned int interval);
    CAction& commands(unsigned int start, unsigned int poll, unsigned int cancel);
    CAction& autoClose(bool on);
    CAction& nonPublic(bool on);

    // A new action over a new request and reply at the path, its poll
    // interval and commands set; no reference taken.
    IObjectAction* createAction();
    // The action window over the action: request form, then the reply's
    // read-only fields.
    IWindow* createWindow(IObjectAction* action);
    // The same window through its pane face.
    IObjectPane* createPane(IObjectAction* action);

    bool realize() override;
    void init() override;
    void release() override;
    void addTo(IBase* window) override;
    IBase* createWindow(bool embedded) override;
    using CType::getObject;
    IObject* getObject() override;
    IWindow* openObject(IObject* object, bool embedded) override;

    CType* replyType() const { return m_reply; }
    IObjectAction* action() const { return m_action; }
    Slot* uptimeSlot() const { return m_uptimeSlot; }

    // The start's reply: unless it failed, the device uptime goes into the
    // reply's uptime slot.
    void onStarted(IBase* event);
    // Right before each start: the reply goes back to its defaults.
    void resetReply(IBase* event);

    // The action keys after the common ones: "c" goes to the reply type,
    // "request" and "alias" to the action.
    void readNode(JSNode* node);

private:
    IObjectAction* m_action;
    CType* m_reply;
    CType* m_addTarget;
    char* m_uptimeName;
    Slot* m_uptimeSlot;
    unsigned int m_refresh;
    unsigned int m_startCommand;
    unsigned int m_pollCommand;
    unsigned int m_cancelCommand;
    bool m_autoClose;
    bool m_nonPublic;
};

// A new action container; a non-null title is set.
CAction* caction(char const* title);
// The action container of a descriptor node; never null.
CType* actionContainerFromNode(JSNode* node);
