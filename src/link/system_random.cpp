// The random source switch (see system_random.h).
#include "link/system_random.h"

namespace {

RandomSource g_source = nullptr;

} // namespace

bool systemRandom(unsigned char* out, unsigned int n) {
    return g_source ? g_source(out, n) : platformRandom(out, n);
}

void setRandomSource(RandomSource source) {
    g_source = source;
}
