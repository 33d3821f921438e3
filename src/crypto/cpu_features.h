// The processor's AES, SHA and vector instructions, asked once through CPUID,
// the switch that keeps new cipher and hash objects on the portable code, and
// the limit on the SHA block functions new hash objects may use. Each object
// picks its implementation when it is made, so tests and benchmarks can run
// every path side by side in one process by changing the switch or the limit
// between objects.
#pragma once

// AES-NI, with the SSSE3 the hardware path also uses.
bool cpuHasAesInstructions();
// The SHA extensions, with the SSSE3 and SSE4.1 the hardware paths also use.
bool cpuHasShaInstructions();

// SSSE3, for the SHA message schedules in vector registers.
bool cpuHasSsse3();
// AVX2 with the operating system saving the wide registers, and BMI1 and
// BMI2 (every processor with AVX2 so far has them).
bool cpuHasAvx2();

// The kinds of SHA block function, each faster than the one before where the
// processor runs it: the portable code, message schedules four words at a time
// (SSSE3) or of two blocks at once (AVX2), and the SHA instructions.
enum ShaKind { shaPortable, shaSsse3, shaAvx2, shaInstructions };

// The fastest kind this processor runs.
ShaKind fastestShaKind();
// The fastest kind new hash objects may use: tests and benchmarks lower it to
// run a slower path on a processor that has a faster one. No limit
// (shaInstructions) by default.
void limitShaKind(ShaKind fastestAllowed);
// The kind a new SHA object gets: the fastest within the limit, or the
// portable one while the portable-only switch is set.
ShaKind shaKindInUse();

// While set, new objects use the portable implementations whatever the
// processor offers. Off by default.
void setPortableCryptoOnly(bool portableOnly);
bool portableCryptoOnly();

// The processor-specific paths exist on x86 only. Their functions carry the
// instructions they use as a target attribute of their own (no global -maes),
// so the program still starts on any x86. The entry points, called through
// function pointers, also realign the stack on i686, where Windows keeps it
// at 4 bytes and the SSE registers spill to 16-byte slots.
#if defined(__i386__) || defined(__x86_64__)
#define CRYPTO_X86_PATHS 1
#define CRYPTO_TARGET(features) __attribute__((target(features)))
#ifdef __i386__
#define CRYPTO_TARGET_ENTRY(features) __attribute__((target(features), force_align_arg_pointer))
#else
#define CRYPTO_TARGET_ENTRY(features) __attribute__((target(features)))
#endif
#endif
