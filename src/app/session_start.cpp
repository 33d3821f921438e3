// Placeholder for the session start until its body lands: starts nothing.
#include "app/session_start.h"

#include "base/stream.h"

bool startSession(kx::message const&, IWindow*, DescriptorCache*, Connection*) {
    logStream << "startSession: not available" << endl;
    return false;
}
