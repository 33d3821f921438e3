// CPUID is asked once per process; the answer is a read-only static after
// that. Processors other than x86 report no instructions, so the portable
// code serves them.
#include "crypto/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define TOLVEX_X86 1
#endif

namespace {

struct CpuFeatures {
    bool aes;
    bool sha;
};

CpuFeatures queryCpu() {
    CpuFeatures f = {false, false};
#ifdef TOLVEX_X86
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return f;
    bool const sse2 = d & (1u << 26);
    bool const ssse3 = c & (1u << 9);
    bool const sse41 = c & (1u << 19);
    f.aes = sse2 && ssse3 && (c & (1u << 25));
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d))
        f.sha = sse2 && ssse3 && sse41 && (b & (1u << 29));
#endif
    return f;
}

CpuFeatures const& cpu() {
    static CpuFeatures const features = queryCpu();
    return features;
}

bool portableOnly = false;

} // namespace

bool cpuHasAesInstructions() {
    return cpu().aes;
}

bool cpuHasShaInstructions() {
    return cpu().sha;
}

void setPortableCryptoOnly(bool on) {
    portableOnly = on;
}

bool portableCryptoOnly() {
    return portableOnly;
}
