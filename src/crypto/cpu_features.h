// The processor's AES and SHA instructions, asked once through CPUID, and the
// switch that keeps new cipher and hash objects on the portable code. Each
// object picks its implementation when it is made, so tests and benchmarks can
// run both paths side by side in one process by flipping the switch between
// objects.
#pragma once

// AES-NI, with the SSSE3 the hardware path also uses.
bool cpuHasAesInstructions();
// The SHA extensions, with the SSSE3 and SSE4.1 the hardware paths also use.
bool cpuHasShaInstructions();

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
