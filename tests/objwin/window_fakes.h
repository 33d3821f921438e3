// Fakes for the object windows' tests: a named record without fields and an
// action that counts what the window asks of it and lets the test tell the
// window's listeners when a run begins or ends and when the reply changed.
#pragma once

#include "base/vector.h"
#include "data/change_events.h"
#include "data/object.h"
#include "data/object_action.h"
#include "data/running_event.h"

#include <string>

// Stands in for the action behind an object window in tests. FakeAction owns a request and a reply
// NamedRecord and sets itself as the owner of both. Listeners the window adds on the reply go into
// the result list, which changed() notifies. The state listener gets RunningEvents from
// tellRunning. start only counts, logs and keeps its done listener so the test can end the run
// later, while cancel answers at once.
class NamedRecord : public IObject {
public:
    explicit NamedRecord(char const* name) : name(name) {}
    IPacker* getPacker() override { return nullptr; }
    string getName() override { return name; }
    string name;
    string detail;
};

// The Reference holds the event for the whole call, whether or not there is a listener to deliver
// it to.
inline void fire(EventListener* listener, IBase* event) {
    Reference<IBase> hold(event);
    if (listener)
        listener->onEvent(event);
}

class FakeAction : public IObjectAction {
public:
    FakeAction() : request(new NamedRecord("Ping")), reply(new NamedRecord("Ping reply")) {
        request->setOwner(this);
        reply->setOwner(this);
    }
    // Only listeners on the reply are kept; one asked for on the request or any other object is
    // ignored.
    void addListener(IObject* object, EventListener* l) override {
        if (object == reply.get())
            addResultListener(l);
    }
    void removeListener(IObject* object, EventListener* l) override {
        if (object == reply.get())
            removeResultListener(l);
    }
    void commit(IObject*, EventListener*) override {}
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "fake"; }
    // Every result listener hears of a change, whichever object is passed in, with the action
    // itself as the source.
    void changed(IObject*) override { tellChanged(results, static_cast<IObjectAction*>(this)); }
    void fetchPolicies() override {}
    void setInterval(unsigned int) override {}
    void setStateListener(EventListener* l) override { state = l; }
    void clearStateListener() override { state = nullptr; }
    IObject* getRequest() override { return request; }
    IObject* getReply() override { return reply; }
    void setStartCommand(unsigned int, bool) override {}
    void setPollCommand(unsigned int, bool) override {}
    void setCancelCommand(unsigned int, bool) override {}
    void setId(unsigned int) override {}
    // Nothing runs here: the test fires startDone itself to end the run, and log gains one entry
    // for each start.
    void start(EventListener* done) override {
        ++starts;
        startDone = done;
        log += "start;";
    }
    // Unlike start, cancel answers its done listener at once with a fresh event.
    void cancel(EventListener* done) override {
        ++cancels;
        fire(done, createEvent());
    }
    void addResultListener(EventListener* l) override {
        results.push_back(Reference<EventListener>(l));
    }
    // Only the first match is removed, so a listener added twice stays once; a listener that is
    // not there changes nothing.
    void removeResultListener(EventListener* l) override {
        for (unsigned int i = 0; i < results.size(); ++i)
            if (results[i].get() == l) {
                results.erase(results.begin() + i);
                return;
            }
    }
    // The run began or ended, as the device told it.
    void tellRunning(bool running) { fire(state, new RunningEvent(running)); }

    Reference<NamedRecord> request;
    Reference<NamedRecord> reply;
    Reference<EventListener> state;
    Reference<EventListener> startDone;
    vector<Reference<EventListener>> results;
    // The tests read these counts to see how often the window started or cancelled the action.
    int starts = 0;
    int cancels = 0;
    std::string log;
};
