// The system's random source of the native build: the kernel's getrandom,
// one call for a frame's IV where opening, reading and closing /dev/urandom
// took three.
#include "link/system_random.h"

#include <errno.h>
#include <sys/random.h>

bool platformRandom(unsigned char* out, unsigned int n) {
    unsigned int done = 0;
    while (done < n) {
        ssize_t got = getrandom(out + done, n - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<unsigned int>(got);
    }
    return true;
}
