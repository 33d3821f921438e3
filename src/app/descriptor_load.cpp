// Streamed loading of a descriptor file into services (see descriptor_load.h):
// the element reader hands on each element of the outer array as it
// completes, and every object element becomes a service.
#include "app/descriptor_load.h"

#include "app/descriptor_cache_files.h"
#include "base/stream.h"
#include "gen/descriptorfile.h"
#include "gen/service.h"

#include <stdio.h>

namespace {

class ServiceMaker : public IDescriptorElementSink {
public:
    void element(JSNode* node) override {
        if (node->type == JSNode::OBJECT)
            CService service(node);
    }
};

} // namespace

bool loadDescriptorFile(string const& path) {
    logStream << "loading " << path << endl;
    FILE* in = fopen(nativePath(path).c_str(), "rb");
    if (!in) {
        errorStream << "could not open " << path << endl;
        return false;
    }
    ServiceMaker maker;
    DescriptorFileReader reader(&maker);
    char piece[DESCRIPTOR_READ_SIZE];
    bool parsed = true;
    while (parsed) {
        size_t n = fread(piece, 1, sizeof piece, in);
        if (n == 0)
            break;
        parsed = reader.feed(piece, static_cast<unsigned int>(n));
    }
    bool readWhole = !ferror(in);
    fclose(in);
    // A file that ends inside its array was cut short: its services are not
    // all there.
    if (!parsed || !readWhole || !reader.finish()) {
        errorStream << "parse error" << endl;
        return false;
    }
    return true;
}
