// Streamed loading of a descriptor file into services (see descriptor_load.h).
#include "app/descriptor_load.h"

bool loadDescriptorFile(string const&) {
    return false;
}
