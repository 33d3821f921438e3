// The toolkit's assertion stop.
#include "uik/invariant.h"

#include "base/heap.h"
#include "base/stream.h"

void toolkitAssert(char const* path, unsigned int line) {
    logStream << "ASSERT in " << path << ":" << line << endl;
    // The process ends next: the error stream carries the line as well, for
    // whoever watches the program without its log.
    errorStream << "ASSERT in " << path << ":" << line << endl;
    // The fatal stop, which the crash reporter catches and reports; the C
    // library's assertion handler would show its own box and wait for a user.
    fatalStop("toolkit invariant");
}
