// The encrypted frame of the secure session, both directions:
//   [c: 16-bit big-endian][IV: 16 bytes][c bytes of AES-128-CBC over
//   plaintext | HMAC-SHA1(plaintext) | padding]
// Every frame is independent: the chain starts from the frame's own IV.
#pragma once

#include "base/vector.h"

class CbcCipher;

unsigned int const FRAME_HEADER_LENGTH = 18;
unsigned int const FRAME_IV_LENGTH = 16;
// The longest plaintext whose ciphertext length fits the 16-bit field.
unsigned int const MAX_FRAME_PLAINTEXT = 65499;

// One direction's cipher from its key material: AES-128 keyed with 16 bytes,
// HMAC-SHA1 keyed with 20.
CbcCipher* makeSessionCipher(unsigned char const* aesKey, unsigned char const* hmacKey);
// The same from 36 bytes of key material (AES key, then HMAC key); null when
// the material has another length.
CbcCipher* makeSessionCipher(vector<unsigned char> const& keyMaterial);

// Appends one frame for n plaintext bytes; false (nothing appended) when the
// plaintext is longer than MAX_FRAME_PLAINTEXT.
bool sealFrame(CbcCipher& cipher, unsigned char const* iv, unsigned char const* plain,
               unsigned int n, vector<unsigned char>& frame);

enum FrameStatus { FRAME_INCOMPLETE, FRAME_OPENED, FRAME_BROKEN };

// Opens the frame at the start of n bytes: FRAME_OPENED with the plaintext and
// the frame's whole length in *taken; FRAME_INCOMPLETE while fewer bytes than
// the frame are there (also for fewer than the header); FRAME_BROKEN for a
// bad length, tag or padding.
FrameStatus openFrame(CbcCipher& cipher, unsigned char const* data, unsigned int n,
                      vector<unsigned char>& plain, unsigned int* taken);
