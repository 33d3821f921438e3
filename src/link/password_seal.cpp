// Saved passwords sealed under a key of this run (see password_seal.h).
#include "link/password_seal.h"

#include "base/tree.h"
#include "crypto/aes.h"
#include "crypto/hmac.h"
#include "crypto/sha256.h"
#include "crypto/wipe.h"
#include "link/system_random.h"
#include "link/user_protect.h"

namespace {

unsigned char const MAGIC[4] = {'S', 'P', 'K', '1'};
unsigned int const BLOB_LENGTH_SIZE = 2;
unsigned int const CIPHER_KEY = 32;
unsigned int const MAC_KEY = 32;
unsigned int const KEY_MATERIAL = CIPHER_KEY + MAC_KEY;
unsigned int const BLOCK = 16;
unsigned int const MAC_LENGTH = 32;
unsigned int const MAX_BLOB = 0xffff;
// The padded passwords opened without a heap buffer.
unsigned int const SHORT_TEXT = 256;

// One key: its cipher, its MAC, and the user-sealed bytes that carry it
// (the cipher and the MAC keep the key material, nothing else does). A
// blob that did not open is kept too (no cipher), so that a book of
// another user asks the platform once, not once per password.
struct SealingKey {
    vector<unsigned char> blob;
    Aes256* cipher;
    // Its MAC, keyed once: each password's MAC then starts from the keyed
    // blocks.
    Sha256* macHash;
    Hmac* mac;
};

struct BlobLess {
    static bool less(vector<unsigned char> const& a, vector<unsigned char> const& b) {
        unsigned int n = a.size() < b.size() ? a.size() : b.size();
        for (unsigned int i = 0; i < n; ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return a.size() < b.size();
    }
};

// Every blob asked about, by its bytes: a book whose passwords each carry
// a key of their own is looked up in logarithmic time, not by a walk over
// all keys met before.
typedef map<vector<unsigned char>, SealingKey*, BlobLess> KeysByBlob;

// Plain pointers: the keys outlive every static, up to the process's end.
SealingKey* g_current = nullptr;
KeysByBlob* g_opened = nullptr;
// The key a password opened with last: a book's passwords mostly share one.
SealingKey* g_lastOpened = nullptr;

void release(SealingKey* key) {
    if (key->cipher) {
        delete key->cipher;
        delete key->mac;
        delete key->macHash;
    }
    delete key;
}

SealingKey* keyOf(unsigned char const* material, vector<unsigned char> const& blob) {
    SealingKey* key = new SealingKey;
    key->blob = blob;
    key->cipher = new Aes256(material);
    key->macHash = new Sha256;
    key->mac = new Hmac(*key->macHash, material + CIPHER_KEY, MAC_KEY);
    return key;
}

// A blob that did not open: remembered so, without a cipher.
SealingKey* unopenedKey(vector<unsigned char> const& blob) {
    SealingKey* key = new SealingKey;
    key->blob = blob;
    key->cipher = nullptr;
    key->macHash = nullptr;
    key->mac = nullptr;
    return key;
}

// The key new seals use: made and sealed once a run.
SealingKey* currentKey() {
    if (g_current)
        return g_current;
    unsigned char material[KEY_MATERIAL];
    if (!systemRandom(material, sizeof material))
        return nullptr;
    // The platform takes the key as a string: a copy, wiped like the key.
    string carried(reinterpret_cast<char const*>(material), KEY_MATERIAL);
    vector<unsigned char> blob;
    bool sealed = protectForUser(carried, blob) && blob.size() <= MAX_BLOB;
    secureWipe(carried.data(), carried.length());
    if (sealed)
        g_current = keyOf(material, blob);
    secureWipe(material, sizeof material);
    return g_current;
}

bool sameBytes(vector<unsigned char> const& a, unsigned char const* b, unsigned int n) {
    if (a.size() != n)
        return false;
    for (unsigned int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The key a sealed blob carries; null when it does not open here.
SealingKey const* openedKey(unsigned char const* blob, unsigned int n) {
    if (g_current && sameBytes(g_current->blob, blob, n))
        return g_current;
    if (g_lastOpened && sameBytes(g_lastOpened->blob, blob, n))
        return g_lastOpened;
    if (!g_opened)
        g_opened = new KeysByBlob;
    vector<unsigned char> bytes(blob, blob + n);
    KeysByBlob::iterator known = g_opened->find(bytes);
    if (known != g_opened->end())
        return known->second->cipher ? (g_lastOpened = known->second) : nullptr;
    string material;
    SealingKey* key;
    if (unprotectForUser(bytes, material) && material.length() == KEY_MATERIAL)
        key = keyOf(reinterpret_cast<unsigned char const*>(material.c_str()), bytes);
    else
        key = unopenedKey(bytes);
    secureWipe(material.data(), material.length());
    (*g_opened)[bytes] = key;
    if (!key->cipher)
        return nullptr;
    g_lastOpened = key;
    return key;
}

void macOf(SealingKey const& key, unsigned char const* bytes, unsigned int n, unsigned char* out) {
    key.mac->update(bytes, n);
    key.mac->final(out);
}

bool sameMac(unsigned char const* a, unsigned char const* b) {
    unsigned char differ = 0;
    for (unsigned int i = 0; i < MAC_LENGTH; ++i)
        differ |= a[i] ^ b[i];
    return differ == 0;
}

} // namespace

bool isKeySealed(vector<unsigned char> const& sealed) {
    if (sealed.size() < sizeof MAGIC)
        return false;
    for (unsigned int i = 0; i < sizeof MAGIC; ++i)
        if (sealed[i] != MAGIC[i])
            return false;
    return true;
}

bool sealPassword(string const& password, vector<unsigned char>& sealed) {
    SealingKey* key = currentKey();
    if (!key)
        return false;
    unsigned int blocks = password.length() / BLOCK + 1;
    unsigned int blobLength = key->blob.size();
    unsigned int ivAt = sizeof MAGIC + BLOB_LENGTH_SIZE + blobLength;
    // Made at its whole size at once: a long book seals a password an
    // entry, and growing each piece by piece leaves the heap a free block
    // of every size on the way.
    vector<unsigned char> out(ivAt + BLOCK + blocks * BLOCK + MAC_LENGTH);
    for (unsigned int i = 0; i < sizeof MAGIC; ++i)
        out[i] = MAGIC[i];
    out[sizeof MAGIC] = static_cast<unsigned char>(blobLength);
    out[sizeof MAGIC + 1] = static_cast<unsigned char>(blobLength >> 8);
    for (unsigned int i = 0; i < blobLength; ++i)
        out[sizeof MAGIC + BLOB_LENGTH_SIZE + i] = key->blob[i];
    if (!systemRandom(out.data() + ivAt, BLOCK))
        return false;
    unsigned char* text = out.data() + ivAt + BLOCK;
    unsigned char pad = static_cast<unsigned char>(blocks * BLOCK - password.length());
    for (unsigned int i = 0; i < blocks * BLOCK; ++i)
        text[i] = i < password.length() ? static_cast<unsigned char>(password[i]) : pad;
    unsigned char chain[BLOCK];
    for (unsigned int i = 0; i < BLOCK; ++i)
        chain[i] = out[ivAt + i];
    key->cipher->encryptCbc(chain, text, text, blocks);
    unsigned int macAt = out.size() - MAC_LENGTH;
    macOf(*key, out.data(), macAt, out.data() + macAt);
    sealed.swap(out);
    return true;
}

bool openSealedPassword(vector<unsigned char> const& sealed, string& password) {
    if (!isKeySealed(sealed))
        return unprotectForUser(sealed, password);
    unsigned int n = sealed.size();
    unsigned int at = sizeof MAGIC;
    if (n < at + BLOB_LENGTH_SIZE)
        return false;
    unsigned int blobLength = sealed[at] | (sealed[at + 1] << 8);
    at += BLOB_LENGTH_SIZE;
    if (n - at < blobLength + BLOCK + BLOCK + MAC_LENGTH)
        return false;
    unsigned int textLength = n - at - blobLength - BLOCK - MAC_LENGTH;
    if (textLength % BLOCK != 0)
        return false;
    SealingKey const* key = openedKey(sealed.data() + at, blobLength);
    if (!key)
        return false;
    unsigned char mac[MAC_LENGTH];
    macOf(*key, sealed.data(), n - MAC_LENGTH, mac);
    if (!sameMac(mac, sealed.data() + n - MAC_LENGTH))
        return false;
    at += blobLength;
    unsigned char chain[BLOCK];
    for (unsigned int i = 0; i < BLOCK; ++i)
        chain[i] = sealed[at + i];
    // A password of usual length is opened on the stack, not the heap.
    unsigned char shortText[SHORT_TEXT];
    vector<unsigned char> longText;
    unsigned char* text = shortText;
    if (textLength > SHORT_TEXT) {
        longText.resize(textLength);
        text = longText.data();
    }
    for (unsigned int i = 0; i < textLength; ++i)
        text[i] = sealed[at + BLOCK + i];
    key->cipher->decryptCbc(chain, text, text, textLength / BLOCK);
    unsigned int pad = text[textLength - 1];
    bool padded = pad >= 1 && pad <= BLOCK;
    for (unsigned int i = 0; padded && i < pad; ++i)
        padded = text[textLength - 1 - i] == pad;
    if (padded)
        password = string(reinterpret_cast<char const*>(text), textLength - pad);
    secureWipe(text, textLength);
    return padded;
}

void forgetSealingKeys() {
    g_lastOpened = nullptr;
    if (g_current)
        release(g_current);
    g_current = nullptr;
    if (!g_opened)
        return;
    for (auto& known : *g_opened)
        release(known.second);
    delete g_opened;
    g_opened = nullptr;
}
