// Writing a whole run of bytes to a C runtime file descriptor.
#pragma once

// Writes all n bytes, retrying interrupted writes; false when a write fails
// or takes nothing.
bool writeFully(int fd, char const* bytes, unsigned int n);
