// Texts of moments, dates, times of day and durations, and their grammars,
// shared by the time convertors, the age convertor and the interval filter.
// Moments are seconds since 1970-01-01 00:00 UTC without leap seconds; the
// calendar is the proleptic Gregorian one, computed here rather than by the
// C runtime so that every build breaks moments down alike.
#pragma once

#include "base/string.h"

// Days from 1970-01-01 to the date (negative before it).
long long daysFromCivil(long long year, unsigned int month, unsigned int day);

struct BrokenTime {
    long long year;
    unsigned int month; // 1 to 12
    unsigned int day;   // 1 to 31
    unsigned int hour;
    unsigned int minute;
    unsigned int second;
};

// The moment's calendar fields; false when its year is not 1 to 9999.
bool breakDown(long long moment, BrokenTime& time);

// "%b/%d/%Y %H:%M:%S" of the moment, in UTC or in the local zone; with
// dateAtMidnight only "%b/%d/%Y" when the time of day is 00:00:00. Empty when
// the moment cannot be broken down.
string momentText(long long moment, bool utc, bool dateAtMidnight);
// "%b/%d/%Y" of the moment's UTC day; empty when it cannot be broken down.
string dateText(long long moment);
// "%H:%M:%S" of the seconds of the day.
string timeOfDayText(unsigned int seconds);

// The last moment whose whole day fits in 32 bits is in Feb/06/2106.
// The date grammar: a three-letter month name in any case, "/", a day of that
// month, "/", a year from 1970 whose whole day still fits in 32 bits; the
// moment of its midnight UTC.
bool parseDate(char const* p, char const* end, unsigned int& moment);
// "h:m:s" with hours 0 to 23, minutes and seconds 0 to 59; the seconds of
// the day.
bool parseTimeOfDay(char const* p, char const* end, unsigned int& seconds);
// A date, optionally a blank and a time of day (nothing but blanks after the
// blank means midnight).
bool parseDateAndTime(string const& text, unsigned int& date, unsigned int& timeOfDay);

// A count of 1/scale seconds as "[<d>d ]hh:mm:ss[.fraction]".
string intervalText(unsigned int count, unsigned int scale);
// A non-negative fixed-point count of seconds, or "<d>d h:m:<s>" or
// "h:m:<s>" with a fixed-point seconds part; the count of 1/scale seconds,
// which must fit in 32 bits.
bool parseInterval(string const& text, unsigned int scale, unsigned int& count);
