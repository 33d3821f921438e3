// The device's side of the secure login, for the simulated device and the
// tests: it reads the program's first challenge, sends its peer challenge (33
// bytes for the MS-CHAPv2 form, 49 with a salt for the verifier form), checks
// the program's reply and answers with its own proof. Random bytes come from
// the caller.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "crypto/bigint.h"

namespace devsim {

class DeviceProof {
public:
    enum Form { MsChap, SaltedVerifier };

    // random: the device's secret scalar bytes; salt: 16 bytes for the
    // verifier form (ignored otherwise).
    DeviceProof(Form form, vector<unsigned char> const& random, vector<unsigned char> const& salt);
    ~DeviceProof();

    // Takes "user name, 0, 33-byte point"; false when it is malformed or the
    // point is not valid.
    bool readFirstChallenge(vector<unsigned char> const& first);
    // The user name exactly as the program sent it (suffix included).
    string const& userName() const { return userName_; }
    // The peer challenge, computed with the password the device holds for
    // the user. Empty before a valid first challenge.
    vector<unsigned char> peerChallenge(string const& password);
    // The device's response when the program's reply proves the password;
    // empty when it does not.
    vector<unsigned char> respond(vector<unsigned char> const& reply);
    // The secret both sides derive the session keys from; empty until a
    // peer challenge was made.
    string const& masterSecret() const { return masterSecret_; }

private:
    Form form_;
    BigInt secret_;
    vector<unsigned char> salt_;
    string userName_;
    vector<unsigned char> programPoint_;
    vector<unsigned char> expectedReply_;
    vector<unsigned char> response_;
    string masterSecret_;
};

} // namespace devsim
