// The log line of descriptor errors.
#include "gen/descriptor_error.h"

#include "base/stream.h"
#include "gen/ctype.h"
#include "gen/slot.h"

#include <string.h>

namespace {

// Counts assert lines. It only ever grows, so a caller can compare two readings to tell whether
// faults came in between.
unsigned int g_faults = 0;

} // namespace

unsigned int descriptorFaultCount() {
    return g_faults;
}

void descriptorAssert(char const* file, unsigned int line) {
    ++g_faults;
    // The first "src/" in the path is cut off: "/build/src/gen/x.cpp" logs "gen/x.cpp". A path
    // without it is logged whole.
    char const* src = strstr(file, "src/");
    logStream << "ASSERT in " << (src ? src + 4 : file) << ":" << line << endl;
}

void refuseType(SlotMaster* master, char const* file, unsigned int line) {
    descriptorAssert(file, line);
    if (CType* type = master->getCType())
        type->refuse();
}
