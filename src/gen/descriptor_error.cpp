// The log line of descriptor errors.
#include "gen/descriptor_error.h"

#include "base/stream.h"
#include "gen/ctype.h"
#include "gen/slot.h"

#include <string.h>

void descriptorAssert(char const* file, unsigned int line) {
    char const* src = strstr(file, "src/");
    logStream << "ASSERT in " << (src ? src + 4 : file) << ":" << line << endl;
}

void refuseType(SlotMaster* master, char const* file, unsigned int line) {
    descriptorAssert(file, line);
    if (CType* type = master->getCType())
        type->refuse();
}
