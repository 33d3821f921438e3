// Saved passwords sealed for the current user, quickly. The platform's data
// protection is far too slow to call once per password of a long address
// book (milliseconds a call), so it seals one random key per run instead,
// and each password is encrypted and authenticated under that key. The
// sealed password carries the sealed key, so it opens wherever the user's
// data protection opens that key, as a password sealed on its own did; a
// key is opened once per run however many passwords share it.
//
// Sealed form: "SPK1", u16 n (little-endian), n bytes of the user-sealed
// key, a 16-byte IV, the AES-256-CBC ciphertext of the padded password, and
// an HMAC-SHA-256 over everything before it. Sealed bytes of any other form
// are the platform's own seal of the password, as older books hold them.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// False when there is no user protection or no random bytes.
bool sealPassword(string const& password, vector<unsigned char>& sealed);
// False when the bytes do not open for this user (another user's or
// machine's, or damaged).
bool openSealedPassword(vector<unsigned char> const& sealed, string& password);
// Whether the bytes are in the kept-key form (an older seal is not).
bool isKeySealed(vector<unsigned char> const& sealed);
// Drops the keys of this run (the user protection changed; tests).
void forgetSealingKeys();
