// Reading one descriptor file into services: the file is one array of
// service objects, parsed as a stream in 2048-byte reads; each object element
// becomes a service in the global list and its parse tree is dropped before
// the next element, so a file of any size needs only one element's memory.
#pragma once

#include "base/string.h"

// The size of one read of a descriptor file.
unsigned int const DESCRIPTOR_READ_SIZE = 2048;

// True when the file was read to its end (or to an empty outermost array)
// without a parse error. "could not open <path>" or "parse error" go to the
// error stream on failure.
bool loadDescriptorFile(string const& path);
