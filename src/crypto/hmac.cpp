// HMAC start, update and final over a borrowed Hash.
#include "crypto/hmac.h"

#include <string.h>

#include "crypto/wipe.h"

Hmac::Hmac(Hash& hash, unsigned char const* key, unsigned int keyLength) : hash_(&hash) {
    setKey(key, keyLength);
}

Hmac::Hmac(Hash& hash, char const* key) : hash_(&hash) {
    setKey(reinterpret_cast<unsigned char const*>(key), static_cast<unsigned int>(strlen(key)));
}

Hmac::Hmac(Hash& hash, string const& key) : hash_(&hash) {
    setKey(reinterpret_cast<unsigned char const*>(key.c_str()),
           static_cast<unsigned int>(key.length()));
}

// ownSha1 is built before the Hmac base uses it, and it is destroyed after that base.
HmacSha1::~HmacSha1() {}

Hmac::~Hmac() {
    secureWipe(keyBlock_, sizeof keyBlock_);
    secureWipe(innerChaining_, sizeof innerChaining_);
    secureWipe(outerChaining_, sizeof outerChaining_);
}

// A key longer than a block is hashed on the borrowed hash into keyBlock_, and its length becomes
// the digest size. The rest of keyBlock_ stays zero, so the block size must be at most 128.
void Hmac::setKey(unsigned char const* key, unsigned int keyLength) {
    started_ = false;
    memset(keyBlock_, 0, sizeof keyBlock_);
    if (keyLength > hash_->blockSize()) {
        hash_->update(key, keyLength);
        hash_->final(keyBlock_);
        keyLength_ = hash_->digestSize();
    } else {
        if (keyLength > 0)
            memcpy(keyBlock_, key, keyLength);
        keyLength_ = keyLength;
    }
    saveKeyedChaining();
}

void Hmac::saveKeyedChaining() {
    unsigned int const words = hash_->chainingWords();
    // Saved words are used only when they fit the 16-word arrays; otherwise every message feeds
    // the keyed blocks again.
    keyedChaining_ = words > 0 && words <= sizeof innerChaining_ / sizeof innerChaining_[0];
    if (!keyedChaining_)
        return;
    unsigned char scratch[128];
    // The state is saved after exactly one whole keyed block. The final that follows only returns
    // the hash to idle, and its output is discarded.
    feedKeyBlock(0x36);
    hash_->saveChaining(innerChaining_);
    hash_->final(scratch);
    feedKeyBlock(0x5c);
    hash_->saveChaining(outerChaining_);
    hash_->final(scratch);
    secureWipe(scratch, sizeof scratch);
}

void Hmac::startAfterKeyBlock(unsigned char pad) {
    // Resuming with one block keeps the byte count right for the later padding.
    if (keyedChaining_)
        hash_->resumeChaining(pad == 0x36 ? innerChaining_ : outerChaining_, 1);
    else
        feedKeyBlock(pad);
}

void Hmac::feedKeyBlock(unsigned char pad) {
    unsigned char block[128];
    unsigned int const n = hash_->blockSize();
    for (unsigned int i = 0; i < n; ++i)
        block[i] = static_cast<unsigned char>(pad ^ (i < keyLength_ ? keyBlock_[i] : 0));
    hash_->update(block, n);
    secureWipe(block, sizeof block);
}

void Hmac::start() {
    startAfterKeyBlock(0x36);
    started_ = true;
}

void Hmac::update(unsigned char const* bytes, unsigned int n) {
    if (!started_)
        start();
    hash_->update(bytes, n);
}

// The inner digest is written into out, then hashed again after the outer keyed block, and the
// second final overwrites out. Clearing started_ lets the next update begin a new message.
void Hmac::final(unsigned char* out) {
    if (!started_)
        start();
    hash_->final(out);
    startAfterKeyBlock(0x5c);
    hash_->update(out, hash_->digestSize());
    hash_->final(out);
    started_ = false;
}
