// Sealing and opening the secure session's frames (see session_frame.h).
#include "link/session_frame.h"

#include "crypto/aes.h"
#include "crypto/cbc.h"
#include "crypto/hmac.h"
#include "crypto/start_key.h"

CbcCipher* makeSessionCipher(unsigned char const* aesKey, unsigned char const* hmacKey) {
    return new CbcCipher(new Aes128(aesKey), new HmacSha1(hmacKey, sessionMacKeyLength));
}

CbcCipher* makeSessionCipher(vector<unsigned char> const& keyMaterial) {
    if (keyMaterial.size() != sessionKeyMaterialLength)
        return nullptr;
    // The AES key is the first sessionAesKeyLength bytes of the material; the HMAC key starts
    // right after it.
    return makeSessionCipher(keyMaterial.data(), keyMaterial.data() + sessionAesKeyLength);
}

bool sealFrame(CbcCipher& cipher, unsigned char const* iv, unsigned char const* plain,
               unsigned int n, vector<unsigned char>& frame) {
    // This is checked before the resize, so a rejected plaintext leaves the frame vector
    // unchanged.
    if (n > MAX_FRAME_PLAINTEXT)
        return false;
    unsigned int c = cipher.outputLength(n);
    unsigned int start = frame.size();
    // The frame is appended after any bytes already in the vector; the pointer is taken after the
    // resize because the resize may move the data.
    frame.resize(start + FRAME_HEADER_LENGTH + c);
    unsigned char* out = frame.data() + start;
    // Big-endian: a c of 288 is written as 0x01, 0x20.
    out[0] = static_cast<unsigned char>(c >> 8);
    out[1] = static_cast<unsigned char>(c);
    for (unsigned int i = 0; i < FRAME_IV_LENGTH; ++i)
        out[2 + i] = iv[i];
    // An empty plaintext may come without a buffer.
    static unsigned char const nothing = 0;
    cipher.setIV(iv, FRAME_IV_LENGTH);
    cipher.encrypt(plain ? plain : &nothing, n, out + FRAME_HEADER_LENGTH);
    return true;
}

FrameStatus openFrame(CbcCipher& cipher, unsigned char const* data, unsigned int n,
                      vector<unsigned char>& plain, unsigned int* taken) {
    if (n < FRAME_HEADER_LENGTH)
        return FRAME_INCOMPLETE;
    // With 0x01, 0x20 as the first two bytes, c is 288, so the whole frame needs 306 bytes.
    unsigned int c = (unsigned int)data[0] << 8 | data[1];
    if (n < FRAME_HEADER_LENGTH + c)
        return FRAME_INCOMPLETE;
    // The scratch area is c rounded up to the block size; decrypt rejects
    // any c that is 0 or not a multiple of 16.
    plain.resize((c + 15) / 16 * 16);
    cipher.setIV(data + 2, FRAME_IV_LENGTH);
    int length = cipher.decrypt(data + FRAME_HEADER_LENGTH, c, plain.data());
    if (length < 0) {
        plain.clear();
        return FRAME_BROKEN;
    }
    plain.resize(static_cast<unsigned int>(length));
    *taken = FRAME_HEADER_LENGTH + c;
    return FRAME_OPENED;
}
