// The device's side of the login (see device_login.h). The MS-CHAPv2 form
// runs through DeviceProof; the verifier form is computed here from the
// stored salt and verifier: B = b G + W(V), and the shared point
// Z = b (A + h V), which the program reaches as (a + h x)(B - W).
#include "devsim/core/device_login.h"

#include "crypto/ec.h"
#include "crypto/key_exchange.h"
#include "crypto/sha256.h"
#include "devsim/core/device_proof.h"

namespace devsim {

namespace {

unsigned int const POINT_LENGTH = 33;
unsigned int const SECRET_LENGTH = 32;
unsigned int const MSCHAP_REPLY_LENGTH = 24;
unsigned int const VERIFIER_REPLY_LENGTH = 32;
char const* const MSCHAP_REFUSAL = "E=691 R=0";

vector<unsigned char> bytesOf(string const& s) {
    unsigned char const* p = reinterpret_cast<unsigned char const*>(s.data());
    return vector<unsigned char>(p, p + s.length());
}

vector<unsigned char> sha256(vector<unsigned char> const& a, vector<unsigned char> const& b,
                             vector<unsigned char> const& c) {
    Sha256 sha;
    sha.update(a);
    sha.update(b);
    sha.update(c);
    return bytesOf(sha.digest());
}

vector<unsigned char> verifierFor(string const& user, string const& password,
                                  vector<unsigned char> const& salt) {
    return verifierPoint(passwordDigest(userNameForHash(user), password, salt));
}

} // namespace

// The MS-CHAPv2 form keeps the password, which that proof needs. The verifier form computes the
// verifier from user, password and salt at once and keeps no password.
DeviceAccount::DeviceAccount(string const& user, string const& password, ProofForm form,
                             vector<unsigned char> const& salt)
    : m_user(user), m_form(form), m_salt(salt) {
    if (form == PROOF_MSCHAP)
        m_password = password;
    else
        m_verifier = verifierFor(user, password, salt);
}

// A null random source falls back to platformRandom. The account is held by reference, so it must
// outlive the login.
DeviceLogin::DeviceLogin(DeviceAccount const& account, RandomSource random, bool refuseAll)
    : m_account(account), m_random(random ? random : platformRandom), m_refuseAll(refuseAll),
      m_step(WAIT_FIRST), m_proof(nullptr) {}

DeviceLogin::~DeviceLogin() {
    delete m_proof;
}

// Dispatches on the step. Once the login is complete, refused or broken, it returns nothing and
// leaves the stream untouched.
vector<unsigned char> DeviceLogin::take(vector<unsigned char>& stream) {
    if (m_step == WAIT_FIRST)
        return takeFirst(stream);
    if (m_step == WAIT_REPLY)
        return takeReply(stream);
    return vector<unsigned char>();
}

vector<unsigned char> DeviceLogin::randomBytes(unsigned int n) {
    vector<unsigned char> bytes(n);
    m_random(bytes.data(), n);
    return bytes;
}

// Waits until the stream holds a name, its 0 byte and a 33-byte point, which is 39 bytes for
// "admin", and removes only those bytes. The DeviceProof always takes the MS-CHAP form here: it
// parses and checks the first challenge for both forms, but computes the answer only for
// MS-CHAPv2.
vector<unsigned char> DeviceLogin::takeFirst(vector<unsigned char>& stream) {
    unsigned int zero = 0;
    while (zero < stream.size() && stream[zero] != 0)
        ++zero;
    if (zero == stream.size() || stream.size() < zero + 1 + POINT_LENGTH)
        return vector<unsigned char>();
    vector<unsigned char> first(stream.data(), stream.data() + zero + 1 + POINT_LENGTH);
    stream.erase(stream.begin(), stream.begin() + first.size());
    m_proof =
        new DeviceProof(DeviceProof::MsChap, randomBytes(SECRET_LENGTH), vector<unsigned char>());
    if (!m_proof->readFirstChallenge(first)) {
        // The malformed bytes are already consumed, and take does nothing more once the login is
        // broken.
        m_step = BROKEN;
        m_failure = "bad first challenge";
        return vector<unsigned char>();
    }
    m_userName = m_proof->userName();
    m_programPoint = vector<unsigned char>(first.data() + zero + 1, first.data() + first.size());
    // An unknown user meets a password nobody knows, so the proof fails
    // where it would for a wrong password.
    bool known = userNameForHash(m_userName) == userNameForHash(m_account.user());
    // For an unknown user, the verifier form builds a verifier from these random bytes and the
    // account's salt. Its challenge then has the same 49-byte shape a known user's would.
    vector<unsigned char> noise = randomBytes(16);
    string unknownPassword(reinterpret_cast<char const*>(noise.data()), noise.size());
    m_step = WAIT_REPLY;
    if (m_account.form() == PROOF_VERIFIER)
        return verifierChallenge(known
                                     ? m_account.verifier()
                                     : verifierFor(m_userName, unknownPassword, m_account.salt()));
    vector<unsigned char> challenge =
        m_proof->peerChallenge(known ? m_account.password() : unknownPassword);
    m_master = m_proof->masterSecret();
    return challenge;
}

// Picks a random b and sends B = bG + W(V), encoded as 33 bytes, followed by the 16-byte salt, 49
// bytes in all. The expected reply, the device's response and the master secret are kept for
// takeReply.
vector<unsigned char> DeviceLogin::verifierChallenge(vector<unsigned char> const& verifier) {
    EcCurve curve;
    BigInt b = BigInt::fromBytes(randomBytes(SECRET_LENGTH));
    EcPoint B = curve.mul(b, curve.basePoint());
    curve.add(B, hashToPoint(curve, withoutParity(verifier)));
    vector<unsigned char> P = curve.encode(B);
    vector<unsigned char> const none;
    // h hashes both public points without their parity byte, so it ties z to this exchange.
    vector<unsigned char> h = sha256(withoutParity(m_programPoint), withoutParity(P), none);
    EcPoint sum = curve.mul(BigInt::fromBytes(h), curve.decode(verifier));
    curve.add(sum, curve.decode(m_programPoint));
    vector<unsigned char> z = curve.uBytes(curve.mul(b, sum));
    m_expectedReply = sha256(h, z, none);
    // The expected reply is SHA-256(h, z), the response is SHA-256(h, expected reply, z) and the
    // master secret is SHA-256(z).
    m_response = sha256(h, m_expectedReply, z);
    vector<unsigned char> master = sha256(z, none, none);
    m_master = string(reinterpret_cast<char const*>(master.data()), master.size());
    P.insert(P.end(), m_account.salt().begin(), m_account.salt().end());
    return P;
}

// Waits for the whole reply: 32 bytes, a SHA-256 digest, for the verifier form, and 24 for
// MS-CHAPv2. With refuseAll, even a correct proof is refused.
vector<unsigned char> DeviceLogin::takeReply(vector<unsigned char>& stream) {
    bool verifierForm = m_account.form() == PROOF_VERIFIER;
    unsigned int length = verifierForm ? VERIFIER_REPLY_LENGTH : MSCHAP_REPLY_LENGTH;
    if (stream.size() < length)
        return vector<unsigned char>();
    vector<unsigned char> reply(stream.data(), stream.data() + length);
    stream.erase(stream.begin(), stream.begin() + length);
    vector<unsigned char> response;
    if (verifierForm) {
        if (reply == m_expectedReply)
            response = m_response;
    } else {
        response = m_proof->respond(reply);
    }
    if (response.empty() || m_refuseAll) {
        m_step = REFUSED;
        m_failure = m_refuseAll ? "every proof refused" : "wrong proof";
        if (verifierForm)
            return vector<unsigned char>(VERIFIER_REPLY_LENGTH, 0);
        unsigned char const* text = reinterpret_cast<unsigned char const*>(MSCHAP_REFUSAL);
        // "E=691 R=0" is 9 characters, so the whole text is sent.
        return vector<unsigned char>(text, text + 9);
    }
    m_step = LOGGED_IN;
    return response;
}

} // namespace devsim
