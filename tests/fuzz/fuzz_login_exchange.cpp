// Feeds arbitrary device bytes to the login's key exchange: any peer challenge
// and any response must be handled without a crash, and a refused challenge
// must change nothing. Also feeds arbitrary frames to the session's CBC
// decryption, which must refuse them (-1) or return a length within the input.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "crypto/aes.h"
#include "crypto/cbc.h"
#include "crypto/hmac.h"
#include "crypto/key_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    // First byte: how much goes to the challenge; the rest is the response.
    size_t const split = data[0] % 2 == 0 ? 33 : 49;
    size_t const challengeLength = size - 1 < split ? size - 1 : split;
    vector<unsigned char> challenge(data + 1, data + 1 + challengeLength);
    vector<unsigned char> response(data + 1 + challengeLength, data + size);

    // One exchange for the whole run: its creation costs a scalar multiplication.
    static unsigned char const random[32] = {7, 1, 2, 3};
    static KeyExchange exchange(string("admin+r"), string("pw"),
                                vector<unsigned char>(random, random + 32));
    string const before = exchange.masterSecret();
    vector<unsigned char> const reply = exchange.answer(challenge);
    if (reply.empty() && exchange.masterSecret().compare(before) != 0)
        abort();
    exchange.checkResponse(response);

    static unsigned char const key[20] = {1};
    CbcCipher cipher(new Aes128(key), new HmacSha1(key, 20));
    vector<unsigned char> out(size);
    cipher.setIV(data, static_cast<unsigned int>(size));
    int const n = cipher.decrypt(data, static_cast<unsigned int>(size), out.data());
    if (n < -1 || n > static_cast<int>(size))
        abort();
    return 0;
}
