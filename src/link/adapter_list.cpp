// The broadcast address of an adapter's prefix (see adapter_list.h).
#include "link/adapter_list.h"

#include <string.h>

unsigned int broadcastOf(unsigned int address, unsigned int prefixLength) {
    unsigned int hostMask = prefixLength >= 32 ? 0 : 0xFFFFFFFFu >> prefixLength;
    // The host bits, most significant byte first, as the address holds them.
    unsigned char bytes[4] = {
        static_cast<unsigned char>(hostMask >> 24), static_cast<unsigned char>(hostMask >> 16),
        static_cast<unsigned char>(hostMask >> 8), static_cast<unsigned char>(hostMask)};
    unsigned int host;
    memcpy(&host, bytes, 4);
    return address | host;
}
