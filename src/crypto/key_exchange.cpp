// Key exchange: the two answers to the device's peer challenge and the check
// of its response.
#include "crypto/key_exchange.h"

#include <string.h>

#include "crypto/challenge_texts.h"
#include "crypto/mschap.h"
#include "crypto/sha1.h"
#include "crypto/sha256.h"
#include "crypto/wipe.h"

namespace {

// The length of an encoded point; answer() treats a challenge of exactly this size as the device's
// point alone and hands it to pointAnswer.
unsigned int const pointLength = 33;
// The 33-byte point followed by a 16-byte salt (33 + 16 = 49); saltedAnswer splits the challenge
// at pointLength.
unsigned int const saltedChallengeLength = 49;

// Wipes a string's bytes in place before it is reassigned or destroyed; an empty string has
// nothing to wipe and is skipped.
void wipeString(string& s) {
    if (!s.empty())
        secureWipe(s.data(), s.length());
}

string toString(vector<unsigned char> const& bytes) {
    return string(reinterpret_cast<char const*>(bytes.data()), bytes.size());
}

vector<unsigned char> toBytes(string const& s) {
    unsigned char const* p = reinterpret_cast<unsigned char const*>(s.data());
    return vector<unsigned char>(p, p + s.length());
}

vector<unsigned char> sha256Of(vector<unsigned char> const& a, vector<unsigned char> const& b,
                               vector<unsigned char> const& c) {
    Sha256 sha;
    sha.update(a);
    sha.update(b);
    sha.update(c);
    return toBytes(sha.digest());
}

} // namespace

// The public point is computed once, here, from the secret scalar; firstChallenge and both answers
// reuse it.
KeyExchange::KeyExchange(string const& user, string const& password,
                         vector<unsigned char> const& random)
    : user_(user), password_(password), secret_(BigInt::fromBytes(random)), exactResponse_(false) {
    EcCurve curve;
    publicPoint_ = curve.encode(curve.mul(secret_, curve.basePoint()));
}

KeyExchange::~KeyExchange() {
    wipeString(password_);
    wipeString(masterSecret_);
    wipeString(expectedResponse_);
}

// For example, user "ab" gives 'a', 'b', 0 and then the 33 point bytes, 36 bytes in all.
vector<unsigned char> KeyExchange::firstChallenge() const {
    vector<unsigned char> bytes = toBytes(user_);
    bytes.push_back(0);
    bytes.insert(bytes.end(), publicPoint_.begin(), publicPoint_.end());
    return bytes;
}

// Only the length selects the proof; a challenge of any other length, such as 32 or 50 bytes, gets
// an empty reply and leaves every field as it was.
vector<unsigned char> KeyExchange::answer(vector<unsigned char> const& challenge) {
    if (challenge.size() == pointLength)
        return pointAnswer(challenge);
    if (challenge.size() == saltedChallengeLength)
        return saltedAnswer(challenge);
    return vector<unsigned char>();
}

vector<unsigned char> KeyExchange::pointAnswer(vector<unsigned char> const& challenge) {
    EcCurve curve;
    EcPoint const P = curve.decode(challenge);
    // The device's point is checked before the secret scalar touches it, so a rejected point
    // returns with no state changed.
    if (!curve.isValid(P))
        return vector<unsigned char>();
    EcPoint sharedPoint = curve.mul(secret_, P);
    // K is the u-coordinate bytes of secret times the device point; the point and the byte copy
    // are wiped once K holds the value.
    vector<unsigned char> shared = curve.uBytes(sharedPoint);
    wipePoint(sharedPoint);
    string K = toString(shared);
    secureWipe(shared.data(), shared.size());

    // Both 16-byte challenges come from K. The peer one also hashes the device's point and the
    // authenticator one hashes our own, so both points enter the MS-CHAP proof.
    vector<unsigned char> const peerChallenge = deriveChallenge(K, challenge, true);
    vector<unsigned char> const authenticatorChallenge = deriveChallenge(K, publicPoint_, false);
    MsChapValues const values = generateNTResponse(userNameForHash(user_), password_,
                                                   authenticatorChallenge, peerChallenge);
    wipeString(masterSecret_);
    // In this form the master secret is the shared value K itself; the previous master secret is
    // wiped first.
    masterSecret_ = K;
    wipeString(K);
    expectedResponse_ = generateAuthenticatorResponse(values);
    // Selects the substring search in checkResponse, because the device's reply here carries the
    // "S=" text inside other bytes.
    exactResponse_ = false;
    return values.ntResponse;
}

vector<unsigned char> KeyExchange::saltedAnswer(vector<unsigned char> const& challenge) {
    // The first 33 bytes are the device's point and the remaining 16 bytes are the salt.
    vector<unsigned char> const devicePoint(challenge.data(), challenge.data() + pointLength);
    vector<unsigned char> const salt(challenge.data() + pointLength,
                                     challenge.data() + saltedChallengeLength);
    // h binds both public points; the third, empty vector adds no bytes to the hash.
    vector<unsigned char> const h =
        sha256Of(withoutParity(publicPoint_), withoutParity(devicePoint), vector<unsigned char>());
    // x is the salted password digest, and V = x times the base point is the verifier point that
    // hashToPoint starts from.
    vector<unsigned char> x = passwordDigest(userNameForHash(user_), password_, salt);
    vector<unsigned char> const V = verifierPoint(x);

    EcCurve curve;
    EcPoint const P = curve.decode(devicePoint);
    if (!curve.isValid(P)) {
        secureWipe(x.data(), x.size());
        return vector<unsigned char>();
    }
    // R is the device's point minus the point hashed from V, so only the device's own contribution
    // remains for the shared computation.
    EcPoint R = curve.negate(hashToPoint(curve, withoutParity(V)));
    curve.add(R, P);
    // A device point that cancels the password point (or leaves a point of
    // small order) would make the shared point meaningless: refuse it.
    if (!curve.isValid(R)) {
        secureWipe(x.data(), x.size());
        return vector<unsigned char>();
    }
    BigInt s = BigInt::fromBytes(h);
    s.multiply(BigInt::fromBytes(x));
    s.add(secret_);
    // Leaves s = (h * x + secret) mod order in s. With small numbers h = 2, x = 3, secret = 5 and
    // order 7, that is 11 mod 7 = 4.
    BigInt::divide(s, EcCurve::order(), 0, &s);
    secureWipe(x.data(), x.size());

    EcPoint sharedPoint = curve.mul(s, R);
    vector<unsigned char> z = curve.uBytes(sharedPoint);
    wipePoint(sharedPoint);
    vector<unsigned char> const none;
    // m1 = SHA-256(h | z) is the reply sent to the device. The master secret is SHA-256(z), and m2
    // = SHA-256(h | m1 | z) is the value the device's response must equal exactly.
    vector<unsigned char> const m1 = sha256Of(h, z, none);
    wipeString(masterSecret_);
    masterSecret_ = toString(sha256Of(z, none, none));
    vector<unsigned char> const m2 = sha256Of(h, m1, z);
    expectedResponse_ = toString(m2);
    exactResponse_ = true;
    // z is wiped only here, after its last use in m2.
    secureWipe(z.data(), z.size());
    return m1;
}

bool KeyExchange::checkResponse(vector<unsigned char> const& response) const {
    unsigned int const n = expectedResponse_.length();
    unsigned char const* expected =
        reinterpret_cast<unsigned char const*>(expectedResponse_.data());
    // In the exact form the lengths must match, and the XOR differences of all n bytes are OR-ed
    // together, so the loop runs over every byte whatever the position of the first mismatch.
    if (exactResponse_) {
        if (response.size() != n)
            return false;
        unsigned char difference = 0;
        for (unsigned int i = 0; i < n; ++i)
            difference |= static_cast<unsigned char>(response[i] ^ expected[i]);
        return difference == 0;
    }
    if (n == 0)
        return true;
    // In the MS-CHAP form the expected text may sit at any offset. For n = 42 and a 50-byte
    // response, starts 0 through 8 are tried.
    for (unsigned int start = 0; start + n <= response.size(); ++start)
        if (memcmp(response.data() + start, expected, n) == 0)
            return true;
    return false;
}

string userNameForHash(string const& name) {
    unsigned int const plus = name.find('+');
    return plus == string::npos ? name : name.substr(0, plus);
}

vector<unsigned char> deriveChallenge(string const& secret, vector<unsigned char> const& point,
                                      bool peerRole) {
    static unsigned char const zeros[40] = {0};
    unsigned char f2[40];
    // The buffer is refilled with 0xF2 bytes on every call; only the first 16 of the 20 SHA-1
    // bytes form the challenge.
    memset(f2, 0xf2, sizeof f2);
    Sha1 sha1;
    sha1.update(secret);
    sha1.update(point);
    sha1.update(zeros, 40);
    if (peerRole)
        sha1.update(reinterpret_cast<unsigned char const*>(peerChallengeText),
                    peerChallengeTextLength);
    else
        sha1.update(reinterpret_cast<unsigned char const*>(authenticatorChallengeText),
                    authenticatorChallengeTextLength);
    sha1.update(f2, 40);
    unsigned char digest[20];
    sha1.final(digest);
    vector<unsigned char> challenge(digest, digest + 16);
    secureWipe(digest, sizeof digest);
    return challenge;
}

vector<unsigned char> passwordDigest(string const& name, string const& password,
                                     vector<unsigned char> const& salt) {
    Sha256 inner;
    inner.update(name);
    inner.update(reinterpret_cast<unsigned char const*>(":"), 1);
    inner.update(password);
    unsigned char innerDigest[32];
    inner.final(innerDigest);
    Sha256 outer;
    outer.update(salt);
    outer.update(innerDigest, 32);
    // The inner digest is wiped as soon as the outer hash has taken it.
    secureWipe(innerDigest, sizeof innerDigest);
    return toBytes(outer.digest());
}

vector<unsigned char> verifierPoint(vector<unsigned char> const& x) {
    EcCurve curve;
    EcPoint V = curve.mul(BigInt::fromBytes(x), curve.basePoint());
    vector<unsigned char> const encoded = curve.encode(V);
    wipePoint(V);
    return encoded;
}

EcPoint hashToPoint(EcCurve const& curve, vector<unsigned char> const& d) {
    BigInt b = BigInt::fromBytes(digestOf<Sha256>(d));
    // The loop has no bound: b goes up by one until the lifted u gives a valid point. The 0
    // argument to lift selects the even-y point.
    for (;;) {
        vector<unsigned char> const bBytes = b.toBytes();
        BigInt const t = BigInt::fromBytes(digestOf<Sha256>(bBytes));
        EcPoint Q = curve.lift(t, 0);
        if (curve.isValid(Q))
            return Q;
        b.addWord(1);
    }
}
