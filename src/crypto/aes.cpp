// AES objects: the shared key expansion, then every operation through the
// implementation chosen when the object was made.
#include "crypto/aes.h"

#include "crypto/wipe.h"

// The implementation is fixed here, so a later change of the portable-only switch leaves this
// object as it is; keyWords of 4, 6 or 8 gives 10, 12 or 14 rounds in the schedule.
Aes::Aes(unsigned char const* key, unsigned int keyWords) : implementation_(&selectAes()) {
    aesExpandKey(keys_, key, keyWords);
}

Aes128::~Aes128() {}
Aes192::~Aes192() {}
Aes256::~Aes256() {}

// Wipes the whole schedule, the round count and both sets of round keys.
Aes::~Aes() {
    secureWipe(&keys_, sizeof keys_);
}

void Aes::encryptBlock(unsigned char const* in, unsigned char* out) {
    implementation_->encryptBlock(keys_, in, out);
}

void Aes::decryptBlock(unsigned char const* in, unsigned char* out) {
    implementation_->decryptBlock(keys_, in, out);
}

// chain is read as the starting block and rewritten, so consecutive calls continue one CBC stream.
void Aes::encryptCbc(unsigned char* chain, unsigned char const* in, unsigned char* out,
                     unsigned int blocks) {
    implementation_->encryptCbc(keys_, chain, in, out, blocks);
}

void Aes::decryptCbc(unsigned char* chain, unsigned char const* in, unsigned char* out,
                     unsigned int blocks) {
    implementation_->decryptCbc(keys_, chain, in, out, blocks);
}
