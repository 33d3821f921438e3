// The request's secret keys and its masked dump (see request.h).
#include "app/request.h"

#include "base/stream.h"

bool isRequestSecret(unsigned int key) {
    return key == req::REQ_PASSWORD.key() || key == req::REQ_ADDRESS_BOOK_PASSWORD.key();
}

void dumpRequest(ostream& out, kx::message const& request) {
    request.dump(out, "", 0, isRequestSecret);
}
