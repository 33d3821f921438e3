// CPUID is asked once per process; the answer is a read-only static after
// that. Processors other than x86 report no instructions, so the portable
// code serves them.
#include "crypto/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define TOLVEX_X86 1
#endif

namespace {

struct CpuFeatures {
    bool aes;
    bool sha;
    bool ssse3;
    bool avx2;
};

#ifdef TOLVEX_X86
// Whether the operating system saves the SSE and AVX registers on a switch
// (XCR0 bits 1 and 2); without that the AVX2 instructions must not run.
__attribute__((target("xsave"))) bool osSavesWideRegisters() {
    return (_xgetbv(0) & 6) == 6;
}
#endif

CpuFeatures queryCpu() {
    CpuFeatures f = {false, false, false, false};
#ifdef TOLVEX_X86
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return f;
    bool const sse2 = d & (1u << 26);
    bool const ssse3 = c & (1u << 9);
    bool const sse41 = c & (1u << 19);
    bool const avx = (c & (1u << 27)) && (c & (1u << 28)) && osSavesWideRegisters();
    f.aes = sse2 && ssse3 && (c & (1u << 25));
    f.ssse3 = sse2 && ssse3;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        f.sha = sse2 && ssse3 && sse41 && (b & (1u << 29));
        // The AVX2 block functions' scalar steps use BMI1 and BMI2 too.
        bool const bmi = (b & (1u << 3)) && (b & (1u << 8));
        f.avx2 = f.ssse3 && avx && bmi && (b & (1u << 5));
    }
#endif
    return f;
}

CpuFeatures const& cpu() {
    static CpuFeatures const features = queryCpu();
    return features;
}

bool portableOnly = false;
ShaKind shaLimit = shaInstructions;

} // namespace

bool cpuHasAesInstructions() {
    return cpu().aes;
}

bool cpuHasShaInstructions() {
    return cpu().sha;
}

bool cpuHasSsse3() {
    return cpu().ssse3;
}

bool cpuHasAvx2() {
    return cpu().avx2;
}

ShaKind fastestShaKind() {
    if (cpu().sha)
        return shaInstructions;
    if (cpu().avx2)
        return shaAvx2;
    return cpu().ssse3 ? shaSsse3 : shaPortable;
}

void limitShaKind(ShaKind fastestAllowed) {
    shaLimit = fastestAllowed;
}

ShaKind shaKindInUse() {
    if (portableOnly)
        return shaPortable;
    ShaKind const fastest = fastestShaKind();
    return fastest < shaLimit ? fastest : shaLimit;
}

void setPortableCryptoOnly(bool on) {
    portableOnly = on;
}

bool portableCryptoOnly() {
    return portableOnly;
}
