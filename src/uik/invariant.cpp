// The toolkit's assertion stop.
#include "uik/invariant.h"

#include "base/heap.h"
#include "base/stream.h"

void toolkitAssert(char const* path, unsigned int line) {
    logStream << "ASSERT in " << path << ":" << line << endl;
    assertFailed("toolkit invariant", path, line);
}
