// The time, date, interval and time-zone convertors (see time_convertors.h).
#include "values/time_convertors.h"

#include "values/device_clock.h"
#include "values/number_text.h"
#include "values/time_text.h"

namespace {

// U32_MAX as an interval's maximum means the interval has no upper bound, and describe drops the
// range.
const unsigned int U32_MAX = 0xFFFFFFFFu;
// The Date and Time kinds split a u32 moment at whole days: moment % SECONDS_PER_DAY is the time
// of day.
const unsigned int SECONDS_PER_DAY = 86400;

unsigned int u32Of(void const* value) {
    return *static_cast<unsigned int const*>(value);
}
void setU32(void* value, unsigned int v) {
    *static_cast<unsigned int*>(value) = v;
}

class TimeIntervalConvertor : public IConvertor {
public:
    // A scale of 0 becomes 1, so intervalText and parseInterval always get a non-zero scale.
    TimeIntervalConvertor(unsigned int min, unsigned int max, unsigned int scale)
        : m_min(min), m_max(max), m_scale(scale == 0 ? 1 : scale) {}

    string toString(void const* value) override { return intervalText(u32Of(value), m_scale); }
    void fromString(void* value, string const& text) override {
        unsigned int count;
        // A rejected text leaves the value unchanged. The m_min to m_max range is checked only by
        // isValid, not here.
        if (parseInterval(text, m_scale, count))
            setU32(value, count);
    }
    bool isValid(string const& text) override {
        unsigned int count;
        return parseInterval(text, m_scale, count) && count >= m_min && count <= m_max;
    }
    // 0 is the default and counts as no value.
    bool hasValue(void const* value) override { return u32Of(value) != 0; }
    void setDefault(void* value) override { setU32(value, 0); }
    string describe() override {
        if (m_min == 0 && m_max == U32_MAX)
            return "time interval";
        if (m_max == U32_MAX)
            return "timer interval greater than " + intervalText(m_min - 1, m_scale);
        return "time interval in range [" + intervalText(m_min, m_scale) + ";" +
               intervalText(m_max, m_scale) + "]";
    }
    bool less(void const* a, void const* b) override { return u32Of(a) < u32Of(b); }

private:
    unsigned int m_min;
    unsigned int m_max;
    unsigned int m_scale;
};

class TimestampConvertor : public IConvertor {
public:
    // The value is a single u32, unlike the date-and-time kind's pair.
    string toString(void const* value) override { return momentText(u32Of(value), true, true); }
    void fromString(void* value, string const& text) override {
        unsigned int date, timeOfDay;
        // The parsed date and time of day are stored as one sum; a rejected text keeps the old
        // value.
        if (parseDateAndTime(text, date, timeOfDay))
            setU32(value, date + timeOfDay);
    }
    bool isValid(string const& text) override {
        unsigned int date, timeOfDay;
        return parseDateAndTime(text, date, timeOfDay);
    }
    bool hasValue(void const* value) override { return u32Of(value) != 0; }
    void setDefault(void* value) override { setU32(value, 0); }
    string describe() override { return "date"; }
    bool less(void const* a, void const* b) override { return u32Of(a) < u32Of(b); }
};

class DateAndTimeConvertor : public IConvertor {
public:
    // A divisor of 0 becomes 1, so the division in toString always has a non-zero divisor.
    DateAndTimeConvertor(bool sinceBoot, unsigned int divisor)
        : m_sinceBoot(sinceBoot), m_divisor(divisor == 0 ? 1 : divisor) {}

    string toString(void const* value) override {
        NumberPair const* pair = static_cast<NumberPair const*>(value);
        // The halves are summed in 64 bits, so two large 32-bit halves cannot wrap.
        unsigned long long sum = static_cast<unsigned long long>(pair->first) + pair->second;
        if (!m_sinceBoot)
            return momentText(static_cast<long long>(sum), true, false);
        unsigned long long boot = deviceBootTime();
        // In since-boot mode the boot time is added. A sum that would pass the 64-bit maximum, or
        // a quotient beyond the signed 64-bit range, prints as empty text.
        if (sum > ~0ull - boot)
            return string();
        unsigned long long moment = (sum + boot) / m_divisor;
        if (moment > 0x7FFFFFFFFFFFFFFFull)
            return string();
        return momentText(static_cast<long long>(moment), false, false);
    }
    void fromString(void* value, string const& text) override {
        NumberPair* pair = static_cast<NumberPair*>(value);
        unsigned int date, timeOfDay;
        // The date and time of day are kept as separate halves, which toString adds back together.
        if (parseDateAndTime(text, date, timeOfDay)) {
            pair->first = date;
            pair->second = timeOfDay;
        }
    }
    bool isValid(string const& text) override {
        unsigned int date, timeOfDay;
        return parseDateAndTime(text, date, timeOfDay);
    }
    bool hasValue(void const* value) override {
        NumberPair const* pair = static_cast<NumberPair const*>(value);
        return pair->first != 0 || pair->second != 0;
    }
    void setDefault(void* value) override {
        NumberPair* pair = static_cast<NumberPair*>(value);
        pair->first = 0;
        pair->second = 0;
    }
    string describe() override { return "date and time"; }
    bool less(void const* a, void const* b) override {
        // Pairs are ordered by numPairLess.
        return numPairLess(static_cast<NumberPair*>(const_cast<void*>(a)),
                           static_cast<NumberPair*>(const_cast<void*>(b)));
    }

private:
    bool m_sinceBoot;
    unsigned int m_divisor;
};

class DateConvertor : public IConvertor {
public:
    string toString(void const* value) override {
        string text = dateText(u32Of(value));
        return text.empty() ? string("Jan/1/1969") : text;
    }
    // A rejected text counts as day 0.
    void fromString(void* value, string const& text) override {
        unsigned int date = 0;
        if (!parseDate(text.begin(), text.end(), date))
            date = 0;
        // The old value's seconds into the day are kept: an old value of 90061 (86400 + 3661) and
        // a parsed date D store D + 3661.
        setU32(value, date + u32Of(value) % SECONDS_PER_DAY);
    }
    bool isValid(string const& text) override {
        unsigned int date;
        return parseDate(text.begin(), text.end(), date);
    }
    // Every value, 0 included, counts as set, and setDefault leaves the value alone.
    bool hasValue(void const*) override { return true; }
    void setDefault(void*) override {}
    string describe() override { return "date"; }
    bool less(void const* a, void const* b) override { return u32Of(a) < u32Of(b); }
};

class TimeConvertor : public IConvertor {
public:
    string toString(void const* value) override { return timeOfDayText(u32Of(value)); }
    void fromString(void* value, string const& text) override {
        unsigned int seconds;
        if (parseTimeOfDay(text.begin(), text.end(), seconds)) {
            unsigned int moment = u32Of(value);
            // Only the time of day is replaced and the day start kept: moment 90061 with 60 parsed
            // seconds gives 86400 + 60 = 86460. A rejected text keeps the value.
            setU32(value, moment - moment % SECONDS_PER_DAY + seconds);
        }
    }
    bool isValid(string const& text) override {
        unsigned int seconds;
        return parseTimeOfDay(text.begin(), text.end(), seconds);
    }
    bool hasValue(void const*) override { return true; }
    void setDefault(void*) override {}
    string describe() override { return "time"; }
    bool less(void const* a, void const* b) override { return u32Of(a) < u32Of(b); }
};

// An optional sign, then hours ":" minutes; the offset in seconds, whose
// magnitude fits in a signed 32-bit value.
bool parseZone(string const& text, int& offset) {
    char const* p = text.begin();
    char const* end = text.end();
    bool negative = false;
    // Only one leading sign is accepted.
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    char const* colon = p;
    while (colon != end && *colon != ':')
        ++colon;
    // Text without a colon is rejected.
    if (colon == end)
        return false;
    // Each side is one scanf "%u"; the minutes end the text.
    unsigned int hours, minutes;
    // The hours part must be non-empty and must parse.
    if (!parseRadixText(string(p, colon), 10, hours) || p == colon)
        return false;
    string rest(colon + 1, end);
    if (rest.empty() || !parseRadixText(rest, 10, minutes))
        return false;
    // Computed in 64 bits: "+05:30" gives (5 * 60 + 30) * 60 = 19800. Minutes are not limited to
    // 59, so "1:90" gives 9000.
    unsigned long long seconds = (static_cast<unsigned long long>(hours) * 60 + minutes) * 60;
    // This bound keeps both the offset and its negation within int.
    if (seconds > 0x7FFFFFFFull)
        return false;
    offset = negative ? -static_cast<int>(seconds) : static_cast<int>(seconds);
    return true;
}

class TimezoneConvertor : public IConvertor {
public:
    string toString(void const* value) override {
        int offset = *static_cast<int const*>(value);
        // The magnitude is taken in unsigned arithmetic, so even the most negative int negates
        // without overflow.
        unsigned int magnitude =
            offset < 0 ? 0u - static_cast<unsigned int>(offset) : static_cast<unsigned int>(offset);
        unsigned int minutes = magnitude / 60;
        // The sign is '-' only from -60 down: -30 has no whole minutes and prints "+00:00", not
        // "-00:00". Leftover seconds are dropped, so 19830 prints "+05:30".
        return formatText("%c%02u:%02u", offset < -59 ? '-' : '+', minutes / 60, minutes % 60);
    }
    void fromString(void* value, string const& text) override {
        int offset = 0;
        // A rejected text stores 0, whereas the interval and time kinds keep the old value.
        if (!parseZone(text, offset))
            offset = 0;
        *static_cast<int*>(value) = offset;
    }
    bool isValid(string const& text) override {
        int offset;
        return parseZone(text, offset);
    }
    // An offset of 0 is the default and counts as no value.
    bool hasValue(void const* value) override { return *static_cast<int const*>(value) != 0; }
    void setDefault(void* value) override { *static_cast<int*>(value) = 0; }
    string describe() override { return "timezone"; }
    bool less(void const* a, void const* b) override {
        return *static_cast<int const*>(a) < *static_cast<int const*>(b);
    }
};

} // namespace

IConvertor* timeIntervalConvertor(unsigned int min, unsigned int max, unsigned int scale) {
    return new TimeIntervalConvertor(min, max, scale);
}

IConvertor* timestampConvertor() {
    return new TimestampConvertor();
}

IConvertor* dateAndTimeConvertor(bool sinceBoot, unsigned int divisor) {
    return new DateAndTimeConvertor(sinceBoot, divisor);
}

IConvertor* dateConvertor() {
    return new DateConvertor();
}

IConvertor* timeConvertor() {
    return new TimeConvertor();
}

IConvertor* timezoneConvertor() {
    return new TimezoneConvertor();
}
