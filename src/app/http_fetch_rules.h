// The decisions of the HTTP downloader that need no WinINet: which responses
// are taken (only status 200: any other body is an error page and is never
// handed on), whether a body that ended is whole, and how a system message
// text is cut for a status line. Kept apart so they are tested natively.
#pragma once

#include "base/string.h"

// The failure text of a response status ("HTTP 404"); empty for 200.
string httpStatusFailure(unsigned int status);

// Whether a body that has ended after `received` bytes is whole: a length
// the server announced (non-zero) must have arrived exactly; without one,
// the end of the connection is the end of the body.
bool httpBodyWhole(unsigned int received, unsigned int contentLength);

// A message text up to its first carriage return (system messages end in
// CR LF), or to the first NUL within `length`.
string textBeforeCarriageReturn(char const* text, unsigned int length);

// A WinINet completion as one message parameter: whether the operation
// succeeded (the operations fetched with answer a boolean) and its error code
// (WinINet's and the system's codes fit in 31 bits).
unsigned int packCompletion(bool succeeded, unsigned int error);
bool completionSucceeded(unsigned int packed);
unsigned int completionError(unsigned int packed);
