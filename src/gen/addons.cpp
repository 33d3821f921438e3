// The set of descriptor base names of the connected device.
#include "gen/addons.h"

namespace {

vector<string>& addonNames() {
    static vector<string> names;
    return names;
}

} // namespace

void setAddonNames(vector<string> const& baseNames) {
    addonNames() = baseNames;
}

bool hasAddon(string const& name) {
    for (string const& listed : addonNames()) {
        if (listed == name)
            return true;
    }
    return false;
}
