// The device clock and zone sources (see device_clock.h).
#include "values/device_clock.h"

#include "values/time_text.h"

#include <time.h>

namespace {

// The default uptime source: the device counts as up 0 s until setDeviceClock installs another.
unsigned int noUptime() {
    return 0;
}

unsigned long long noBootTime() {
    return 0;
}

long long runtimeNow() {
    return static_cast<long long>(time(nullptr));
}

// Each setter puts back these defaults when it is given null, so the accessors below never call
// through a null pointer.
UptimeSource g_uptime = noUptime;
WallClockSource g_now = runtimeNow;
BootTimeSource g_bootTime = noBootTime;
ZoneOffsetSource g_zoneOffset = runtimeZoneOffset;

} // namespace

void setDeviceClock(UptimeSource uptime, BootTimeSource bootTime) {
    g_uptime = uptime ? uptime : noUptime;
    g_bootTime = bootTime ? bootTime : noBootTime;
}

void setZoneOffsetSource(ZoneOffsetSource offset) {
    g_zoneOffset = offset ? offset : runtimeZoneOffset;
}

void setWallClock(WallClockSource now) {
    g_now = now ? now : runtimeNow;
}

long long wallClockNow() {
    return g_now();
}

unsigned int deviceUptime() {
    return g_uptime();
}

unsigned long long deviceBootTime() {
    return g_bootTime();
}

int localZoneOffset(long long moment) {
    return g_zoneOffset(moment);
}

int runtimeZoneOffset(long long moment) {
    time_t t = static_cast<time_t>(moment);
    // A moment that does not fit time_t (a 32-bit time_t past 2038, say) gives 0 rather than the
    // offset of a wrapped moment.
    if (static_cast<long long>(t) != moment)
        return 0;
    // The C runtime may refuse moments before 1970 or past its range.
    struct tm* local = localtime(&t);
    if (!local)
        return 0;
    // Counts the local date and clock time as seconds on the same scale as moment, so the
    // difference is the offset. Example: moment 0 in a zone at UTC+2 reads 02:00 on 1 January
    // 1970, so days is 0, localSeconds is 7200 and the offset is 7200.
    long long days = daysFromCivil(local->tm_year + 1900LL, local->tm_mon + 1, local->tm_mday);
    long long localSeconds =
        days * 86400 + local->tm_hour * 3600LL + local->tm_min * 60LL + local->tm_sec;
    return static_cast<int>(localSeconds - moment);
}
