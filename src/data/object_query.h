// Object queries: a list of device objects that depends on parameters (a
// search, a scan, a lookup). The parameters live in a request object, the
// answers in a read-only object map of the query's own, and an optional
// status object takes the last record of every answer. Without a start
// command the query lists: the request's fields go with every CMD_GETALL of
// the map. With one it runs: the start command names a run, and the map
// fetches that run's results at the refresh interval until the device
// reports STD_FINISHED, fails, or the user cancels.
#pragma once

#include "data/object.h"

class ObjectMap;

unsigned int const OBJECT_QUERY_ID = 1011;

class IObjectQuery : public IObjectOwner {
public:
    // Interval (ms) and filter of the result map's loads, from the next start.
    virtual void setRefresh(unsigned int interval, unsigned int filter) = 0;
    // Told with a RunningEvent when a run begins and ends.
    virtual void setStateListener(EventListener* listener) = 0;
    virtual void clearStateListener() = 0;
    virtual bool isRunning() = 0;
    virtual IObject* getRequest() = 0;
    virtual ObjectMap* getResults() = 0;
    // May be null.
    virtual IObject* getStatus() = 0;
    virtual void setStartCommand(unsigned int command, bool enabled) = 0;
    virtual void setCancelCommand(unsigned int command, bool enabled) = 0;
    virtual void setGetAllCommand(unsigned int command, bool enabled) = 0;
    // Ends any run, empties the results and starts again; done (may be
    // null) hears once whether the start was taken.
    virtual void start(EventListener* done) = 0;
    virtual void cancel(EventListener* done) = 0;
    // Listeners of all results (the result map's).
    virtual void addResultListener(EventListener* listener) = 0;
    virtual void removeResultListener(EventListener* listener) = 0;
};

inline IObjectQuery* asObjectQuery(IBase* base) {
    return base ? static_cast<IObjectQuery*>(base->cast(OBJECT_QUERY_ID)) : nullptr;
}

// A new query (count 0): request (given) and status (may be null) become
// the query's; the results are made by the factory into an ordered map when
// ordered is set; limit is the most results kept (0: all). path is kept by
// pointer and must outlive the query. Nothing is sent.
IObjectQuery* createObjectQuery(IObject* request, IObjectFactory* factory, IObject* status,
                                unsigned int const* path, bool ordered, unsigned int limit);
