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

// One key: its material, its cipher, and the user-sealed bytes that carry
// it. A blob that did not open is kept too (no cipher), so that a book of
// another user asks the platform once, not once per password.
struct SealingKey {
    vector<unsigned char> blob;
    unsigned char material[KEY_MATERIAL];
    Aes256* cipher;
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

void release(SealingKey* key) {
    if (key->cipher) {
        secureWipe(key->material, sizeof key->material);
        delete key->cipher;
    }
    delete key;
}

SealingKey* keyOf(unsigned char const* material, vector<unsigned char> const& blob) {
    SealingKey* key = new SealingKey;
    key->blob = blob;
    for (unsigned int i = 0; i < KEY_MATERIAL; ++i)
        key->material[i] = material[i];
    key->cipher = new Aes256(material);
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
    if (!g_opened)
        g_opened = new KeysByBlob;
    vector<unsigned char> bytes(blob, blob + n);
    KeysByBlob::iterator known = g_opened->find(bytes);
    if (known != g_opened->end())
        return known->second->cipher ? known->second : nullptr;
    string material;
    SealingKey* key;
    if (unprotectForUser(bytes, material) && material.length() == KEY_MATERIAL) {
        key = keyOf(reinterpret_cast<unsigned char const*>(material.c_str()), bytes);
    } else {
        key = new SealingKey;
        key->blob = bytes;
        key->cipher = nullptr;
    }
    secureWipe(material.data(), material.length());
    (*g_opened)[bytes] = key;
    return key->cipher ? key : nullptr;
}

void macOf(SealingKey const& key, unsigned char const* bytes, unsigned int n, unsigned char* out) {
    Sha256 sha256;
    Hmac mac(sha256, key.material + CIPHER_KEY, MAC_KEY);
    mac.update(bytes, n);
    mac.final(out);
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
    vector<unsigned char> out(MAGIC, MAGIC + sizeof MAGIC);
    out.push_back(static_cast<unsigned char>(key->blob.size()));
    out.push_back(static_cast<unsigned char>(key->blob.size() >> 8));
    out.insert(out.end(), key->blob.begin(), key->blob.end());
    unsigned int ivAt = out.size();
    out.resize(ivAt + BLOCK + blocks * BLOCK + MAC_LENGTH);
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
    vector<unsigned char> text(sealed.data() + at + BLOCK, sealed.data() + at + BLOCK + textLength);
    key->cipher->decryptCbc(chain, text.data(), text.data(), textLength / BLOCK);
    unsigned int pad = text.back();
    bool padded = pad >= 1 && pad <= BLOCK;
    for (unsigned int i = 0; padded && i < pad; ++i)
        padded = text[textLength - 1 - i] == pad;
    if (padded)
        password = string(reinterpret_cast<char const*>(text.data()), textLength - pad);
    secureWipe(text.data(), text.size());
    return padded;
}

void forgetSealingKeys() {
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
