// Feeds arbitrary datagrams to the MAC-layer transport while it probes and
// once it is up with output in flight: the header filter, acknowledgements
// that match no packet, data beyond gaps, repeats, and the chunk stream they
// carry. Each record of the input is one flag byte, a 16-bit length and the
// datagram; with the flag odd, the addresses and the session are made this
// link's, so the datagram passes the filter and reaches the stream logic.
// Nothing may crash.
#include <stdint.h>
#include <string.h>

#include "base/stream.h"
#include "link/mac_connection.h"
#include "link/mac_header.h"
#include "uik/timer_manager.h"

#include "log_capture.h"

namespace {

unsigned char const DEVICE[6] = {2, 0x11, 0x22, 0x33, 0x44, 0x55};
unsigned char const ADAPTER[6] = {0x0a, 0, 0, 0, 0, 0x0a};

class FuzzPort : public IMacPort {
public:
    void setOwner(IMacPortOwner* o) override { owner = o; }
    bool queryAdapters(vector<MacAdapterInfo>& out) override {
        MacAdapterInfo a;
        a.index = 1;
        memcpy(a.mac, ADAPTER, 6);
        a.hasPrefix = true;
        a.address = 0x0500000a;
        a.prefixLength = 24;
        out.push_back(a);
        return true;
    }
    void open() override { openNow = true; }
    void close() override { openNow = false; }
    void forget() override { openNow = false; }
    bool isOpen() override { return openNow; }
    int sendTo(unsigned int, unsigned char const* data, unsigned int length) override {
        MacHeader h;
        if (readMacHeader(data, length, h) && h.type == MAC_PROBE)
            session = h.session;
        return static_cast<int>(length);
    }
    int receive(unsigned char* buffer, unsigned int size) override {
        if (!pending)
            return -1;
        unsigned int n = pendingLength < size ? pendingLength : size;
        memcpy(buffer, pending, n);
        pending = nullptr;
        return static_cast<int>(n);
    }
    unsigned long long handle() override { return 1; }
    void adopt(kx::message const&) override { openNow = true; }

    IMacPortOwner* owner = nullptr;
    bool openNow = false;
    unsigned int session = 0;
    unsigned char const* pending = nullptr;
    unsigned int pendingLength = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 100000)
        return 0;
    LogCapture quiet;
    ManualTimerClock clock;
    ITimerClock* oldClock = getTimerManager()->getClock();
    getTimerManager()->setClock(&clock);
    {
        Reference<FuzzPort> port(new FuzzPort);
        Reference<Connection> connection(createMacConnection(port));
        connection->connect("02:11:22:33:44:55", 0);
        unsigned char buffer[MAC_DATAGRAM_MAX + 64];
        bool sent = false;
        size_t pos = 0;
        while (pos + 3 <= size) {
            unsigned char flag = data[pos];
            unsigned int length = (data[pos + 1] | (data[pos + 2] << 8)) % sizeof buffer;
            pos += 3;
            if (length > size - pos)
                length = static_cast<unsigned int>(size - pos);
            memcpy(buffer, data + pos, length);
            pos += length;
            if ((flag & 1) && length >= MAC_HEADER_LENGTH) {
                memcpy(buffer + 2, DEVICE, 6);
                memcpy(buffer + 8, ADAPTER, 6);
                buffer[0] = MAC_VERSION;
                buffer[14] = static_cast<unsigned char>(port->session);
                buffer[15] = static_cast<unsigned char>(port->session >> 8);
            }
            port->pending = buffer;
            port->pendingLength = length;
            if (port->owner)
                port->owner->onSocketNotice(flag == 0xff ? 10054 : 0);
            // Once up, put output in flight for the acknowledgements to meet.
            if (!sent && (flag & 2) && port->openNow) {
                unsigned char out[4000] = {0};
                connection->send(6, out, sizeof out);
                sent = true;
            }
            clock.advance(flag >> 4);
        }
        connection->close(false, string());
    }
    getTimerManager()->setClock(oldClock);
    return 0;
}
