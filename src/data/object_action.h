// Object actions: one long-running device command with progress. The action
// starts the command with its request object's fields, then polls the run
// by its id one interval after each answer, copying every answer into its
// reply object, until the device reports STD_FINISHED, the device fails, or
// the user cancels; the run is closed with the cancel command either way.
// All its traffic goes through the global endpoint.
#pragma once

#include "data/object.h"

unsigned int const OBJECT_ACTION_ID = 1012;

class IObjectAction : public IObjectOwner {
public:
    // Asks the device which of the three commands the user may run.
    virtual void fetchPolicies() = 0;
    // Milliseconds between an answer and the next poll.
    virtual void setInterval(unsigned int interval) = 0;
    // Told with a RunningEvent when a run begins and ends.
    virtual void setStateListener(EventListener* listener) = 0;
    virtual void clearStateListener() = 0;
    virtual IObject* getRequest() = 0;
    virtual IObject* getReply() = 0;
    virtual void setStartCommand(unsigned int command, bool enabled) = 0;
    virtual void setPollCommand(unsigned int command, bool enabled) = 0;
    virtual void setCancelCommand(unsigned int command, bool enabled) = 0;
    // A run id chosen by the caller, sent with the start command.
    virtual void setId(unsigned int id) = 0;
    // Ends any run, then starts one; done (may be null) hears the start's
    // outcome once.
    virtual void start(EventListener* done) = 0;
    // Ends the run in progress (if any); done hears success at once.
    virtual void cancel(EventListener* done) = 0;
    // Told whenever the reply object changed.
    virtual void addResultListener(EventListener* listener) = 0;
    virtual void removeResultListener(EventListener* listener) = 0;
};

inline IObjectAction* asObjectAction(IBase* base) {
    return base ? static_cast<IObjectAction*>(base->cast(OBJECT_ACTION_ID)) : nullptr;
}

// A new action (count 0) over the two objects (both given; the action
// becomes their owner) at the path (kept by pointer: it must outlive the
// action). Nothing is sent.
IObjectAction* createObjectAction(IObject* request, IObject* reply, unsigned int const* path);
