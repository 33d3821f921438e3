// The request's masked dump (see request.h): the link's log dump, with the
// address book's master password added to its secrets.
#include "app/request.h"

#include "base/stream.h"
#include "link/log_dump.h"

void dumpRequest(ostream& out, kx::message const& request) {
    addSecretLogKey(req::REQ_PASSWORD.key());
    addSecretLogKey(req::REQ_ADDRESS_BOOK_PASSWORD.key());
    dumpForLog(out, request);
}
