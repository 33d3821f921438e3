// Splitting a moment into its day and its time of day. Dates and times are
// seconds since 1970-01-01 UTC as the device keeps them; a date is the
// moment at the start of its day.
#pragma once

// The start of the day that holds the moment; moment - dayStart(moment) is
// the time of day.
inline unsigned int dayStart(unsigned int moment) {
    unsigned int const SECONDS_PER_DAY = 86400;
    return moment - moment % SECONDS_PER_DAY;
}
