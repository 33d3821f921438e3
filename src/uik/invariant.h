// Broken internal invariants of the toolkit: the log line "ASSERT in " with
// the source path and line, then the end of the process.
#pragma once

[[noreturn]] void toolkitAssert(char const* path, unsigned int line);
