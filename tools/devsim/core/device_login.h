// The device's side of the secure login over channel 6: it reads the
// program's first challenge, answers with its peer challenge in the form its
// account asks for (33 bytes for MS-CHAPv2, 49 with the salt for the SHA-256
// verifier form), checks the program's proof and answers with its own, or
// with a refusal. An account of the verifier form keeps only the salt and the
// verifier, never the password.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "link/system_random.h"

namespace devsim {

class DeviceProof;

enum ProofForm { PROOF_MSCHAP, PROOF_VERIFIER };

class DeviceAccount {
public:
    // salt: 16 bytes for the verifier form.
    DeviceAccount(string const& user, string const& password, ProofForm form,
                  vector<unsigned char> const& salt);

    string const& user() const { return m_user; }
    ProofForm form() const { return m_form; }
    // MS-CHAPv2 needs the password itself (a device keeps its hash).
    string const& password() const { return m_password; }
    vector<unsigned char> const& salt() const { return m_salt; }
    vector<unsigned char> const& verifier() const { return m_verifier; }

private:
    string m_user;
    ProofForm m_form;
    string m_password;
    vector<unsigned char> m_salt;
    vector<unsigned char> m_verifier;
};

class DeviceLogin {
public:
    enum Step { WAIT_FIRST, WAIT_REPLY, LOGGED_IN, REFUSED, BROKEN };

    // refuseAll: every proof is refused, right or wrong.
    DeviceLogin(DeviceAccount const& account, RandomSource random, bool refuseAll);
    ~DeviceLogin();
    DeviceLogin(DeviceLogin const&) = delete;
    DeviceLogin& operator=(DeviceLogin const&) = delete;

    // Takes what it needs of the channel's byte stream (what follows stays
    // there) and returns what to send back, possibly nothing.
    vector<unsigned char> take(vector<unsigned char>& stream);
    Step step() const { return m_step; }
    // The name the program sent, suffix included.
    string const& userName() const { return m_userName; }
    string const& masterSecret() const { return m_master; }
    // Why the login broke or was refused.
    string const& failure() const { return m_failure; }

private:
    vector<unsigned char> takeFirst(vector<unsigned char>& stream);
    vector<unsigned char> takeReply(vector<unsigned char>& stream);
    vector<unsigned char> verifierChallenge(vector<unsigned char> const& verifier);
    vector<unsigned char> randomBytes(unsigned int n);

    DeviceAccount const& m_account;
    RandomSource m_random;
    bool m_refuseAll;
    Step m_step;
    string m_userName;
    vector<unsigned char> m_programPoint;
    DeviceProof* m_proof;
    vector<unsigned char> m_expectedReply;
    vector<unsigned char> m_response;
    string m_master;
    string m_failure;
};

} // namespace devsim
