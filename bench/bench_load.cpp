// The table load of tools/loadbench natively and without sockets: the same
// path from the received chunks on (chunk stream, session frames, the message
// reader, the looper's routing, the endpoint, the object map's batch handler,
// the packer and the map's table), against a device in the same process that
// answers each load request with a batch made beforehand by the simulated
// device's table. The device's own work (opening the request, sealing and
// cutting the reply) is timed apart and left out of the figure.
//
//   bench_load [--objects N] [--runs N] [--once]
// --once loads a small table once, so CI keeps the program working.
#include "base/keys.h"
#include "base/stream.h"
#include "crypto/cbc.h"
#include "data/field_kinds.h"
#include "data/object_map.h"
#include "link/connection.h"
#include "link/looper.h"
#include "link/session_frame.h"
#include "link/session_proxy.h"

#include "devsim/core/chunk_stream.h"
#include "devsim/core/table_service.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <memory>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

unsigned int const BATCH = 1000;
unsigned int const ONCE_OBJECTS = 2500;
unsigned int const PATH[] = {24, 1, 0xFFFFFFFFu};
#ifdef _WIN32
char const* const PLATFORM = "Windows build";
#else
char const* const PLATFORM = "native";
#endif
// What the load path must reach natively, in objects per second.
double const GOAL_OBJECTS_PER_SECOND = 1000000;

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The table's record as loadbench declares it: a name and a number.
class Row : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return name; }
    string name;
    unsigned int value = 0;
};

IPacker* Row::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Row probe;
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
        member name, value;
        init(name, (unsigned int)(reinterpret_cast<char*>(&probe.name) - base), mbr_type_string());
        init(value, (unsigned int)(reinterpret_cast<char*>(&probe.value) - base),
             mbr_type_generic(4));
        packer = createPacker();
        packer->add(10, createStringElement(name, devsim::TABLE_NAME_KEY));
        packer->add(11, createU32Element(value, devsim::TABLE_VALUE_KEY));
        destroy(name);
        destroy(value);
    }
    return packer;
}

void* makeRow(kx::message const&) {
    return static_cast<IObject*>(new Row);
}

// Session key material of both directions (AES key, then HMAC key).
vector<unsigned char> keyMaterial(unsigned char seed) {
    vector<unsigned char> key(36);
    for (unsigned int i = 0; i < key.size(); ++i)
        key[i] = (unsigned char)(seed + 7 * i);
    return key;
}

// The device's load batches: each reply's fields after the magic, as the
// simulated device's table makes them.
std::vector<vector<unsigned char>> makeBatches(unsigned int objects) {
    devsim::TableConfig config;
    config.objects = objects;
    config.batch = BATCH;
    devsim::TableService table(config);
    std::vector<vector<unsigned char>> batches;
    kx::message request;
    for (;;) {
        kx::message reply = table.getAll(request);
        vector<unsigned char> bytes;
        reply.flatten(bytes);
        bytes.erase(bytes.begin(), bytes.begin() + 2);
        batches.push_back(bytes);
        if (!reply.hasU32(kx::STD_GETALLID))
            return batches;
        request = kx::message();
        request.setU32(kx::STD_GETALLID, reply.getU32(kx::STD_GETALLID));
    }
}

// The link and the device in one: what the session proxy sends is opened
// with the program's send key; a load request gets the next batch and any
// other request an empty reply, sealed with the program's receive key and
// cut into chunks, which pump() then hands to the program as a socket read
// would.
class DeviceLoop : public Connection {
public:
    explicit DeviceLoop(std::vector<vector<unsigned char>> const& batches)
        : m_batches(batches), m_sendKey(keyMaterial(1)), m_receiveKey(keyMaterial(101)),
          m_opener(makeSessionCipher(m_sendKey)), m_sealer(makeSessionCipher(m_receiveKey)) {}

    string getAddress() override { return "loop"; }
    unsigned int getPort() override { return 0; }
    void connect(string const&, unsigned int) override { setState(CONNECTION_UP, string()); }
    void close(bool, string const& reason) override {
        logStream << "closed: " << reason << endl;
        setState(CONNECTION_CLOSED, reason);
    }
    kx::message describe() override { return kx::message(); }
    void handOver(char const**, bool) override {}
    void attach(kx::message const&) override {}

    void send(unsigned int, unsigned char const* data, unsigned int length) override {
        Clock::time_point start = Clock::now();
        vector<unsigned char> plain;
        unsigned int taken = 0;
        if (openFrame(*m_opener, data, length, plain, &taken) == FRAME_OPENED)
            answer(kx::message(plain));
        deviceSeconds += secondsSince(start);
    }

    // The program's keys, for its session proxy.
    kx::message sessionState() const {
        kx::message state;
        state.setRaw(proxy::PROXY_RECV_KEY, m_receiveKey);
        state.setRaw(proxy::PROXY_SEND_KEY, m_sendKey);
        return state;
    }

    // Hands the program what the device sent, until it sends no more.
    void pump() {
        while (!m_pending.empty()) {
            vector<unsigned char> bytes;
            bytes.swap(m_pending);
            inputBuffer().insert(inputBuffer().end(), bytes.begin(), bytes.end());
            demux();
        }
    }

    double deviceSeconds = 0;

private:
    void answer(kx::message const& request) {
        kx::message header;
        header.setU32Array(kx::SYS_TO, request.getU32Array(kx::SYS_FROM));
        header.setU32Array(kx::SYS_FROM, request.getU32Array(kx::SYS_TO));
        header.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
        header.setU32(kx::SYS_REQID, request.getU32(kx::SYS_REQID, 0));
        vector<unsigned char> plain;
        header.flatten(plain);
        if (request.getU32(kx::SYS_CMD, 0) == kx::CMD_GETALL && m_next < m_batches.size()) {
            vector<unsigned char> const& batch = m_batches[m_next++];
            plain.insert(plain.end(), batch.begin(), batch.end());
        }
        unsigned char iv[FRAME_IV_LENGTH] = {0};
        vector<unsigned char> frame;
        sealFrame(*m_sealer, iv, plain.data(), plain.size(), frame);
        devsim::appendChunks(m_pending, CHANNEL_SESSION, frame.data(), frame.size());
    }

    std::vector<vector<unsigned char>> const& m_batches;
    unsigned int m_next = 0;
    vector<unsigned char> m_sendKey;
    vector<unsigned char> m_receiveKey;
    std::unique_ptr<CbcCipher> m_opener;
    std::unique_ptr<CbcCipher> m_sealer;
    vector<unsigned char> m_pending;
};

class Ignore : public EventListener {
public:
    void onEvent(IBase*) override {}
};

// The C library's heap in use, where it tells (glibc); 0 elsewhere.
size_t heapInUse() {
#ifdef __GLIBC__
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

struct LoadFigures {
    unsigned int objects = 0;
    double programSeconds = 0;
    double deviceSeconds = 0;
    double heapBytesPerObject = 0;
};

LoadFigures loadOnce(std::vector<vector<unsigned char>> const& batches) {
    LoadFigures figures;
    Reference<DeviceLoop> link(new DeviceLoop(batches));
    setCurrentConnection(link);
    getLooper()->getProxy()->restoreState(link->sessionState());
    size_t heapBefore = heapInUse();
    Clock::time_point start = Clock::now();
    Reference<ObjectMap> map(createObjectMap(makeRow, PATH, true, 0));
    map->open(false);
    map->addListener(new Ignore);
    link->pump();
    figures.deviceSeconds = link->deviceSeconds;
    figures.programSeconds = secondsSince(start) - link->deviceSeconds;
    vector<unsigned int> ids;
    map->getIDs(ids);
    figures.objects = ids.size();
    if (figures.objects)
        figures.heapBytesPerObject = double(heapInUse() - heapBefore) / figures.objects;
    map = nullptr;
    releaseLooper();
    releaseConnection();
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    unsigned int objects = 1000000;
    unsigned int runs = 1;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--objects") && i + 1 < argc)
            objects = (unsigned int)strtoul(argv[++i], nullptr, 10);
        else if (!strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = (unsigned int)strtoul(argv[++i], nullptr, 10);
        else if (!strcmp(argv[i], "--once"))
            objects = ONCE_OBJECTS, runs = 1;
        else {
            fprintf(stderr, "usage: bench_load [--objects N] [--runs N] [--once]\n");
            return 2;
        }
    }
    std::vector<vector<unsigned char>> batches = makeBatches(objects);
    LoadFigures best;
    for (unsigned int run = 0; run < runs; ++run) {
        LoadFigures f = loadOnce(batches);
        printf("loaded %u objects in %.3f s (the device's part, %.3f s, left out): %.0f "
               "objects/s; %.1f heap bytes/object held\n",
               f.objects, f.programSeconds, f.deviceSeconds, f.objects / f.programSeconds,
               f.heapBytesPerObject);
        if (f.objects != objects) {
            fprintf(stderr, "bench_load: the map took %u of %u objects\n", f.objects, objects);
            return 1;
        }
        if (run == 0 || f.programSeconds < best.programSeconds)
            best = f;
    }
    double rate = best.objects / best.programSeconds;
    printf("SUMMARY\tload of %u objects, %s (no sockets)\t%.0f objects/s\t%.0f "
           "objects/s\t%.2fx\t>= 1.00x\t%s\n",
           objects, PLATFORM, rate, GOAL_OBJECTS_PER_SECOND, rate / GOAL_OBJECTS_PER_SECOND,
           rate >= GOAL_OBJECTS_PER_SECOND ? "met" : "missed");
    return 0;
}
