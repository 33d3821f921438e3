// The request's masked dump (see request.h): the link's log dump, with the
// address book's master password and the edits of a lost link's report
// added to its secrets.
#include "app/request.h"

#include "app/lost_link_report.h"
#include "base/stream.h"
#include "link/log_dump.h"

void dumpRequest(ostream& out, kx::message const& request) {
    addSecretLogKey(req::REQ_PASSWORD.key());
    addSecretLogKey(req::REQ_ADDRESS_BOOK_PASSWORD.key());
    maskLostLinkEditsInLog();
    dumpForLog(out, request);
}
