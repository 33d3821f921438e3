// The age convertor (see age_convertor.h). The ages are computed from the
// device clock (device_clock.h); the tick runs on the toolkit's timers.
#include "values/age_convertor.h"

#include "values/device_clock.h"
#include "values/time_text.h"
#include "uik/timer.h"
#include "uik/watched_notifier.h"

namespace {

const unsigned int NO_STAMP = 0xFFFFFFFFu;
const unsigned int TICK_MS = 1000;

class AgeConvertor : public IConvertor, public WatchedNotifier {
public:
    explicit AgeConvertor(unsigned int divisor)
        : m_tick(createMemberListener(this, &AgeConvertor::tick)),
          m_divisor(divisor == 0 ? 1 : divisor) {}
    ~AgeConvertor() override {
        // A pending tick must not reach a convertor that is gone.
        removeTimer(m_tick, nullptr);
    }

    void* cast(unsigned int id) override { return IConvertor::cast(id); }

    string toString(void const* value) override {
        unsigned int seconds;
        return ageOf(value, seconds) ? intervalText(seconds, 1) : string();
    }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return false; }
    // An age is the device's to tell: its field is shown, never edited.
    bool readsText() override { return false; }
    bool hasValue(void const* value) override {
        return *static_cast<unsigned int const*>(value) != NO_STAMP;
    }
    void setDefault(void*) override {}
    void setNone(void*) override {}
    string describe() override { return "age"; }
    Notifier* getNotifier() override { return this; }
    // By the age shown; values without a stamp first.
    bool less(void const* a, void const* b) override {
        unsigned int ageA, ageB;
        bool hasA = ageOf(a, ageA);
        bool hasB = ageOf(b, ageB);
        if (!hasA || !hasB)
            return !hasA && hasB;
        return ageA < ageB;
    }

protected:
    // The clock ticks only while somebody listens.
    void onFirstListener() override { addTimer(TICK_MS, m_tick, nullptr, false); }
    void onLastListener() override { removeTimer(m_tick, nullptr); }

private:
    // The age in seconds; false when the value holds no stamp.
    bool ageOf(void const* value, unsigned int& seconds) const {
        unsigned int stamp = *static_cast<unsigned int const*>(value);
        unsigned int quotient = stamp / m_divisor;
        if (stamp == NO_STAMP || quotient == NO_STAMP)
            return false;
        unsigned int now = deviceUptime();
        seconds = now > quotient ? now - quotient : quotient - now;
        return true;
    }

    void tick(IBase* event) {
        notify(event);
        if (isWatched() && !hasTimer(m_tick, nullptr))
            addTimer(TICK_MS, m_tick, nullptr, false);
    }

    Reference<EventListener> m_tick;
    unsigned int m_divisor;
};

} // namespace

IConvertor* ageConvertor(unsigned int divisor) {
    return new AgeConvertor(divisor);
}
