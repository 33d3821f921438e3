// The cryptographic side of the secure login: an elliptic-curve Diffie-Hellman
// on the curve of ec.h combined with a password proof. The device chooses the
// proof by the length of its peer challenge: 33 bytes (its point) for the
// MS-CHAPv2 form, 49 bytes (its point and a 16-byte salt) for the SHA-256
// verifier form. The master secret that the session keys come from is set by
// a successful answer.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "crypto/bigint.h"
#include "crypto/ec.h"

class KeyExchange {
public:
    // (user, password, random bytes); the random bytes, read big-endian, are
    // the secret scalar as they are (no clamping, no reduction).
    KeyExchange(string const& user, string const& password, vector<unsigned char> const& random);
    ~KeyExchange();

    // The user name exactly as given, one 0 byte, the 33-byte public point.
    vector<unsigned char> firstChallenge() const;
    // The reply to a peer challenge, or an empty vector when it is not
    // acceptable; an unacceptable challenge changes nothing.
    vector<unsigned char> answer(vector<unsigned char> const& challenge);
    bool checkResponse(vector<unsigned char> const& response) const;

    string const& masterSecret() const { return masterSecret_; }
    vector<unsigned char> const& publicPoint() const { return publicPoint_; }

private:
    KeyExchange(KeyExchange const&) = delete;
    KeyExchange& operator=(KeyExchange const&) = delete;
    vector<unsigned char> pointAnswer(vector<unsigned char> const& challenge);
    vector<unsigned char> saltedAnswer(vector<unsigned char> const& challenge);

    string user_;
    string password_;
    BigInt secret_;
    vector<unsigned char> publicPoint_;
    bool exactResponse_;
    string expectedResponse_;
    string masterSecret_;
};

// The name both proofs hash: the characters before the first '+'.
string userNameForHash(string const& name);

// SHA-1(K | D | 40 x 00 | the role's fixed text | 40 x F2), first 16 bytes.
vector<unsigned char> deriveChallenge(string const& secret, vector<unsigned char> const& point,
                                      bool peerRole);

// SHA-256(salt | SHA-256(name | ":" | password)).
vector<unsigned char> passwordDigest(string const& name, string const& password,
                                     vector<unsigned char> const& salt);

// encode(int(x) G), 33 bytes.
vector<unsigned char> verifierPoint(vector<unsigned char> const& x);

// The first valid point with even y whose u is SHA-256(bytes(b)), trying
// b = int(SHA-256(d)), b + 1, ...
EcPoint hashToPoint(EcCurve const& curve, vector<unsigned char> const& d);
