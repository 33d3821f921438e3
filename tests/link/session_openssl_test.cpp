// The session proxy's frames against an independent implementation of
// AES-128-CBC and HMAC-SHA1: what the proxy sends opens with it, and what it
// seals reaches the addressed endpoint.
#include "link_test_util.h"

#include "base/keys.h"
#include "link/session_proxy.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <gtest/gtest.h>

using namespace linktest;

namespace {

// Builds 36 bytes counting up from first, wrapping past 255: material(1) gives 1..36. The AES
// helper uses the first 16 bytes as its key, and the HMAC helper uses the 20 bytes from offset 16.
std::vector<unsigned char> material(unsigned char first) {
    std::vector<unsigned char> m;
    for (unsigned int i = 0; i < 36; ++i)
        m.push_back(static_cast<unsigned char>(first + i));
    return m;
}

// Padding is switched off, so the caller adds and strips the frame's own padding, and the input
// must be a whole number of 16-byte blocks. The output gets one spare block of room and is then
// cut to the bytes the two calls reported.
std::vector<unsigned char> aes(bool encrypt, std::vector<unsigned char> const& key,
                               unsigned char const* iv, std::vector<unsigned char> const& in) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<unsigned char> out(in.size() + 16);
    int n = 0, m = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n + m);
    return out;
}

// Keys HMAC-SHA1 with bytes 16..35 of the material and returns the 20-byte digest.
std::vector<unsigned char> mac(std::vector<unsigned char> const& key,
                               std::vector<unsigned char> const& data) {
    unsigned char digest[20];
    unsigned int n = 0;
    HMAC(EVP_sha1(), key.data() + 16, 20, data.data(), data.size(), digest, &n);
    return std::vector<unsigned char>(digest, digest + n);
}

// Keeps every message the endpoint receives, so the inbound half can check what arrived.
class Hooks : public IHandlerHooks {
public:
    void receive(kx::message const& m) override { received.push_back(m); }
    void onReply(unsigned int, kx::message const&) override {}
    std::vector<kx::message> received;
};

TEST(SessionProxyFrames, MatchAnIndependentImplementation) {
    // Drops any looper left from an earlier test, so the proxy fed below belongs to this
    // connection.
    releaseLooper();
    Reference<FakeConnection> connection(new FakeConnection);
    setCurrentConnection(connection);
    std::vector<unsigned char> sendKey = material(1), receiveKey = material(101);
    kx::message state;
    state.setRaw(proxy::PROXY_SEND_KEY, vector<unsigned char>(sendKey.data(), sendKey.data() + 36));
    state.setRaw(proxy::PROXY_RECV_KEY,
                 vector<unsigned char>(receiveKey.data(), receiveKey.data() + 36));
    // Giving the proxy both keys puts it in its keyed state with no handshake; the command below
    // goes out at once as a frame.
    getLooper()->getProxy()->restoreState(state);
    Hooks hooks;
    Reference<Handler> endpoint(createHandler(&hooks, NO_HANDLER_ID));

    // Out: the proxy's frame opens with the send key.
    kx::message out;
    out.setString(kx::STD_DESCR, "to the device");
    endpoint->command(kx::CMD_SET, 1u, out);
    ASSERT_EQ(1u, connection->payloads.size());
    std::vector<unsigned char> frame = connection->payloads[0];
    // The frame is a big-endian two-byte ciphertext length, a 16-byte IV and the ciphertext. A
    // header of 0x00 0x40, for example, means 64 bytes and a frame of 82.
    unsigned int c = frame[0] << 8 | frame[1];
    ASSERT_EQ(frame.size(), c + 18u);
    std::vector<unsigned char> body =
        aes(false, sendKey, frame.data() + 2,
            std::vector<unsigned char>(frame.begin() + 18, frame.end()));
    // The last byte holds the padding count minus one, and every padding byte has that value; a
    // last byte of 3 means 4 bytes of 3.
    unsigned int padding = body.back() + 1u;
    ASSERT_LE(padding + 20, body.size());
    for (unsigned int i = body.size() - padding; i < body.size(); ++i)
        EXPECT_EQ(body.back(), body[i]);
    // The decrypted body is plaintext, then the 20-byte MAC over the plaintext alone, then the
    // padding.
    std::vector<unsigned char> plain(body.begin(), body.end() - padding - 20);
    EXPECT_EQ(mac(sendKey, plain),
              std::vector<unsigned char>(body.end() - padding - 20, body.end() - padding));
    vector<unsigned char> expected;
    out.flatten(expected);
    EXPECT_EQ(bytes(expected), plain);

    // In: a frame sealed with the receive key reaches its endpoint.
    kx::message in;
    // The address {0, endpoint id} routes the message to this endpoint.
    in.setU32Array(kx::SYS_TO, {0, endpoint->getID()});
    in.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
    vector<unsigned char> flat;
    in.flatten(flat);
    std::vector<unsigned char> payload = bytes(flat);
    std::vector<unsigned char> tag = mac(receiveKey, payload);
    payload.insert(payload.end(), tag.begin(), tag.end());
    // Always pads by 1 to 16 bytes: 45 bytes get 3 bytes of value 2, and 48 bytes get a whole
    // block of value 15.
    unsigned int pad = 16 - payload.size() % 16;
    payload.insert(payload.end(), pad, static_cast<unsigned char>(pad - 1));
    // The IV is 1, 2, 3 followed by zeros.
    unsigned char iv[16] = {1, 2, 3};
    std::vector<unsigned char> sealed = aes(true, receiveKey, iv, payload);
    std::vector<unsigned char> inFrame{static_cast<unsigned char>(sealed.size() >> 8),
                                       static_cast<unsigned char>(sealed.size())};
    inFrame.insert(inFrame.end(), iv, iv + 16);
    inFrame.insert(inFrame.end(), sealed.begin(), sealed.end());
    std::vector<unsigned char> chunks;
    // Cuts the frame into transport chunks of at most 255 bytes, each headed by its length and
    // then channel 6 for the first or 0xFF for a continuation. A 300-byte frame becomes 255 bytes
    // on channel 6 and 45 on 0xFF.
    for (size_t pos = 0; pos < inFrame.size(); pos += 255) {
        size_t n = std::min<size_t>(255, inFrame.size() - pos);
        chunks.push_back(static_cast<unsigned char>(n));
        chunks.push_back(pos ? 0xFF : 6);
        chunks.insert(chunks.end(), inFrame.begin() + pos, inFrame.begin() + pos + n);
    }
    connection->receive(chunks);
    ASSERT_EQ(1u, hooks.received.size());
    EXPECT_EQ(kx::CMD_NOTIFY, hooks.received[0].getU32(kx::SYS_CMD));
    // No close shows that the proxy accepted the MAC and the padding.
    EXPECT_TRUE(connection->closes.empty());

    // The endpoint is let go before the looper it was created on.
    endpoint = nullptr;
    releaseLooper();
    releaseConnection();
}

} // namespace
