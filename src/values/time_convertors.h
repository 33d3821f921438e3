// Convertors of moments, dates, times of day, durations and time-zone
// offsets. Moments are unsigned 32-bit seconds since 1970 (UTC); texts read
// "Jan/02/2024 13:04:05".
#pragma once

#include "values/convertor.h"

// Unsigned 32-bit count of 1/scale seconds within [min, max], shown as
// "[<d>d ]hh:mm:ss[.fraction]".
IConvertor* timeIntervalConvertor(unsigned int min, unsigned int max, unsigned int scale);
// Unsigned 32-bit moment shown in UTC, the date alone at midnight.
IConvertor* timestampConvertor();
// NumberPair value whose two words add up to the moment (date, time of day).
// sinceBoot: the sum counts in units of 1/divisor s since the device's boot
// (the boot time in 1/100 s is added before dividing) and is shown in the
// local zone; else it is a UTC moment.
IConvertor* dateAndTimeConvertor(bool sinceBoot, unsigned int divisor);
// Unsigned 32-bit moment of which only the date is shown and edited.
IConvertor* dateConvertor();
// Unsigned 32-bit moment of which only the time of day is shown and edited.
IConvertor* timeConvertor();
// Signed 32-bit offset in seconds shown as "+hh:mm" or "-hh:mm".
IConvertor* timezoneConvertor();
