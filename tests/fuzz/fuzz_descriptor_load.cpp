// Fuzz target of streamed descriptor loading: arbitrary text is stored as a
// descriptor file and loaded with loadDescriptorFile (2048-byte reads), and
// fed again to the element reader in pieces the input chooses. Both must
// agree on success and on the number of object elements, that is of
// services made; nothing may crash. The services are dropped after each
// input.
//
// Input: byte 0 seeds the piece sizes; the rest is the file.
#include "app/descriptor_load.h"
#include "base/stream.h"
#include "gen/descriptorfile.h"
#include "gen/service.h"

#include "fuzz/native_font.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

class Objects : public IDescriptorElementSink {
public:
    void element(JSNode* node) override { count += node->type == JSNode::OBJECT ? 1 : 0; }
    unsigned int count = 0;
};

std::string fileName() {
    static std::string name;
    if (name.empty()) {
        char pattern[] = "/tmp/tlvxfuzzloadXXXXXX";
        close(mkstemp(pattern));
        name = pattern;
        atexit([] { remove(name.c_str()); });
        // The load's log and error lines go nowhere.
        logStream.setstate(ios::badbit);
        errorStream.setstate(ios::badbit);
    }
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 100000)
        return 0;
    std::string path = fileName();
    FILE* out = fopen(path.c_str(), "wb");
    fwrite(data + 1, 1, size - 1, out);
    fclose(out);

    unsigned int before = serviceCount();
    bool loaded = loadDescriptorFile(path.c_str());
    unsigned int made = serviceCount() - before;
    dropServicesAfter(before);

    Objects objects;
    DescriptorFileReader reader(&objects);
    unsigned int state = data[0];
    bool ok = true;
    for (size_t pos = 1; ok && pos < size;) {
        state = state * 1103515245u + 12345u;
        size_t n = 1 + (state >> 16) % 3000;
        n = n < size - pos ? n : size - pos;
        // Each piece in a block of its exact size, so a read past it is seen.
        char* piece = static_cast<char*>(malloc(n));
        memcpy(piece, data + pos, n);
        ok = reader.feed(piece, static_cast<unsigned int>(n));
        free(piece);
        pos += n;
    }
    check(loaded == (ok && reader.finish()));
    check(!loaded || made == objects.count);
    return 0;
}
