// Device side of both password proofs. The MS-CHAPv2 form shares u(b A) with
// the program and checks its NT-Response; the verifier form hides b G behind
// the password point W and computes the shared point as b (A + h V).
#include "devsim/core/device_proof.h"

#include "crypto/ec.h"
#include "crypto/key_exchange.h"
#include "crypto/mschap.h"
#include "crypto/sha256.h"

namespace devsim {

namespace {

vector<unsigned char> bytesOf(string const& s) {
    unsigned char const* p = reinterpret_cast<unsigned char const*>(s.data());
    return vector<unsigned char>(p, p + s.length());
}

string stringOf(vector<unsigned char> const& v) {
    return string(reinterpret_cast<char const*>(v.data()), v.size());
}

vector<unsigned char> sha256Of(vector<unsigned char> const& a, vector<unsigned char> const& b,
                               vector<unsigned char> const& c) {
    Sha256 sha;
    sha.update(a);
    sha.update(b);
    sha.update(c);
    return bytesOf(sha.digest());
}

} // namespace

// The random bytes become the secret scalar b as they are.
DeviceProof::DeviceProof(Form form, vector<unsigned char> const& random,
                         vector<unsigned char> const& salt)
    : form_(form), secret_(BigInt::fromBytes(random)), salt_(salt) {}

DeviceProof::~DeviceProof() {}

// Requires exactly 33 bytes after the first 0 byte and takes everything before that byte as the
// name. The point must decode to a valid curve point; otherwise nothing is stored and
// peerChallenge stays empty.
bool DeviceProof::readFirstChallenge(vector<unsigned char> const& first) {
    unsigned int zero = 0;
    while (zero < first.size() && first[zero] != 0)
        ++zero;
    if (zero == first.size() || first.size() - zero - 1 != 33)
        return false;
    vector<unsigned char> point(first.data() + zero + 1, first.data() + first.size());
    EcCurve curve;
    if (!curve.isValid(curve.decode(point)))
        return false;
    userName_ = string(reinterpret_cast<char const*>(first.data()), zero);
    programPoint_ = point;
    return true;
}

// Empty until readFirstChallenge has succeeded. Both forms hash the name in the form
// userNameForHash gives, not as it was sent.
vector<unsigned char> DeviceProof::peerChallenge(string const& password) {
    if (programPoint_.empty())
        return vector<unsigned char>();
    EcCurve curve;
    EcPoint const A = curve.decode(programPoint_);
    string const name = userNameForHash(userName_);
    if (form_ == MsChap) {
        // P = bG is what the program receives. K, the u-coordinate of bA, is the shared value from
        // which both challenges are derived: one from P and one from the program's point.
        vector<unsigned char> const P = curve.encode(curve.mul(secret_, curve.basePoint()));
        string const K = stringOf(curve.uBytes(curve.mul(secret_, A)));
        vector<unsigned char> const peer = deriveChallenge(K, P, true);
        vector<unsigned char> const authenticator = deriveChallenge(K, programPoint_, false);
        // The program's reply must equal this NT-Response. The device answers with the
        // authenticator response, and K itself becomes the master secret.
        MsChapValues const values = generateNTResponse(name, password, authenticator, peer);
        expectedReply_ = values.ntResponse;
        response_ = bytesOf(generateAuthenticatorResponse(values));
        masterSecret_ = K;
        return P;
    }
    // The verifier the device would store: V = x G with x from the salt.
    vector<unsigned char> const x = passwordDigest(name, password, salt_);
    vector<unsigned char> const V = verifierPoint(x);
    EcPoint B = curve.mul(secret_, curve.basePoint());
    // B = bG + W(V), hiding bG behind the password point as DeviceLogin does.
    curve.add(B, hashToPoint(curve, withoutParity(V)));
    vector<unsigned char> const P = curve.encode(B);
    vector<unsigned char> const h =
        sha256Of(withoutParity(programPoint_), withoutParity(P), vector<unsigned char>());
    EcPoint sum = curve.mul(BigInt::fromBytes(h), curve.decode(V));
    curve.add(sum, A);
    // sum = hV + A, and z is the u-coordinate bytes of b times sum.
    vector<unsigned char> const z = curve.uBytes(curve.mul(secret_, sum));
    vector<unsigned char> const none;
    expectedReply_ = sha256Of(h, z, none);
    response_ = sha256Of(h, expectedReply_, z);
    masterSecret_ = stringOf(sha256Of(z, none, none));
    vector<unsigned char> challenge = P;
    challenge.insert(challenge.end(), salt_.begin(), salt_.end());
    return challenge;
}

// Empty both before a peer challenge was made and for a reply that differs; otherwise it returns
// the stored response.
vector<unsigned char> DeviceProof::respond(vector<unsigned char> const& reply) {
    if (expectedReply_.empty() || reply != expectedReply_)
        return vector<unsigned char>();
    return response_;
}

} // namespace devsim
