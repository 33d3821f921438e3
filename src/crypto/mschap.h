// The MS-CHAPv2 computations (RFC 2759) and the MPPE master key (RFC 3079)
// that the login's first password proof is built from.
#pragma once

#include "base/string.h"
#include "base/vector.h"

struct MsChapValues {
    MsChapValues() {}
    MsChapValues(MsChapValues const&) = default;
    MsChapValues& operator=(MsChapValues const&) = default;
    ~MsChapValues();

    string challengeHash;             // 8 bytes
    string passwordHashHash;          // 16 bytes
    vector<unsigned char> ntResponse; // 24 bytes
};

// (user name, password, authenticator challenge, peer challenge); the
// challenges are 16 bytes each. Passwords are 8-bit text widened byte by byte;
// only the first 256 characters count.
MsChapValues generateNTResponse(string const& name, string const& password,
                                vector<unsigned char> const& authenticatorChallenge,
                                vector<unsigned char> const& peerChallenge);

// "S=" and 40 upper-case hexadecimal digits.
string generateAuthenticatorResponse(MsChapValues const& values);

// The first 16 bytes of SHA-1(password-hash hash | NT-Response | constant).
string getMasterKey(MsChapValues const& values);

// The NT password hash: MD4 of the password as 16-bit little-endian units.
string ntPasswordHash(string const& password);
