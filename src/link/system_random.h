// Random bytes for session secrets and frame IVs, from the system's
// cryptographic random source. There is no weak fallback: a caller that gets
// false must give up on what it needed the bytes for.
#pragma once

// Fills n bytes; false when the system's source failed.
bool systemRandom(unsigned char* out, unsigned int n);

// The platform's source (CryptGenRandom on Windows, /dev/urandom natively).
bool platformRandom(unsigned char* out, unsigned int n);

// Tests replace the source (null restores the platform's).
typedef bool (*RandomSource)(unsigned char* out, unsigned int n);
void setRandomSource(RandomSource source);
