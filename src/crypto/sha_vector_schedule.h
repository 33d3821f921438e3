// What the SHA block functions with their message schedule in vector
// registers share (sha1_ssse3, sha1_avx2, sha256_ssse3, sha256_avx2): the
// schedule goes to memory added to the round constants, and scalar steps
// read it back a word at a time.
#pragma once

// Inlined into each block function whatever its size, so that the steps take
// that function's instruction set (BMI2's rotations in the AVX2 ones) and mix
// with its vector work.
#define SHA_STEPS_INLINE inline __attribute__((always_inline))

// Stands between storing schedule words and the steps that read them: the
// steps then load each word from memory into their addition, where the
// compiler would otherwise take it out of the vector register, at twice the
// cost.
SHA_STEPS_INLINE void readScheduleFromMemory() {
    __asm__ __volatile__("" ::: "memory");
}
