// Texts and grammars of moments, dates, times of day and durations (see
// time_text.h).
#include "values/time_text.h"

#include "values/device_clock.h"
#include "values/number_text.h"

#include <ctype.h>

namespace {

// The largest moment or count that the unsigned 32-bit results of this file can hold; the parsers
// refuse anything above it.
const unsigned int U32_MAX = 0xFFFFFFFFu;
const long long SECONDS_PER_DAY = 86400;
// Index 0 is January; momentText reads MONTHS[month - 1] and scanMonth returns m + 1, so the names
// must stay in calendar order.
char const* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month must be 1 to 12, which scanMonth guarantees for parseDate; February gets 29 days only in a
// leap year.
unsigned int daysInMonth(long long year, unsigned int month) {
    static const unsigned char lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// Floor division for the calendar arithmetic.
long long floorDiv(long long a, long long b) {
    // Rounds toward minus infinity, unlike built-in division: floorDiv(-1, 86400) is -((1 + 86399)
    // / 86400) = -1, so one second before 1970 falls in the day before day 0. b must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The scanf "%u" of the grammars: white space, an optional '+', digits; the
// number fits in 32 bits.
bool scanNumber(char const*& p, char const* end, unsigned int& value) {
    // Stops just past the number on success; on failure p may already have moved, and each caller
    // then gives up on the whole text. No digits, or a value above U32_MAX, fails.
    while (p != end && isSpace(*p))
        ++p;
    if (p != end && *p == '+')
        ++p;
    unsigned long long v;
    bool overflow;
    if (scanDigits(p, end, 10, U32_MAX, v, overflow) == 0 || overflow)
        return false;
    value = static_cast<unsigned int>(v);
    return true;
}

bool expect(char const*& p, char const* end, char c) {
    if (p == end || *p != c)
        return false;
    ++p;
    return true;
}

// A three-letter month name in any case, after white space; 1 to 12.
bool scanMonth(char const*& p, char const* end, unsigned int& month) {
    // Only the first three letters are compared, so "jan", "JAN" and "Jan" all give 1; for
    // "January" the caller's next expect('/') meets 'u' and fails.
    while (p != end && isSpace(*p))
        ++p;
    if (end - p < 3)
        return false;
    for (unsigned int m = 0; m < 12; ++m) {
        bool same = true;
        for (unsigned int i = 0; i < 3 && same; ++i)
            same = tolower(static_cast<unsigned char>(p[i])) ==
                   tolower(static_cast<unsigned char>(MONTHS[m][i]));
        if (same) {
            p += 3;
            month = m + 1;
            return true;
        }
    }
    return false;
}

// Checked a x b + c within 64 bits.
bool mulAdd(unsigned long long a, unsigned long long b, unsigned long long c,
            unsigned long long& result) {
    // Passes only when a * b + c stays within 64 bits, that is when a is at most (max - c) / b;
    // with b zero the result is c.
    if (b != 0 && a > (~0ull - c) / b)
        return false;
    result = a * b + c;
    return true;
}

// "h:m:<fixed point seconds>" from p to end, as a count of 1/scale seconds
// on top of days.
bool readClockInterval(char const* p, char const* end, unsigned long long days, unsigned int scale,
                       unsigned long long& count) {
    // Hours and minutes are not bounded here, so "30:90:00" counts as 30 h and 90 min; only the
    // 64-bit products are checked.
    unsigned int hours, minutes;
    if (!scanNumber(p, end, hours) || !expect(p, end, ':') || !scanNumber(p, end, minutes) ||
        !expect(p, end, ':'))
        return false;
    // The seconds part is one word, as "%s" reads it; nothing may follow.
    while (p != end && isSpace(*p))
        ++p;
    char const* word = p;
    while (p != end && !isSpace(*p))
        ++p;
    // An empty seconds word, or any further word after it, fails the whole interval.
    if (word == p || p != end)
        return false;
    bool negative;
    unsigned long long seconds;
    // A sign on the seconds is refused, so the count never drops below what days, hours and
    // minutes give.
    if (!parseFixedPoint(word, p, scale, false, negative, seconds) || negative)
        return false;
    unsigned long long totalHours, totalMinutes, totalSeconds;
    // Example: "1d 02:03:04.5" with scale 10 gives 26 h, 1563 min, 93780 s and then 937800 + 45 =
    // 937845 tenths; any step past 64 bits returns false.
    return mulAdd(days, 24, hours, totalHours) && mulAdd(totalHours, 60, minutes, totalMinutes) &&
           mulAdd(totalMinutes, 60, 0, totalSeconds) && mulAdd(totalSeconds, scale, seconds, count);
}

} // namespace

// Counts 400-year eras of 146097 days from a March-based year 0, then subtracts 719468 to land on
// 1970-01-01: for Jan 1 1970, y is 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and
// 4 * 146097 + 135080 - 719468 = 0.
long long daysFromCivil(long long year, unsigned int month, unsigned int day) {
    // Years start in March so that the leap day ends them.
    long long y = month <= 2 ? year - 1 : year;
    long long era = floorDiv(y, 400);
    long long yearOfEra = y - era * 400;
    unsigned int shiftedMonth = month > 2 ? month - 3 : month + 9;
    // March is shiftedMonth 0; (153 * m + 2) / 5 is the day of the March-based year on which month
    // m starts, 306 for January.
    long long dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool breakDown(long long moment, BrokenTime& time) {
    // Years 1 to 9999 lie well inside these bounds; the check keeps the
    // arithmetic below from overflowing.
    if (moment < -62135596800LL || moment > 253402300799LL)
        return false;
    // The inverse of daysFromCivil: moment 0 gives z 719468, era 4, dayOfEra 135080, yearOfEra
    // 369, dayOfYear 306, shiftedMonth 10, hence Jan/01, and year 369 + 1600 + 1 = 1970, since
    // January and February belong to the March-based year before.
    long long days = floorDiv(moment, SECONDS_PER_DAY);
    long long secondOfDay = moment - days * SECONDS_PER_DAY;
    long long z = days + 719468;
    long long era = floorDiv(z, 146097);
    long long dayOfEra = z - era * 146097;
    // The subtractions take off the leap days counted so far, so that dividing by 365 yields the
    // year within the era.
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    time.day = static_cast<unsigned int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    time.month = static_cast<unsigned int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    time.year = yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0);
    time.hour = static_cast<unsigned int>(secondOfDay / 3600);
    time.minute = static_cast<unsigned int>(secondOfDay / 60 % 60);
    time.second = static_cast<unsigned int>(secondOfDay % 60);
    return time.year >= 1 && time.year <= 9999;
}

string momentText(long long moment, bool utc, bool dateAtMidnight) {
    // The local offset for that moment is added before breaking down, so the fields read as local
    // wall-clock time.
    if (!utc)
        moment += localZoneOffset(moment);
    BrokenTime t;
    if (!breakDown(moment, t))
        return string();
    string text = formatText("%s/%02u/%d", MONTHS[t.month - 1], t.day, static_cast<int>(t.year));
    // Only exact midnight shortens the text; one second later the full time is shown.
    if (dateAtMidnight && t.hour == 0 && t.minute == 0 && t.second == 0)
        return text;
    return text + formatText(" %02u:%02u:%02u", t.hour, t.minute, t.second);
}

string dateText(long long moment) {
    // Rounds down to 00:00:00 UTC of the moment's day, so with dateAtMidnight the text is the date
    // alone.
    return momentText(floorDiv(moment, SECONDS_PER_DAY) * SECONDS_PER_DAY, true, true);
}

string timeOfDayText(unsigned int seconds) {
    // Wraps into one day: 90000 becomes 3600, shown as "01:00:00".
    seconds %= SECONDS_PER_DAY;
    return formatText("%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

bool parseDate(char const* p, char const* end, unsigned int& moment) {
    unsigned int month, day, year;
    if (!scanMonth(p, end, month) || !expect(p, end, '/') || !scanNumber(p, end, day) ||
        !expect(p, end, '/') || !scanNumber(p, end, year) || p != end)
        return false;
    // Years before 1970 are refused because the result is an unsigned moment; Feb 29 passes only
    // in a leap year.
    if (year < 1970 || day < 1 || day > daysInMonth(year, month))
        return false;
    long long midnight = daysFromCivil(year, month, day) * SECONDS_PER_DAY;
    // Tests the day's last second, so a date is accepted only when its whole day is representable.
    if (midnight + SECONDS_PER_DAY - 1 > U32_MAX)
        return false;
    moment = static_cast<unsigned int>(midnight);
    return true;
}

bool parseTimeOfDay(char const* p, char const* end, unsigned int& seconds) {
    unsigned int hours, minutes, secs;
    if (!scanNumber(p, end, hours) || !expect(p, end, ':') || !scanNumber(p, end, minutes) ||
        !expect(p, end, ':') || !scanNumber(p, end, secs) || p != end)
        return false;
    if (hours > 23 || minutes > 59 || secs > 59)
        return false;
    seconds = (hours * 60 + minutes) * 60 + secs;
    return true;
}

bool parseDateAndTime(string const& text, unsigned int& date, unsigned int& timeOfDay) {
    char const* begin = text.begin();
    char const* end = text.end();
    char const* blank = begin;
    // Only the first space splits date from time; tabs do not split, and a leading space leaves
    // the date part empty, which fails.
    while (blank != end && *blank != ' ')
        ++blank;
    if (!parseDate(begin, blank, date))
        return false;
    // Skips exactly the one separating space; scanNumber in parseTimeOfDay skips any further white
    // space itself.
    char const* rest = blank == end ? end : blank + 1;
    char const* firstWord = rest;
    while (firstWord != end && isSpace(*firstWord))
        ++firstWord;
    // No text, or only blanks, after the date means midnight.
    if (firstWord == end) {
        timeOfDay = 0;
        return true;
    }
    return parseTimeOfDay(rest, end, timeOfDay);
}

string intervalText(unsigned int count, unsigned int scale) {
    unsigned int seconds = count;
    unsigned int fraction = 0;
    // A scale of 0 or 1 means the count is already whole seconds.
    if (scale > 1) {
        seconds = count / scale;
        fraction = count % scale;
    }
    // Example: count 90061500 with scale 1000 is 90061 s and fraction 500, that is 1 day and 3661
    // s, "1d 01:01:01" followed by the fraction's text.
    unsigned int days = seconds / SECONDS_PER_DAY;
    unsigned int rest = seconds % SECONDS_PER_DAY;
    string text = days ? formatText("%ud ", days) : string();
    text += formatText("%02u:%02u:%02u", rest / 3600, rest / 60 % 60, rest % 60);
    // A zero fraction is left out, so whole seconds never show a decimal point.
    if (fraction != 0)
        text += "." + scaledFraction(fraction, scale);
    return text;
}

bool parseInterval(string const& text, unsigned int scale, unsigned int& count) {
    // Keeps the fixed-point parse and the multiplications from working with a zero scale.
    if (scale == 0)
        scale = 1;
    bool negative;
    unsigned long long v;
    // A plain number of seconds such as "12.5" is tried first; minus zero is taken as zero, any
    // other negative number fails.
    if (parseFixedPoint(text.begin(), text.end(), scale, true, negative, v)) {
        if (negative && v != 0)
            return false;
        if (v > U32_MAX)
            return false;
        count = static_cast<unsigned int>(v);
        return true;
    }
    // "<d>d h:m:s" when a 'd' follows the first number, else "h:m:s".
    char const* p = text.begin();
    char const* end = text.end();
    unsigned int days = 0;
    char const* q = p;
    // The days prefix counts only when 'd' follows the number at once; otherwise days is reset,
    // since scanNumber may already have stored a value, and the clock form is read from the text's
    // start.
    if (scanNumber(q, end, days) && q != end && *q == 'd')
        p = q + 1;
    else
        days = 0;
    unsigned long long total;
    // The 64-bit total must still fit the 32-bit count.
    if (!readClockInterval(p, end, days, scale, total) || total > U32_MAX)
        return false;
    count = static_cast<unsigned int>(total);
    return true;
}
