// Feeds arbitrary bytes to the message reader in all three modes. Whatever a
// parse leaves in the message must write out and read back to an equal
// message, and must dump without trouble.
#include "base/message.h"
#include "base/stream.h"

#include <stddef.h>
#include <stdint.h>

namespace {

void roundTrip(kx::message const& m) {
    vector<unsigned char> bytes;
    if (!m.flatten(bytes))
        return; // an older-form array can outgrow the 16-bit count
    kx::message back;
    if (!back.unflatten(bytes.data(), bytes.size()))
        __builtin_trap();
    if (!(back == m) || !m.contains(back))
        __builtin_trap();
    vector<unsigned char> again;
    if (!back.flatten(again) || again.size() != bytes.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size > 0x100000)
        return 0;
    for (int mode = 0; mode < 3; ++mode) {
        kx::message m;
        m.unflatten(data, (unsigned int)size, mode);
        roundTrip(m);
        if (mode == 0) {
            ostringstream out;
            m.dump(out, "", 0);
        }
    }
    return 0;
}
