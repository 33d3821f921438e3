// The age convertor: a device time stamp (uptime seconds times the divisor)
// shown as the time elapsed since then. Its own notifier fires about once a
// second while anybody listens, so that shown ages stay current. Display
// only: typed text is never accepted.
#pragma once

#include "values/convertor.h"

// unsigned int value; 0xFFFFFFFF (or a quotient of 0xFFFFFFFF) is no stamp.
// A divisor of 0 counts as 1.
IConvertor* ageConvertor(unsigned int divisor);
