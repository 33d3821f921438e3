// The login's proofs: the published MS-CHAPv2 and MPPE vectors, the derived
// keys, and full exchanges between the program's KeyExchange and the device
// side of the simulated device, in both forms.
#include <gtest/gtest.h>

#include <string>

#include "crypto/challenge_texts.h"
#include "crypto/ec.h"
#include "crypto/key_exchange.h"
#include "crypto/mschap.h"
#include "crypto/sha1.h"
#include "crypto/start_key.h"
#include "crypto_test_util.h"
#include "devsim/core/device_proof.h"

namespace {

using devsim::DeviceProof;

// The known MS-CHAPv2 example inputs: user name, password and two 16-byte challenges.
MsChapValues rfc2759Values() {
    return generateNTResponse(str("User"), str("clientPass"),
                              bytesFromHex("5B5D7C7D7B3F2F3E3C2C602132262628"),
                              bytesFromHex("21402324255E262A28295F2B3A337C7E"));
}

// Each link of the chain is checked on its own: challenge hash, NT hash, hash of that hash, the
// 24-byte NT response and the authenticator string.
TEST(MsChap, Rfc2759Chain) {
    MsChapValues const v = rfc2759Values();
    EXPECT_EQ(hexOf(v.challengeHash), "d02e4386bce91226");
    EXPECT_EQ(hexOf(ntPasswordHash(str("clientPass"))), "44136dbffcfb998afcdb4bb752de8487");
    EXPECT_EQ(hexOf(v.passwordHashHash), "41aa4970ad491ef9f811d08c997091b6");
    EXPECT_EQ(hexOf(v.ntResponse), "82309ecd8d708b5ea08faa3981cd83544233114a3d85d6df");
    EXPECT_EQ(std::string(generateAuthenticatorResponse(v).c_str()),
              "S=407A5589115FD0D6209F510FE9C04566932CDA56");
}

// 300 and 256 characters hash alike while 255 differs, so the cut falls at exactly 256.
TEST(MsChap, PasswordLengthsAndTheNameSuffix) {
    // Only the first 256 characters of a long password enter the NT hash.
    std::string const long300(300, 'p');
    EXPECT_EQ(hexOf(ntPasswordHash(str(long300))),
              hexOf(ntPasswordHash(str(long300.substr(0, 256)))));
    EXPECT_NE(hexOf(ntPasswordHash(str(long300.substr(0, 255)))),
              hexOf(ntPasswordHash(str(long300.substr(0, 256)))));
    // The empty password hashes no bytes.
    EXPECT_EQ(hexOf(ntPasswordHash(string())), "3125188c8daba47d39b6c5ee641c39e7");

    // The name is cut at the first '+': "a+b+c" keeps "a", "+x" leaves nothing, and a name without
    // '+' is unchanged.
    EXPECT_EQ(std::string(userNameForHash(str("admin+r")).c_str()), "admin");
    EXPECT_EQ(std::string(userNameForHash(str("admin")).c_str()), "admin");
    EXPECT_EQ(std::string(userNameForHash(str("+x")).c_str()), "");
    EXPECT_EQ(std::string(userNameForHash(str("a+b+c")).c_str()), "a");
}

TEST(StartKeys, Rfc3079MasterAndStartKeys) {
    MsChapValues const v = rfc2759Values();
    string const master = getMasterKey(v);
    EXPECT_EQ(hexOf(master), "fdece3717a8c838cb388e527ae3cdd31");
    // The server's send key of the published example is the client's receive key.
    EXPECT_EQ(hexOf(getAsymmetricStartKey(master, true, true)), "8b7cdc149b993a1ba118cb153f56dccb");
    EXPECT_EQ(hexOf(getAsymmetricStartKey(master, false, false)),
              "8b7cdc149b993a1ba118cb153f56dccb");
    EXPECT_EQ(hexOf(getAsymmetricStartKey(master, true, false)),
              hexOf(getAsymmetricStartKey(master, false, true)));
    EXPECT_NE(hexOf(getAsymmetricStartKey(master, true, false)),
              hexOf(getAsymmetricStartKey(master, false, false)));
    // Session material: 36 bytes per direction, different for each direction.
    vector<unsigned char> const send = deriveSessionKeyMaterial(master, true);
    vector<unsigned char> const receive = deriveSessionKeyMaterial(master, false);
    EXPECT_EQ(send.size(), 36u);
    EXPECT_NE(hexOf(send), hexOf(receive));
}

TEST(DerivedChallenge, MixesTheRoleText) {
    // Lengths of the two role texts mixed into derived challenges.
    EXPECT_EQ(peerChallengeTextLength, 26u);
    EXPECT_EQ(authenticatorChallengeTextLength, 28u);
    // Rebuilds the derivation by hand: SHA-1 over key, data, 40 zero bytes, the 26-byte peer text
    // and 40 bytes of 0xf2; the challenge is the first 16 bytes, 32 hex digits.
    string const K = strFromHex("0102030405");
    vector<unsigned char> const D = bytesFromHex("aabbcc");
    Sha1 sha1;
    sha1.update(K);
    sha1.update(D);
    sha1.update(vector<unsigned char>(40, 0));
    sha1.update(str("Tolvex peer challenge 0001"));
    sha1.update(vector<unsigned char>(40, 0xf2));
    EXPECT_EQ(hexOf(deriveChallenge(K, D, true)), hexOf(sha1.digest()).substr(0, 32));
    // The other role's text must give a different challenge from the same key and data.
    EXPECT_NE(hexOf(deriveChallenge(K, D, true)), hexOf(deriveChallenge(K, D, false)));
}

// Deterministic byte source: one linear congruential step per byte, keeping bits 16 to 23 of the
// state, so a seed gives the same bytes on every run.
vector<unsigned char> randomBytes(unsigned int seed, unsigned int n = 32) {
    vector<unsigned char> out(n);
    unsigned int x = seed * 2654435761u + 1;
    for (unsigned int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<unsigned char>(x >> 16);
    }
    return out;
}

// Result of one exchange; the master secrets are kept as hex so they compare as strings.
struct Outcome {
    bool deviceAccepted = false;
    bool programAccepted = false;
    std::string programMaster, deviceMaster;
};

// One full login: first challenge, peer challenge, reply, response.
Outcome runExchange(DeviceProof::Form form, std::string const& user, std::string const& password,
                    std::string const& devicePassword, unsigned int seed) {
    // The program's key comes from seed; the device uses seed + 1000 and a 16-byte salt from seed
    // + 2000, so no two sides share bytes.
    KeyExchange program(str(user), str(password), randomBytes(seed));
    DeviceProof device(form, randomBytes(seed + 1000), randomBytes(seed + 2000, 16));
    Outcome o;
    // The device must read the first challenge and recover the user name as the program sent it.
    EXPECT_TRUE(device.readFirstChallenge(program.firstChallenge()));
    EXPECT_EQ(std::string(device.userName().c_str()), user);
    vector<unsigned char> const peer = device.peerChallenge(str(devicePassword));
    // The MS-CHAP form sends a 33-byte point; the verifier form adds the 16-byte salt, 49 bytes.
    EXPECT_EQ(peer.size(), form == DeviceProof::MsChap ? 33u : 49u);
    vector<unsigned char> const reply = program.answer(peer);
    // The MS-CHAP reply is the 24-byte NT response; the verifier form replies with 32 bytes.
    EXPECT_EQ(reply.size(), form == DeviceProof::MsChap ? 24u : 32u);
    vector<unsigned char> const response = device.respond(reply);
    // An empty response means the device refused the reply.
    o.deviceAccepted = !response.empty();
    o.programAccepted = program.checkResponse(response);
    o.programMaster = hexOf(program.masterSecret());
    o.deviceMaster = hexOf(device.masterSecret());
    return o;
}

TEST(Exchange, BothFormsAgreeOnlyWithTheRightPassword) {
    std::string const pw300(300, 'q');
    struct Case {
        char const* user;
        std::string password;
        std::string devicePassword;
        bool accepted;
    } const cases[] = {
        {"admin", "secret", "secret", true},
        {"admin+r", "secret", "secret", true},
        {"admin", "", "", true},
        {"admin", pw300, pw300, true},
        {"admin", "secret", "Secret", false},
        {"admin", "", "x", false},
        // The NT hash sees 256 characters, the salted digest all 300.
        {"admin", pw300, pw300.substr(0, 256) + std::string(44, 'z'), true},
    };
    // Each exchange gets its own seed, so all fourteen runs use different keys.
    unsigned int seed = 1;
    for (auto const& c : cases) {
        for (DeviceProof::Form form : {DeviceProof::MsChap, DeviceProof::SaltedVerifier}) {
            bool expected = c.accepted;
            // In the last case the passwords differ only after 256 characters: the MS-CHAP form
            // accepts, while the verifier form, digesting all 300, refuses.
            if (form == DeviceProof::SaltedVerifier && c.password.size() == 300 &&
                c.password != c.devicePassword)
                expected = false;
            Outcome o = runExchange(form, c.user, c.password, c.devicePassword, seed++);
            std::string what = std::string(c.user) + " form " + std::to_string(form);
            EXPECT_EQ(o.deviceAccepted, expected) << what;
            EXPECT_EQ(o.programAccepted, expected) << what;
            // Master secrets are only compared when both sides accepted.
            if (expected) {
                EXPECT_EQ(o.programMaster, o.deviceMaster) << what;
            }
        }
    }
}

TEST(Exchange, SharedSecretsWithLeadingZeroBytes) {
    // Keep trying seeds until the curve's shared u begins with a zero byte: the
    // master secret is then shorter than 32 bytes, and both sides must agree.
    unsigned int found = 0;
    // Up to 1900 seeds are tried; the loop stops at the first whose master is under 64 hex digits,
    // that is under 32 bytes.
    for (unsigned int seed = 100; seed < 2000 && found < 1; ++seed) {
        Outcome o = runExchange(DeviceProof::MsChap, "admin", "pw", "pw", seed);
        ASSERT_TRUE(o.programAccepted);
        ASSERT_EQ(o.programMaster, o.deviceMaster);
        if (o.programMaster.size() < 64)
            ++found;
    }
    EXPECT_EQ(found, 1u);
}

TEST(Exchange, FirstChallengeCarriesTheFullName) {
    KeyExchange program(str("admin+r"), str("pw"), randomBytes(5));
    vector<unsigned char> const first = program.firstChallenge();
    // Seven bytes of "admin+r", a terminating zero byte and the 33-byte public point.
    ASSERT_EQ(first.size(), 7u + 1 + 33);
    EXPECT_EQ(std::string(first.data(), first.data() + 8), std::string("admin+r\0", 8));
    EXPECT_EQ(hexOf(vector<unsigned char>(first.data() + 8, first.data() + 41)),
              hexOf(program.publicPoint()));
}

TEST(Exchange, RefusesUnacceptablePeerChallenges) {
    EcCurve curve;
    vector<unsigned char> const good =
        curve.encode(curve.mul(BigInt::fromWord(77), curve.basePoint()));
    // Both inputs have the 33-byte length of an encoded point, so only their contents can make
    // them refused.
    vector<unsigned char> const noPoint = bytesFromHex(std::string(62, '0') + "0200");
    vector<unsigned char> const smallOrder = bytesFromHex(std::string(62, '0') + "0100");
    auto withSalt = [](vector<unsigned char> p) {
        vector<unsigned char> s = randomBytes(3, 16);
        p.insert(p.end(), s.begin(), s.end());
        return p;
    };
    // Lengths 32, 34, 48 and 50 sit one byte either side of the accepted 33 and 49; the empty
    // input is refused too.
    std::vector<vector<unsigned char>> const refused = {randomBytes(1, 32),
                                                        randomBytes(1, 34),
                                                        randomBytes(1, 48),
                                                        randomBytes(1, 50),
                                                        noPoint,
                                                        smallOrder,
                                                        withSalt(noPoint),
                                                        withSalt(smallOrder),
                                                        vector<unsigned char>()};
    KeyExchange program(str("admin"), str("pw"), randomBytes(9));
    // A good answer first: refused challenges afterwards must change nothing.
    ASSERT_EQ(program.answer(good).size(), 24u);
    std::string const master = hexOf(program.masterSecret());
    for (auto const& c : refused) {
        EXPECT_TRUE(program.answer(c).empty()) << c.size();
        EXPECT_EQ(hexOf(program.masterSecret()), master);
    }
}

TEST(Exchange, ResponseChecks) {
    KeyExchange program(str("User"), str("pw"), randomBytes(11));
    DeviceProof device(DeviceProof::MsChap, randomBytes(12), vector<unsigned char>());
    ASSERT_TRUE(device.readFirstChallenge(program.firstChallenge()));
    // This first reply is dropped; the device's second peer challenge is answered, and that reply
    // is the one the device checks.
    program.answer(device.peerChallenge(str("pw")));
    vector<unsigned char> const reply = program.answer(device.peerChallenge(str("pw")));
    // The first 42 bytes of the response are "S=" and 40 hex digits.
    std::string const s(reinterpret_cast<char const*>(device.respond(reply).data()), 42);
    ASSERT_EQ(s.substr(0, 2), "S=");
    // The authenticator string is still found when other text surrounds it.
    EXPECT_TRUE(program.checkResponse(bytesOfText("xx " + s + " M=ok")));
    std::string lower = s;
    for (char& c : lower)
        c = static_cast<char>(tolower(c));
    lower[0] = 'S';
    // Lowercase hex digits are refused even with the leading 'S' restored.
    EXPECT_FALSE(program.checkResponse(bytesOfText(lower)));
    // One character short is refused.
    EXPECT_FALSE(program.checkResponse(bytesOfText(s.substr(0, 41))));

    // The verifier form wants exactly the 32 bytes of M2.
    KeyExchange salted(str("User"), str("pw"), randomBytes(13));
    DeviceProof device2(DeviceProof::SaltedVerifier, randomBytes(14), randomBytes(15, 16));
    ASSERT_TRUE(device2.readFirstChallenge(salted.firstChallenge()));
    vector<unsigned char> const m2 =
        device2.respond(salted.answer(device2.peerChallenge(str("pw"))));
    ASSERT_EQ(m2.size(), 32u);
    EXPECT_TRUE(salted.checkResponse(m2));
    vector<unsigned char> longer = m2;
    longer.push_back(0);
    // One byte more than the 32 of M2 is refused.
    EXPECT_FALSE(salted.checkResponse(longer));
}

} // namespace
