// The start-up steps whose parts are not built yet (see program_steps.h):
// each logs that it did nothing.
#include "app/program_steps.h"

#include "base/stream.h"

void createDiscovery() {
    logStream << "createDiscovery: not available" << endl;
}

void releaseDiscovery() {
    logStream << "releaseDiscovery: not available" << endl;
}
