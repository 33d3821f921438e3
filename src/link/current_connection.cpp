// The process-wide current connection (see connection.h). The pointer owns
// one reference; the transports' factories live with the transports.
#include "link/connection.h"

namespace {

Connection* g_current = nullptr;

} // namespace

Connection* getConnection() {
    return g_current;
}

void releaseConnection() {
    Connection* old = g_current;
    g_current = nullptr;
    if (old)
        old->release();
}

void setCurrentConnection(Connection* connection) {
    if (connection)
        connection->addRef();
    // A connection still current would otherwise keep its reference for
    // ever, and with it its socket notices and hidden windows.
    releaseConnection();
    g_current = connection;
}
