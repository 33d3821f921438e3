// The HTTP downloader's portable rules (see http_fetch_rules.h).
#include "app/http_fetch_rules.h"

namespace {

// The only status whose body is kept.
unsigned int const TAKEN_STATUS = 200;

} // namespace

// Any status but 200 gives a failure text: 404 gives "HTTP 404", and a status that could not be
// read, passed as 0, gives "HTTP 0".
string httpStatusFailure(unsigned int status) {
    if (status == TAKEN_STATUS)
        return string();
    return string("HTTP ") + toString(status);
}

bool httpBodyWhole(unsigned int received, unsigned int contentLength) {
    // With 1000 announced, 1000 received is whole and 700 is not; with 0 announced, any count is
    // whole.
    return contentLength == 0 || received == contentLength;
}

string textBeforeCarriageReturn(char const* text, unsigned int length) {
    unsigned int n = 0;
    while (n < length && text[n] != '\r' && text[n] != '\0')
        ++n;
    return string(text, n);
}

unsigned int packCompletion(bool succeeded, unsigned int error) {
    // The success flag takes bit 0: success with error 5 packs to 11, which the two readers below
    // split back into true and 5.
    return (error << 1) | (succeeded ? 1u : 0u);
}

bool completionSucceeded(unsigned int packed) {
    return (packed & 1u) != 0;
}

unsigned int completionError(unsigned int packed) {
    return packed >> 1;
}
