// Provider names of the single-object models.
#include "data/model_name.h"

#include "base/vector.h"
#include "link/handler.h"
#include "uik/pack.h"

string modelProviderName(unsigned int const* path, unsigned int marker) {
    vector<unsigned int> hops;
    for (unsigned int const* hop = path; *hop != PATH_END; ++hop)
        hops.push_back(*hop);
    // The marker takes the place of the end mark after the last hop, so the end mark itself is
    // never packed.
    hops.push_back(marker);
    return packArray16(hops);
}
