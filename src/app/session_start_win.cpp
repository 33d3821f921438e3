// The session start (see session_start.h). In the connect window it finds
// the connection logged in and the descriptors current; in a child process
// it takes the handed-over connection and keys, brings the descriptor cache
// up to date against the list the parent fetched, and only then loads.
#include <windows.h>

#include "app/session_start.h"

#include "app/descriptor_cache.h"
#include "app/descriptor_load.h"
#include "app/main_window.h"
#include "app/request.h"
#include "app/session_start_load.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "link/connection.h"
#include "link/file_fetcher.h"
#include "link/handover.h"
#include "link/legacy_proxy.h"
#include "link/log_dump.h"
#include "link/looper.h"
#include "link/session_proxy.h"
#include "uik/app.h"
#include "uik/window.h"

namespace {

// The cache of the started session stays until the main window ends.
Reference<DescriptorCache> g_sessionCache;

// Notes that the connection went down while the child waits for its files.
class ClosedWatch : public EventListener {
public:
    bool closed = false;
    void onEvent(IBase* event) override {
        if (asConnectionEvent(event)->getState() == CONNECTION_CLOSED)
            closed = true;
    }
};

void logProxyState(kx::message const& request) {
    if (!request.hasValue(handover::SESSION_PROXY_STATE))
        return;
    dumpForLog(logStream, request.getMessage(handover::SESSION_PROXY_STATE));
}

// The link and keys a parent handed over, or those of this process given
// again in the request. False when the connection could not be taken over.
bool restoreLink(kx::message& request, Connection* connection) {
    if (!connection && request.hasValue(handover::SESSION_CONNECTION)) {
        logProxyState(request);
        // Also installs the legacy layer and restores the proxy's keys.
        if (!startHandedOverSession(request)) {
            logStream << "ERROR: could not take the connection over" << endl;
            return false;
        }
        return true;
    }
    if (request.getBool(handover::SESSION_LEGACY, false) && !isLegacyProxy(getLooper()->getProxy()))
        installLegacyProxy();
    if (request.hasValue(handover::SESSION_PROXY_STATE)) {
        logProxyState(request);
        getLooper()->getProxy()->restoreState(request.getMessage(handover::SESSION_PROXY_STATE));
        request.removeValue(handover::SESSION_PROXY_STATE);
    }
    return true;
}

// The fetcher the connect sequence would pick: the link's own file channel
// on a legacy link reached directly, the device's file service otherwise.
IFileFetcher* createSessionFetcher(kx::message const& request) {
    bool legacy = request.getBool(handover::SESSION_LEGACY, false);
    if (legacy && getLooper()->getProxy()->getAgent() == NO_AGENT)
        return createFileFetcher(getConnection());
    return createMessageFileFetcher();
}

// Checks the cache against the list the parent fetched and runs the loop
// until every file that was not current has arrived. False on an error of
// the cache or a lost connection.
bool bringCacheUpToDate(DescriptorCache* cache, kx::message& request) {
    vector<unsigned char> list = request.getRaw(req::REQ_DESCRIPTOR_LIST);
    request.removeValue(req::REQ_DESCRIPTOR_LIST);
    unsigned int needs = cache->checkIndex(list.data(), list.size());
    logStream << "needs to download " << needs << endl;
    Reference<ClosedWatch> watch(new ClosedWatch());
    Connection* connection = getConnection();
    if (connection)
        connection->addListener(watch);
    while (cache->error().empty() && cache->next() < cache->fileCount() && !watch->closed)
        processNextMessage();
    if (connection && getConnection() == connection)
        connection->removeListener(watch);
    if (!cache->error().empty()) {
        logStream << "ERROR: " << cache->error() << endl;
        return false;
    }
    if (watch->closed) {
        logStream << "ERROR: connection closed while fetching descriptors" << endl;
        return false;
    }
    return true;
}

} // namespace

bool startSession(kx::message const& original, IWindow* connectWindow, DescriptorCache* cache,
                  Connection* connection) {
    kx::message request(original);
    if (!restoreLink(request, connection))
        return false;
    getLogin()->setLogin(request.getString(req::REQ_LOGIN), request.getString(req::REQ_PASSWORD),
                         request);
    Reference<DescriptorCache> made;
    if (!cache) {
        made = new DescriptorCache(createSessionFetcher(request));
        cache = made.get();
        if (request.hasValue(req::REQ_DESCRIPTOR_LIST) && !bringCacheUpToDate(cache, request))
            return false;
    }
    if (!loadSessionDescriptors(request, cache, loadDescriptorFile))
        return false;
    // Only a started session keeps it: after a failure the connect window
    // lets its cache go (and with it any transfer).
    g_sessionCache = cache;
    if (connectWindow) {
        connectWindow->destroy();
        setMainWindow(nullptr);
    }
    logStream << "run" << endl;
    initApplication(request);
    return true;
}

void releaseSessionCache() {
    g_sessionCache = nullptr;
}
