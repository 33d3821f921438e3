// The descriptor loading step of the session start, apart from the windows
// so that it runs in the portable build: the files the command line named,
// or the cached set of the device. A failed load takes back the services it
// made, so that the connect window's next attempt starts from a clean list.
#pragma once

#include "base/message.h"
#include "base/string.h"

class DescriptorSource;

// Reads one descriptor file into services; false on a failure.
typedef bool (*DescriptorFileLoader)(string const& path);

// Every file of REQ_DESCRIPTORS when the request names any (each is tried;
// false when one failed), otherwise the source's own set. On false the
// global service list is as it was before the call.
bool loadSessionDescriptors(kx::message const& request, DescriptorSource* source,
                            DescriptorFileLoader loadFile);
