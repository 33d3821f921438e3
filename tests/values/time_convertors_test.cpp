// The interval, timestamp, date-and-time, date, time-of-day and time-zone
// convertors, the calendar arithmetic under them, and the since-boot mode
// with a pinned time zone.
#include "values/time_convertors.h"

#include "values/device_clock.h"
#include "values/time_text.h"

#include "convertor_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

const unsigned int LEAP_DAY_2024 = 1709164800u;  // Feb/29/2024 00:00:00 UTC
// 4294857600 is day 49709; that day ends at 4294943999, the last whole day within 32 bits.
const unsigned int LAST_WHOLE_DAY = 4294857600u; // Feb/06/2106

TEST(TimeConvertors, IntervalTexts) {
    const struct {
        unsigned int count;
        unsigned int scale;
        char const* text;
    } cases[] = {
        {0, 1, "00:00:00"},     {86400, 1, "1d 00:00:00"}, {93784, 1, "1d 02:03:04"},
        {45, 10, "00:00:04.5"}, {40, 10, "00:00:04"},      {1005, 1000, "00:00:01.005"},
        {7, 5, "00:00:01.4"},   {1, 3, "00:00:00.3"},      {UINT_MAX, 1, "49710d 06:28:15"},
    };
    // Fractions print in the scale's own digits: 45 tenths is 4.5 s, 1005 thousandths is 1.005 s,
    // and 7 fifths is 1.4 s; a zero fraction prints none, and 1 third is cut to .3.
    for (auto const& c : cases)
        EXPECT_EQ(c.text, str(intervalText(c.count, c.scale))) << c.count;
}

TEST(TimeConvertors, IntervalGrammar) {
    Reference<IConvertor> seconds(timeIntervalConvertor(0, UINT_MAX, 1));
    Reference<IConvertor> tenths(timeIntervalConvertor(0, UINT_MAX, 10));
    Reference<IConvertor> fifths(timeIntervalConvertor(0, UINT_MAX, 5));
    // Texts that are rejected must be invalid and must leave this starting value untouched.
    const unsigned int REJECTED = 12345;
    const struct {
        IConvertor* conv;
        char const* text;
        unsigned int value; // REJECTED: invalid and left alone
    } cases[] = {
        {seconds, "90", 90},
        {seconds, "1d 00:00:01", 86401},
        {seconds, "0:90:00", 5400},
        {seconds, "100:00:00", 360000},
        {seconds, "", 0},
        {tenths, "1.5", 15},
        {tenths, "0:0:1.5", 15},
        {tenths, "1.59", 15},
        {fifths, "1.4", 7},
        {fifths, "0:0:1.4", 7},
        {seconds, "-5", REJECTED},
        {seconds, "1:2", REJECTED},
        {seconds, "1d", REJECTED},
        {seconds, "1:2:3 x", REJECTED},
        {seconds, "1.5", REJECTED},
        {seconds, "4294967296", REJECTED},
        {seconds, "49711d 00:00:00", REJECTED},
        {seconds, "99999999999d 0:0:0", REJECTED},
    };
    // "0:90:00" shows minutes above 59 are accepted (5400 s), "1.59" in tenths drops the extra
    // digit, and a fraction is rejected when the scale is 1.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value != REJECTED, c.conv->isValid(c.text));
        unsigned int v = REJECTED;
        c.conv->fromString(&v, c.text);
        EXPECT_EQ(c.value, v);
    }
    Reference<IConvertor> limited(timeIntervalConvertor(10, 100, 1));
    EXPECT_FALSE(limited->isValid("9"));
    // 0:1:40 is 100 s, the upper limit; 0:1:41 is one second past it.
    EXPECT_TRUE(limited->isValid("0:1:40"));
    EXPECT_FALSE(limited->isValid("0:1:41"));
    EXPECT_EQ("time interval", str(seconds->describe()));
    EXPECT_EQ("time interval in range [00:00:10;00:01:40]", str(limited->describe()));
    Reference<IConvertor> open(timeIntervalConvertor(61, UINT_MAX, 1));
    // With no upper limit the text names the bound below the minimum: a minimum of 61 s prints as
    // greater than 00:01:00.
    EXPECT_EQ("timer interval greater than 00:01:00", str(open->describe()));
    // A scale of 0 must not divide by zero.
    Reference<IConvertor> noScale(timeIntervalConvertor(0, UINT_MAX, 0));
    unsigned int v = 61;
    // With scale 0, 61 still prints as whole seconds.
    EXPECT_EQ("00:01:01", str(noScale->toString(&v)));
}

TEST(TimeConvertors, DateGrammar) {
    const unsigned int REJECTED = 7;
    const struct {
        char const* text;
        unsigned int moment;
    } cases[] = {
        {"jan/1/1970", 0},
        {"Feb/29/2024", LEAP_DAY_2024},
        {"FEB/29/2024", LEAP_DAY_2024},
        {"Jan/1/2030", 1893456000u},
        {"Jan/19/2038", 2147472000u},
        {"Mar/1/2100", 4107542400u},
        {"Feb/06/2106", LAST_WHOLE_DAY},
        {"Feb/31/2023", REJECTED}, // no such day
        {"Feb/29/2023", REJECTED},
        {"Feb/29/2100", REJECTED}, // 2100 is no leap year
        {"Apr/31/2024", REJECTED},
        {"Jan/0/2024", REJECTED},
        {"Dec/31/1969", REJECTED},
        {"Feb/07/2106", REJECTED}, // the day does not fit in 32 bits
        {"Jan/1/2024 ", REJECTED},
        {"Jan/1/2024x", REJECTED},
        {"Jann/1/2024", REJECTED},
        {"Ja/1/2024", REJECTED},
        {"Jan-1-2024", REJECTED},
        {"", REJECTED},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned int moment = REJECTED;
        string text(c.text);
        // parseDate writes the moment only on success, so rejected texts leave 7 in place.
        EXPECT_EQ(c.moment != REJECTED, parseDate(text.begin(), text.end(), moment));
        EXPECT_EQ(c.moment, moment);
    }
}

TEST(TimeConvertors, CalendarAgreesWithDayCounts) {
    // Every day from 1970 to past 2106 breaks down to the date it counts from.
    for (long long day = 0; day < 50000; day += 7) {
        BrokenTime t;
        // 3661 s is 01:01:01 into each day tested; stepping 7 days up to day 50000 covers 1970 to
        // past 2106.
        ASSERT_TRUE(breakDown(day * 86400 + 3661, t));
        ASSERT_EQ(day, daysFromCivil(t.year, t.month, t.day));
        ASSERT_EQ(1u, t.hour);
        ASSERT_EQ(1u, t.second);
    }
    BrokenTime t;
    // -1 is the last second of 1969, at 23:59:59.
    EXPECT_TRUE(breakDown(-1, t));
    EXPECT_EQ(1969, t.year);
    EXPECT_EQ(23u, t.hour);
    // 253402300800 is the first second of year 10000, which breakDown refuses.
    EXPECT_FALSE(breakDown(253402300800LL, t)); // year 10000
}

TEST(TimeConvertors, DateAndTimeOfDayKeepTheOtherHalf) {
    Reference<IConvertor> date(dateConvertor());
    Reference<IConvertor> time(timeConvertor());
    // v starts as 12:00:00 on day 0.
    unsigned int v = 12 * 3600;
    date->fromString(&v, "Feb/29/2024");
    EXPECT_EQ(LEAP_DAY_2024 + 12 * 3600, v);
    EXPECT_EQ("Feb/29/2024", str(date->toString(&v)));
    EXPECT_EQ("12:00:00", str(time->toString(&v)));
    time->fromString(&v, "1:2:3");
    EXPECT_EQ(LEAP_DAY_2024 + 3723, v);
    // 24:00:00 is invalid, so the value stays leap day plus 3723.
    time->fromString(&v, "24:00:00");
    EXPECT_EQ(LEAP_DAY_2024 + 3723, v);
    EXPECT_TRUE(time->isValid("23:59:59"));
    for (char const* bad : {"24:00:00", "1:60:00", "1:2:60", "1:2", "1:2:3 ", "a:b:c"})
        EXPECT_FALSE(time->isValid(bad)) << bad;
    // A rejected date counts as day 0 and keeps the time.
    date->fromString(&v, "junk");
    EXPECT_EQ(3723u, v);
    // The last second of the range still prints.
    v = UINT_MAX;
    // UINT_MAX falls on Feb/07/2106, whose day starts at 4294944000, and is 23295 s into it, which
    // is 06:28:15.
    EXPECT_EQ("Feb/07/2106", str(date->toString(&v)));
    EXPECT_EQ("06:28:15", str(time->toString(&v)));
    EXPECT_TRUE(date->hasValue(&v));
}

TEST(TimeConvertors, TimestampAndDateAndTime) {
    Reference<IConvertor> stamp(timestampConvertor());
    unsigned int v = LEAP_DAY_2024;
    // A moment at midnight prints the date alone; one second later it shows the time as well.
    EXPECT_EQ("Feb/29/2024", str(stamp->toString(&v)));
    ++v;
    EXPECT_EQ("Feb/29/2024 00:00:01", str(stamp->toString(&v)));
    stamp->fromString(&v, "Feb/06/2106 23:59:59");
    // Feb/06/2106 23:59:59 is 4294943999, the last second of the last whole day.
    EXPECT_EQ(LAST_WHOLE_DAY + 86399, v);
    // Trailing spaces after the date are accepted, but leading ones are not.
    EXPECT_TRUE(stamp->isValid("Jan/1/2024 "));
    EXPECT_TRUE(stamp->isValid("Jan/1/2024   "));
    EXPECT_FALSE(stamp->isValid("Jan/1/2024 25:00:00"));
    EXPECT_FALSE(stamp->isValid(" Jan/1/2024"));
    EXPECT_EQ("date", str(stamp->describe()));

    Reference<IConvertor> both(dateAndTimeConvertor(false, 1));
    // The pair holds the day's start in first and the seconds into the day in second.
    NumberPair p = {9, 9};
    both->fromString(&p, "Feb/29/2024 13:14:15");
    EXPECT_EQ(LEAP_DAY_2024, p.first);
    EXPECT_EQ(13 * 3600 + 14 * 60 + 15u, p.second);
    EXPECT_EQ("Feb/29/2024 13:14:15", str(both->toString(&p)));
    p = NumberPair{LEAP_DAY_2024, 0};
    EXPECT_EQ("Feb/29/2024 00:00:00", str(both->toString(&p))); // the time always shows
    NumberPair zero = {0, 0};
    // {0, 0} counts as no value, yet it still orders before a real moment.
    EXPECT_FALSE(both->hasValue(&zero));
    EXPECT_TRUE(both->less(&zero, &p));
}

// Gives +3 h for every moment, so the shown time does not depend on the host's zone.
int threeHoursEast(long long) {
    return 3 * 3600;
}
unsigned long long bootAtLeapDay() {
    // The boot time is in 1/100 s: the leap day's midnight times 100.
    return LEAP_DAY_2024 * 100ull;
}
unsigned long long hugeBootTime() {
    // Adding any stored count to this boot time overflows 64 bits.
    return ~0ull - 5;
}

// The since-boot mode: stored 1/100 s since boot, the boot time added, shown
// in the local zone. The zone is injected, so both builds agree.
TEST(TimeConvertors, SinceBootWithPinnedZone) {
    setZoneOffsetSource(threeHoursEast);
    setDeviceClock(nullptr, bootAtLeapDay);
    Reference<IConvertor> conv(dateAndTimeConvertor(true, 100));
    // In all 3601 s after a midnight boot, plus 3 h of zone, gives 04:00:01.
    NumberPair p = {360000, 100}; // one hour and one second after boot
    EXPECT_EQ("Feb/29/2024 04:00:01", str(conv->toString(&p)));
    setDeviceClock(nullptr, hugeBootTime);
    EXPECT_EQ("", str(conv->toString(&p))); // the sum overflows
    Reference<IConvertor> noDivisor(dateAndTimeConvertor(true, 0));
    EXPECT_EQ("", str(noDivisor->toString(&p))); // counts as 1, far past year 9999
    // Passing null sets the clock and the zone source back to their defaults for later tests.
    setDeviceClock(nullptr, nullptr);
    setZoneOffsetSource(nullptr);
}

// Sets TZ, then calls tzset so that the C runtime reloads its zone from it.
void pinZone(char const* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone);
    _tzset();
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
}

// The default zone source asks the C runtime, which follows TZ.
TEST(TimeConvertors, SinceBootFollowsTheRuntimeZone) {
    // The old TZ is saved to restore at the end; if none was set, the test leaves UTC0.
    char const* old = getenv("TZ");
    std::string saved = old ? old : "";
    pinZone("EST5");
    EXPECT_EQ(-5 * 3600, runtimeZoneOffset(LEAP_DAY_2024));
    setDeviceClock(nullptr, bootAtLeapDay);
    Reference<IConvertor> conv(dateAndTimeConvertor(true, 100));
    NumberPair p = {0, 0};
    // Boot is the leap day's midnight UTC, and EST5 takes 5 h off, giving Feb/28/2024 19:00:00.
    EXPECT_EQ("Feb/28/2024 19:00:00", str(conv->toString(&p)));
    setDeviceClock(nullptr, nullptr);
    pinZone(old ? saved.c_str() : "UTC0");
}

TEST(TimeConvertors, TimeZones) {
    Reference<IConvertor> conv(timezoneConvertor());
    const struct {
        int offset;
        char const* text;
    } shown[] = {{-3600, "-01:00"}, {-30, "+00:00"}, {-60, "-00:01"},
                 {19800, "+05:30"}, {0, "+00:00"},   {INT_MIN, "-596523:14"}};
    // Seconds are dropped before the sign is chosen: -30 prints as +00:00 and -60 as -00:01;
    // INT_MIN is 596523 h 14 min 8 s and prints as -596523:14.
    for (auto const& c : shown)
        EXPECT_EQ(c.text, str(conv->toString(&c.offset))) << c.offset;
    const struct {
        char const* text;
        bool valid;
        int offset;
    } typed[] = {
        {"-5:30", true, -19800}, {"+05:30", true, 19800}, {"5:30", true, 19800},
        {"0:0", true, 0},        {"5", false, 0},         {"5:", false, 0},
        {":30", false, 0},       {"5:30x", false, 0},     {"+-5:30", false, 0},
        {"596524:0", false, 0},
    };
    for (auto const& c : typed) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.valid, conv->isValid(c.text));
        // Every text that is rejected still leaves 0 in v, not the starting 77.
        int v = 77;
        conv->fromString(&v, c.text);
        EXPECT_EQ(c.offset, v);
    }
    int west = -3600, east = 60;
    // Offsets compare as signed, so a zone west of UTC orders before one east of it.
    EXPECT_TRUE(conv->less(&west, &east));
    EXPECT_FALSE(conv->less(&east, &west));
}

} // namespace
