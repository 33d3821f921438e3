// The system's random source of the native build: /dev/urandom.
#include "link/system_random.h"

#include <fcntl.h>
#include <unistd.h>

bool platformRandom(unsigned char* out, unsigned int n) {
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned int done = 0;
    while (done < n) {
        ssize_t got = read(fd, out + done, n - done);
        if (got <= 0)
            break;
        done += static_cast<unsigned int>(got);
    }
    ::close(fd);
    return done == n;
}
