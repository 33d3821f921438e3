// The session start's descriptor loading (see session_start_load.h).
#include "app/session_start_load.h"

#include "app/descriptor_cache.h"
#include "app/request.h"
#include "gen/service.h"

namespace {

bool loadNamedFiles(vector<string> const& paths, DescriptorFileLoader loadFile) {
    bool all = true;
    for (unsigned int i = 0; i < paths.size(); ++i) {
        if (!loadFile(paths[i]))
            all = false;
    }
    return all;
}

} // namespace

// The service count taken first marks where this call's services begin, so a failed load drops
// exactly those and keeps any services that were there before.
bool loadSessionDescriptors(kx::message const& request, DescriptorSource* source,
                            DescriptorFileLoader loadFile) {
    // Named files take precedence; the cached source is used only when the request names none, and
    // a null source counts as a failed load.
    unsigned int before = serviceCount();
    vector<string> named = request.getStringArray(req::REQ_DESCRIPTORS);
    bool loaded;
    if (!named.empty())
        loaded = loadNamedFiles(named, loadFile);
    else
        loaded = source && source->load();
    if (!loaded)
        dropServicesAfter(before);
    return loaded;
}
