// HMAC (RFC 2104) over any Hash, used through the Hash interface itself so that
// a MAC can stand wherever a digest does. The hash restarts lazily, so one
// Hmac object authenticates any number of messages under the same key. Where
// the hash hands out its chaining words, the two keyed blocks are hashed once
// with the key and each message starts from their words: a short message
// then costs three blocks instead of five.
#pragma once

#include "crypto/hash.h"
#include "crypto/sha1.h"

class Hmac : public Hash {
public:
    // A key longer than the hash's block size is replaced by its digest.
    Hmac(Hash& hash, unsigned char const* key, unsigned int keyLength);
    Hmac(Hash& hash, char const* key);
    Hmac(Hash& hash, string const& key);
    ~Hmac() override;

    unsigned int lengthFieldSize() const override { return 8; }
    void update(unsigned char const* bytes, unsigned int n) override;
    unsigned int blockSize() const override { return hash_->blockSize(); }
    unsigned int digestSize() const override { return hash_->digestSize(); }
    void final(unsigned char* out) override;
    using Hash::update;

protected:
    void init() override {}
    void transform() override {}

private:
    void setKey(unsigned char const* key, unsigned int keyLength);
    void start();
    void feedKeyBlock(unsigned char pad);
    void saveKeyedChaining();
    // Starts the hash at the inner or the outer keyed block.
    void startAfterKeyBlock(unsigned char pad);

    Hash* hash_;
    bool started_;
    unsigned char keyBlock_[128];
    unsigned int keyLength_;
    // The hash's chaining words after each keyed block, where it has them.
    bool keyedChaining_;
    unsigned int innerChaining_[16];
    unsigned int outerChaining_[16];
};

// The form the session cipher uses: an HMAC that carries its own SHA-1.
struct HmacSha1Storage {
    Sha1 ownSha1;
};

class HmacSha1 : private HmacSha1Storage, public Hmac {
public:
    HmacSha1(unsigned char const* key, unsigned int keyLength)
        : HmacSha1Storage(), Hmac(ownSha1, key, keyLength) {}
    ~HmacSha1() override;
};
