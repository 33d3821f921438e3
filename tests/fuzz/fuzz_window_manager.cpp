// Feeds the window manager's init and reopen arbitrary window and session
// records: settings records with any "type", "subtype", "bounds", "maxz" and
// "tid" bytes, and any "open" and "wm-id" lists, then lookups answered now,
// later, with null, with objects that are no producers (a map, a row) or
// never, the 6000 ms wait, a save, close-all and stop.
// Whatever the records say, no producer ends with two windows and nothing
// crashes.
#include "uik/settings_message.h"
#include "uik/timer.h"
#include "uik/timer_manager.h"
#include "widgets/window_manager_fakes.h"

#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_support.h"

namespace {

// Reads length-prefixed slices off the input.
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

char const* const RecordKeys[] = {"type", "subtype", "bounds", "maxz", "tid"};

// A row of a map: it answers the object id, which is not the producer's.
struct Row : IBase {
    void* cast(unsigned int id) override { return id == 110 ? this : nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    silenceLog();
    if (size > 4096)
        return 0;
    Input in{data, size};
    static FakeWindowSystem* system = new FakeWindowSystem;
    setToolWindowSystem(system);
    releaseSettingsManager();
    system->shown.clear();
    system->workspaceToggles.clear();

    static Reference<FakeProvider> provider(new FakeProvider);
    static Reference<FakeProducer> producers[3] = {
        new FakeProducer("f", "a"), new FakeProducer("f", "b"), new FakeProducer("f", "")};
    static bool registered = false;
    if (!registered) {
        registerProvider("f", provider);
        registered = true;
    }
    uint8_t mode = in.byte();
    provider->producers.clear();
    for (int i = 0; i < 3; ++i) {
        producers[i]->produced = 0;
        if (mode & (1 << i))
            provider->producers.push_back(producers[i]);
    }
    provider->answerNow = (mode & 8) == 0;
    provider->otherAnswers.clear();
    if (mode & 16)
        provider->otherAnswers["b"] = new IBase;
    if (mode & 32)
        provider->otherAnswers[""] = new Row;
    provider->held.clear();
    provider->heldAnswers.clear();

    unsigned int records = in.byte() % 8;
    for (unsigned int r = 0; r < records; ++r) {
        unsigned int id = 0;
        IMessage* record = getSettings(0xFFFFFFFF, &id, OpenWindowRecordFlags);
        uint8_t keys = in.byte();
        for (unsigned int k = 0; k < 5; ++k) {
            if (keys & (1 << k))
                record->set(RecordKeys[k], in.slice());
        }
    }
    Reference<IMessage> session(createMessage());
    session->set("open", in.slice());
    session->set("wm-id", in.slice());

    Reference<FakeHost> host(new FakeHost);
    initWindowManager(host, session);
    // Later answers in input order, some after the wait.
    for (unsigned int i = 0; i < provider->held.size(); ++i) {
        uint8_t step = in.byte();
        if (step & 1)
            static_cast<ManualTimerClock*>(getTimerManager()->getClock())->advance(ReopenWaitMs);
        provider->held[i]->consume(step & 2 ? nullptr : provider->heldAnswers[i]);
    }
    static_cast<ManualTimerClock*>(getTimerManager()->getClock())->advance(ReopenWaitMs);
    if (host->lookupsDoneCalls != 1)
        __builtin_trap();
    for (auto& producer : producers) {
        if (producer->produced > 1)
            __builtin_trap(); // a window opened twice
    }
    saveOpenWindows(session);
    closeAllWindows();
    stopWindowManager();
    provider->held.clear();
    return 0;
}
