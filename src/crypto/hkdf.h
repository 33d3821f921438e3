// HKDF (RFC 5869), extract then expand, over an Hmac of the given hash.
#pragma once

#include "base/vector.h"
#include "crypto/hash.h"

// Writes exactly length bytes to out. An empty salt is an empty key. The
// length must not exceed 255 digests (the counter is one byte).
void hkdf(unsigned char* out, Hash& hash, unsigned char const* salt, unsigned int saltLength,
          unsigned char const* info, unsigned int infoLength, unsigned char const* inputKey,
          unsigned int inputKeyLength, unsigned int length);

// The same into a byte buffer, which ends with exactly length bytes.
void hkdf(vector<unsigned char>& out, Hash& hash, vector<unsigned char> const& salt,
          vector<unsigned char> const& info, vector<unsigned char> const& inputKey,
          unsigned int length);
