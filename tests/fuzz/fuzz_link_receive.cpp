// Feeds arbitrary device bytes to the program's receive path: the chunk
// stream, the session proxy's frames and the looper's routing. With the
// first byte even, the rest is the raw byte stream from the socket; with it
// odd, the rest is a plaintext that is sealed as a valid frame first, so the
// parsed message reaches the routing (endpoints, in-process-only endpoints,
// notifications, replies and unknown paths). Nothing may crash.
#include <stdint.h>
#include <stdlib.h>

#include "base/stream.h"
#include "crypto/cbc.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/session_frame.h"
#include "link/session_proxy.h"

#include "fuzz/fuzz_support.h"

namespace {

class Answering : public IHandlerHooks {
public:
    void receive(kx::message const& m) override {
        kx::message reply;
        handler->reply(m, reply);
    }
    void onReply(unsigned int, kx::message const&) override {}
    Handler* handler = nullptr;
};

vector<unsigned char> keyMaterial(unsigned char first) {
    vector<unsigned char> m;
    for (unsigned int i = 0; i < 36; ++i)
        m.push_back(static_cast<unsigned char>(first + i));
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 70000)
        return 0;
    // The endpoints' hooks outlive the looper, which the link releases.
    Answering hooks[3];
    FuzzLink link;
    NullConnection* connection = link.connection;
    kx::message state;
    state.setRaw(proxy::PROXY_SEND_KEY, keyMaterial(1));
    state.setRaw(proxy::PROXY_RECV_KEY, keyMaterial(101));
    getLooper()->getProxy()->restoreState(state);
    Reference<Handler> endpoints[3];
    // Free slots 0 and 2 around an in-process service at the fixed id 1.
    for (int i = 0; i < 3; ++i) {
        endpoints[i] = createHandler(&hooks[i], i == 1 ? 1u : NO_HANDLER_ID);
        hooks[i].handler = endpoints[i];
    }
    Reference<EventListener> none;

    vector<unsigned char>& input = connection->inputBuffer();
    if (data[0] % 2 == 0) {
        // Cut the stream into reads of a size the input chooses.
        unsigned int step = 1 + data[0] % 97;
        for (size_t pos = 1; pos < size && !connection->closed; pos += step) {
            size_t n = size - pos < step ? size - pos : step;
            input.insert(input.end(), data + pos, data + pos + n);
            connection->demux();
        }
    } else {
        CbcCipher* cipher = makeSessionCipher(keyMaterial(101));
        unsigned char iv[16] = {0};
        vector<unsigned char> frame;
        if (sealFrame(*cipher, iv, data + 1, static_cast<unsigned int>(size - 1), frame))
            connection->sendFramed(6, frame.data(), frame.size());
        delete cipher;
        vector<unsigned char>& framed = connection->outputBuffer();
        input.insert(input.end(), framed.begin(), framed.end());
        framed.clear();
        connection->demux();
    }
    for (int i = 0; i < 3; ++i)
        endpoints[i] = nullptr;
    return 0;
}
