// MS-CHAPv2: challenge hash, NT password hash, the DES challenge response and
// the authenticator response; and the MPPE master key.
#include "crypto/mschap.h"

#include <string.h>

#include "crypto/des.h"
#include "crypto/md4.h"
#include "crypto/sha1.h"
#include "crypto/wipe.h"

namespace {

char const magicServerToClient[] = "Magic server to client signing constant";
char const magicPad[] = "Pad to make it do more than one iteration";
char const magicMasterKey[] = "This is the MPPE Master Key";

void wipeString(string& s) {
    if (!s.empty())
        secureWipe(s.data(), s.length());
}

// Spreads 7 key bytes over 8 DES key bytes, seven bits each, the low bit 0.
void expandDesKey(unsigned char const* seven, unsigned char* eight) {
    // The seven bytes form one 56-bit big-endian value. Byte i of the DES key takes the 7 bits at
    // 49 - 7i and shifts them left once, leaving bit 0 clear. Seven 0xFF bytes give eight 0xFE
    // bytes.
    unsigned long long bits = 0;
    for (int i = 0; i < 7; ++i)
        bits = (bits << 8) | seven[i];
    for (int i = 0; i < 8; ++i)
        eight[i] = static_cast<unsigned char>(((bits >> (49 - 7 * i)) & 0x7f) << 1);
}

} // namespace

MsChapValues::~MsChapValues() {
    wipeString(challengeHash);
    wipeString(passwordHashHash);
    if (!ntResponse.empty())
        secureWipe(ntResponse.data(), ntResponse.size());
}

string ntPasswordHash(string const& password) {
    // At most 256 characters are taken. Each byte becomes a 16-bit little-endian unit with a zero
    // high byte, so "ab" hashes 'a', 0, 'b', 0.
    unsigned int const characters = password.length() > 256 ? 256 : password.length();
    unsigned char wide[512];
    for (unsigned int i = 0; i < characters; ++i) {
        wide[2 * i] = static_cast<unsigned char>(password[i]);
        wide[2 * i + 1] = 0;
    }
    Md4 md4;
    md4.update(wide, 2 * characters);
    secureWipe(wide, sizeof wide);
    return md4.digest();
}

MsChapValues generateNTResponse(string const& name, string const& password,
                                vector<unsigned char> const& authenticatorChallenge,
                                vector<unsigned char> const& peerChallenge) {
    MsChapValues values;
    Sha1 sha1;
    sha1.update(peerChallenge);
    sha1.update(authenticatorChallenge);
    sha1.update(name);
    // The challenge hash is the first 8 of the 20 bytes of SHA-1(peer challenge | authenticator
    // challenge | name).
    values.challengeHash = sha1.digest().substr(0, 8);

    string passwordHash = ntPasswordHash(password);
    values.passwordHashHash = digestOf<Md4>(passwordHash);

    // The 21 bytes are the 16-byte NT hash plus 5 zero bytes. They split into three 7-byte DES
    // keys, and each key enciphers the same 8-byte challenge hash into its own 8 bytes of the
    // 24-byte response.
    unsigned char keyMaterial[21];
    memset(keyMaterial, 0, sizeof keyMaterial);
    memcpy(keyMaterial, passwordHash.data(), 16);
    values.ntResponse.resize(24, 0);
    for (int k = 0; k < 3; ++k) {
        unsigned char desKey[8];
        expandDesKey(keyMaterial + 7 * k, desKey);
        Des des(desKey);
        des.encryptBlock(reinterpret_cast<unsigned char const*>(values.challengeHash.data()),
                         values.ntResponse.data() + 8 * k);
        secureWipe(desKey, sizeof desKey);
    }
    secureWipe(keyMaterial, sizeof keyMaterial);
    wipeString(passwordHash);
    return values;
}

string generateAuthenticatorResponse(MsChapValues const& values) {
    Sha1 sha1;
    sha1.update(values.passwordHashHash);
    sha1.update(values.ntResponse);
    sha1.update(reinterpret_cast<unsigned char const*>(magicServerToClient),
                sizeof magicServerToClient - 1);
    // The same Sha1 object runs a second pass after final, and that pass hashes the first digest,
    // the challenge hash and the pad text.
    unsigned char digest[20];
    sha1.final(digest);
    sha1.update(digest, 20);
    sha1.update(values.challengeHash);
    sha1.update(reinterpret_cast<unsigned char const*>(magicPad), sizeof magicPad - 1);
    sha1.final(digest);

    static char const hexDigits[] = "0123456789ABCDEF";
    string response("S=");
    // Each digest byte becomes two upper-case hex digits, high nibble first, so the result is "S="
    // followed by 40 characters.
    for (int i = 0; i < 20; ++i) {
        response.push_back(hexDigits[digest[i] >> 4]);
        response.push_back(hexDigits[digest[i] & 0xf]);
    }
    return response;
}

string getMasterKey(MsChapValues const& values) {
    Sha1 sha1;
    sha1.update(values.passwordHashHash);
    sha1.update(values.ntResponse);
    sha1.update(reinterpret_cast<unsigned char const*>(magicMasterKey), sizeof magicMasterKey - 1);
    // Only the first 16 of SHA-1's 20 bytes are kept.
    return sha1.digest().substr(0, 16);
}
