// The clocks that time-related convertors and filters read: the connected
// device's uptime and boot moment, the local clock and the offset of the
// local time zone.
// The application shell installs its own sources after login; tests install
// fixed ones. Until then the device has been up 0 s since 1970, and the zone
// is the C runtime's.
#pragma once

typedef unsigned int (*UptimeSource)();
typedef unsigned long long (*BootTimeSource)();
// Seconds east of UTC of the local zone at a moment (seconds since 1970, UTC).
typedef int (*ZoneOffsetSource)(long long moment);
// The present moment in seconds since 1970, UTC.
typedef long long (*WallClockSource)();

// Null restores the default of each.
void setDeviceClock(UptimeSource uptime, BootTimeSource bootTime);
void setZoneOffsetSource(ZoneOffsetSource offset);
void setWallClock(WallClockSource now);

// The device's current uptime in seconds.
unsigned int deviceUptime();
// The device's boot moment in 1/100 s since 1970.
unsigned long long deviceBootTime();
// The local zone's offset at the moment, in seconds east of UTC.
int localZoneOffset(long long moment);
// The present moment: the C runtime's time() unless a test pins it.
long long wallClockNow();
// The offset the C runtime's localtime gives (0 where it cannot say).
int runtimeZoneOffset(long long moment);
