// The native build's stand-in for the address view's host look-up: no
// look-up ever starts, so a typed host name stays invalid.

#include "views/ip_address_view.h"

namespace {

class NoHostLookup : public HostLookup {
public:
    bool start(string const&) override { return false; }
    void cancel() override {}
    bool isRunning() override { return false; }
};

} // namespace

HostLookup* createHostLookup(EventListener*) {
    return new NoHostLookup;
}
