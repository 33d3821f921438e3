// Feeds the dashboard's settings reader arbitrary "dboard" bytes and applet
// records (any ids, any "name" bytes, missing records): it never reads past
// the array, and every applet it picks names a registered kind exactly.
#include "objwin/dashboard_strip.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"

#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_support.h"

namespace {

struct Input {
    uint8_t const* data;
    size_t size;
    uint8_t byte() {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    string slice() {
        size_t n = byte();
        if (n > size)
            n = size;
        string out(reinterpret_cast<char const*>(data), static_cast<unsigned int>(n));
        data += n;
        size -= n;
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    silenceLog();
    if (size > 4096)
        return 0;
    Input in{data, size};
    releaseSettingsManager();
    vector<string> names;
    names.push_back("Time");
    names.push_back("CPU");
    names.push_back("Time");
    // A few applet records with any name bytes, some without a name.
    unsigned int records = in.byte() % 6;
    for (unsigned int i = 0; i < records; ++i) {
        unsigned int id = 0xFFFFFFFFu;
        IMessage* record = getSettings(id, &id, 0x801);
        if (in.byte() & 1)
            record->set("name", in.slice());
    }
    Reference<IMessage> main(createMessage());
    main->set("dboard", in.slice());
    vector<SavedApplet> saved;
    readSavedApplets(main, names, saved);
    for (SavedApplet const& entry : saved) {
        if (entry.applet >= names.size() || !entry.record)
            __builtin_trap();
        string const* name = entry.record->get("name");
        if (!name || *name != names[entry.applet] || entry.applet == 2)
            __builtin_trap();
    }
    releaseSettingsManager();
    return 0;
}
