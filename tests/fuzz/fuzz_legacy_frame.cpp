// Feeds arbitrary device bytes to the legacy secure layer. With the first
// byte even the layer is still in its handshake (with a multiple of 8, it
// has sent its own value first) and the rest is the raw
// chunk stream (handshake replies of any length and value); with it odd the
// keys are up and the rest is cut into plaintexts that are sealed as valid
// frames (a 16-bit length before each) and mixed with raw bytes, so frame
// lengths, check values and the messages inside all get exercised. Nothing
// may crash.
#include <stdint.h>

#include "base/stream.h"
#include "crypto/legacy_cipher.h"
#include "link/connection.h"
#include "link/handler.h"
#include "link/legacy_proxy.h"
#include "link/looper.h"

#include "fuzz/fuzz_support.h"

namespace {

LegacyCipher keyed(unsigned char first) {
    unsigned char key[124];
    for (unsigned int i = 0; i < sizeof key; ++i)
        key[i] = static_cast<unsigned char>(first + i);
    LegacyCipher cipher;
    cipher.init(key, key + sizeof key, 16);
    return cipher;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 70000)
        return 0;
    FuzzLink link;
    NullConnection* connection = link.connection;
    installLegacyProxy();
    vector<unsigned char>& input = connection->inputBuffer();
    if (data[0] % 2 == 0) {
        // Now and then with the program's half of the exchange sent (slow:
        // two exponentiations), so the device's value meets the arithmetic.
        if (data[0] % 8 == 0) {
            kx::message ask;
            unsigned int const path[2] = {3, 0xFFFFFFFFu};
            getGlobalHandler()->request(9, path, ask);
        }
        connection->sendFramed(CHANNEL_LEGACY, data + 1, static_cast<unsigned int>(size - 1));
    } else {
        LegacyCipher toProgram = keyed(101);
        kx::message state;
        state.setRaw(proxy::PROXY_SEND_KEY, keyed(1).copyState());
        state.setRaw(proxy::PROXY_RECV_KEY, toProgram.copyState());
        getLooper()->getProxy()->restoreState(state);
        vector<unsigned char> stream;
        size_t pos = 1;
        while (pos + 2 <= size) {
            unsigned int n = (data[pos] << 8) | data[pos + 1];
            pos += 2;
            if (n > size - pos)
                n = static_cast<unsigned int>(size - pos);
            vector<unsigned char> frame(12 + n);
            frame[0] = static_cast<unsigned char>(n >> 8);
            frame[1] = static_cast<unsigned char>(n);
            for (unsigned int i = 0; i < n; ++i)
                frame[12 + i] = data[pos + i];
            toProgram.encrypt(frame.data() + 12, n, frame.data() + 2);
            // An odd length byte leaves the frame as the input gave it.
            if (data[pos - 1] & 1)
                for (unsigned int i = 0; i < n; ++i)
                    frame[12 + i] = data[pos + i];
            stream.insert(stream.end(), frame.begin(), frame.end());
            pos += n;
        }
        connection->sendFramed(CHANNEL_LEGACY, stream.data(), stream.size());
    }
    vector<unsigned char>& framed = connection->outputBuffer();
    input.insert(input.end(), framed.begin(), framed.end());
    framed.clear();
    connection->demux();
    return 0;
}
