// Feeds arbitrary bytes to a settings message's unpack. Whatever it took in
// must pack again, and that packed form must unpack to a message that packs
// to the same bytes; the dump must not trouble it either.
#include "base/stream.h"
#include "uik/settings_message.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

std::vector<unsigned char> packed(IMessage* message, size_t room) {
    std::vector<unsigned char> out(room);
    int n = message->pack(out.data(), static_cast<unsigned int>(out.size()));
    if (n < 0)
        __builtin_trap(); // everything unpacked fits in the bytes it came from
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    silenceLog();
    if (size > 0x100000)
        return 0;
    Reference<IMessage> message = createMessage();
    message->unpack(data, static_cast<unsigned int>(size));
    std::vector<unsigned char> first = packed(message, size);
    if (!first.empty()) {
        Reference<IMessage> back = createMessage();
        if (!back->unpack(first.data(), static_cast<unsigned int>(first.size())))
            __builtin_trap();
        std::vector<unsigned char> second = packed(back, first.size());
        if (second != first)
            __builtin_trap();
    }
    stringbuf sink(string(), ios::out);
    ostream out(&sink);
    message->dump(out);
    return 0;
}
