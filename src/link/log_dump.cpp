// Masked message dumps for the log (see log_dump.h).
#include "link/log_dump.h"

#include "base/keys.h"
#include "base/stream.h"
#include "base/vector.h"

namespace {

char const* const MASK = "********";
int const MAX_DEPTH = 8;

vector<unsigned int>& secretKeys() {
    // The password of saved devices and of their address book commands.
    static vector<unsigned int> keys{0x20000003u};
    return keys;
}

void maskInto(kx::message& m, int depth) {
    for (unsigned int key : secretKeys()) {
        kx::string_id id(key);
        if (m.hasValue(id))
            m.setString(id, MASK);
    }
    if (depth >= MAX_DEPTH || !m.hasArray(kx::STD_OBJS))
        return;
    vector<vector<unsigned char>> records = m.getMessageArray(kx::STD_OBJS);
    for (vector<unsigned char>& record : records) {
        kx::message nested(record);
        maskInto(nested, depth + 1);
        nested.flatten(record);
    }
    m.setMessageArray(kx::STD_OBJS, records);
}

} // namespace

void addSecretLogKey(unsigned int key) {
    kx::string_id id(key);
    for (unsigned int known : secretKeys()) {
        if (known == id.key())
            return;
    }
    secretKeys().push_back(id.key());
}

kx::message maskSecrets(kx::message const& message) {
    kx::message copy(message);
    maskInto(copy, 0);
    return copy;
}

void dumpForLog(ostream& out, kx::message const& message) {
    maskSecrets(message).dump(out, "", 0);
}
