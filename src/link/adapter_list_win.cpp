// The system's IPv4 adapters from the IP helper (see adapter_list.h).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include "link/adapter_list.h"

#include <string.h>

namespace {

// The byte size of the single buffer given to GetAdaptersAddresses. Any result other than
// ERROR_SUCCESS makes the function return false with nothing appended.
unsigned int const ADAPTER_BUFFER = 32768;

} // namespace

bool queryIPv4Adapters(vector<MacAdapterInfo>& adapters) {
    vector<unsigned char> buffer(ADAPTER_BUFFER);
    ULONG size = ADAPTER_BUFFER;
    IP_ADAPTER_ADDRESSES* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    // AF_INET limits the list to IPv4, and GAA_FLAG_INCLUDE_PREFIX makes the call fill each
    // adapter's prefix list.
    if (GetAdaptersAddresses(AF_INET, GAA_FLAG_INCLUDE_PREFIX, nullptr, list, &size) !=
        ERROR_SUCCESS)
        return false;
    for (IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next) {
        MacAdapterInfo info;
        info.index = a->IfIndex;
        info.name = a->AdapterName ? a->AdapterName : "";
        // Zeroed first, so an adapter with a physical address shorter than six bytes gets all-zero
        // bytes. Only the first six bytes of a longer one are copied.
        memset(info.mac, 0, sizeof info.mac);
        if (a->PhysicalAddressLength >= 6)
            memcpy(info.mac, a->PhysicalAddress, 6);
        info.hasPrefix = false;
        info.address = 0;
        info.prefixLength = 0;
        // Only the first prefix counts, and only if it is IPv4. Otherwise hasPrefix stays false
        // with address and length at 0. s_addr is taken as it is, in network order, as broadcastOf
        // expects.
        IP_ADAPTER_PREFIX* prefix = a->FirstPrefix;
        if (prefix && prefix->Address.lpSockaddr &&
            prefix->Address.lpSockaddr->sa_family == AF_INET) {
            sockaddr_in const* in =
                reinterpret_cast<sockaddr_in const*>(prefix->Address.lpSockaddr);
            info.hasPrefix = true;
            info.address = in->sin_addr.s_addr;
            info.prefixLength = prefix->PrefixLength;
        }
        // Appended after whatever the caller's vector already holds.
        adapters.push_back(info);
    }
    return true;
}
