// Taking over a described socket (see shared_socket_win.h).
#include "link/shared_socket_win.h"

#include "base/stream.h"
#include "link/connection.h"

#include <string.h>

namespace {

// Gives INVALID_SOCKET when the description has no shared-socket bytes, when they are not exactly
// one WSAPROTOCOL_INFOA long, or when WSASocketA refuses them; only the last case is logged, with
// the error code.
SOCKET sharedSocket(kx::message const& description) {
    if (!description.hasValue(conn::CONN_SHARED_SOCKET))
        return INVALID_SOCKET;
    vector<unsigned char> info = description.getRaw(conn::CONN_SHARED_SOCKET);
    if (info.size() != sizeof(WSAPROTOCOL_INFOA))
        return INVALID_SOCKET;
    WSAPROTOCOL_INFOA protocol;
    memcpy(&protocol, info.data(), sizeof protocol);
    SOCKET s =
        WSASocketA(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &protocol, 0, 0);
    if (s == INVALID_SOCKET)
        logStream << "WARNING: shared socket not taken over err=" << WSAGetLastError() << endl;
    return s;
}

} // namespace

SOCKET takeDescribedSocket(kx::message const& description) {
    SOCKET s = sharedSocket(description);
    // Without a usable shared socket, the number stored under CONN_SOCKET is taken as the handle
    // itself, 0 when that value is absent.
    if (s == INVALID_SOCKET)
        s = static_cast<SOCKET>(description.getU64(conn::CONN_SOCKET, 0));
    return s;
}
