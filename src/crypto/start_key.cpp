// RFC 3079 start keys and their HKDF expansion.
#include "crypto/start_key.h"

#include "crypto/hkdf.h"
#include "crypto/sha1.h"
#include "crypto/wipe.h"

namespace {

char const receiveKeyFirst[] =
    "On the client side, this is the receive key; on the server side, it is the send key.";
char const sendKeyFirst[] =
    "On the client side, this is the send key; on the server side, it is the receive key.";

} // namespace

vector<unsigned char> getAsymmetricStartKey(string const& master, bool send, bool server) {
    static unsigned char const pad1[40] = {0};
    unsigned char pad2[40];
    for (unsigned char& b : pad2)
        b = 0xf2;
    // Equal flags pick the receive-key-first text: a client (server false) receiving (send false)
    // gets receiveKeyFirst, while a client sending gets sendKeyFirst, the same string a server
    // receiving gets.
    char const* magic = send == server ? receiveKeyFirst : sendKeyFirst;
    Sha1 sha1;
    sha1.update(master);
    sha1.update(pad1, 40);
    // Both magic strings hold the same words in swapped order, so they are the same length, and
    // sizeof of either minus one hashes the text without its terminating NUL.
    sha1.update(reinterpret_cast<unsigned char const*>(magic), sizeof receiveKeyFirst - 1);
    sha1.update(pad2, 40);
    unsigned char digest[20];
    sha1.final(digest);
    // The key is the first 16 of the 20 digest bytes, and the digest is wiped once they are
    // copied.
    vector<unsigned char> key(digest, digest + 16);
    secureWipe(digest, sizeof digest);
    return key;
}

vector<unsigned char> deriveSessionKeyMaterial(string const& master, bool send) {
    vector<unsigned char> startKey = getAsymmetricStartKey(master, send, false);
    Sha1 sha1;
    vector<unsigned char> material;
    // HKDF runs with an empty salt and info to produce sessionKeyMaterialLength (36) bytes, and
    // the start key is wiped afterwards.
    hkdf(material, sha1, vector<unsigned char>(), vector<unsigned char>(), startKey,
         sessionKeyMaterialLength);
    secureWipe(startKey.data(), startKey.size());
    return material;
}
