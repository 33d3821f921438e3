// What the AES implementations share: the key schedule in the form FIPS-197
// writes it, and the table of operations that each implementation fills. The
// portable table-driven code (aes_sw) runs everywhere; the AES-NI code
// (aes_ni) only where aes_select finds the instructions.
#pragma once

struct AesKeySchedule {
    unsigned int rounds;
    // The round keys w[i] of FIPS-197, each a big-endian word read as a number.
    unsigned int encrypt[60];
    // The round keys of the equivalent inverse cipher in the order it takes
    // them: w[Nr] first, InvMixColumns applied to all but the first and last.
    unsigned int decrypt[60];
};

struct AesImplementation {
    void (*encryptBlock)(AesKeySchedule const& keys, unsigned char const* in, unsigned char* out);
    void (*decryptBlock)(AesKeySchedule const& keys, unsigned char const* in, unsigned char* out);
    // Whole blocks in CBC mode with the 16-byte chaining block; in and out may
    // be the same buffer.
    void (*encryptCbc)(AesKeySchedule const& keys, unsigned char* chain, unsigned char const* in,
                       unsigned char* out, unsigned int blocks);
    void (*decryptCbc)(AesKeySchedule const& keys, unsigned char* chain, unsigned char const* in,
                       unsigned char* out, unsigned int blocks);
};

// The FIPS-197 key expansion for 4, 6 or 8 key words, shared by every
// implementation.
void aesExpandKey(AesKeySchedule& keys, unsigned char const* key, unsigned int keyWords);

extern AesImplementation const aesPortable;
#if defined(__i386__) || defined(__x86_64__)
extern AesImplementation const aesHardware;
#endif

// The implementation new AES objects use: the processor's instructions when
// it has them and the portable-only switch is off, else the portable code.
AesImplementation const& selectAes();
