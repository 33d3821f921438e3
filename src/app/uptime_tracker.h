// The device's clock as the program keeps it between fetches: after the
// first few updates of the resource object from the device, the tracker
// stops listening, advances the object's "Uptime" (seconds) and "jiffies"
// (hundredths) itself once a second and lets the device refresh the object
// once a minute. Other code turns device times into wall-clock times with
// getDeviceUptime() and getDeviceBootTime() without asking the device.
#pragma once

#include "base/reference.h"
#include "gen/slot_ref.h"
#include "uik/event.h"

class IObject;

class UptimeTracker : public EventListener {
public:
    // Holds the object (its type must be known: see attachUptimeTracker).
    explicit UptimeTracker(IObject* object);
    // Removes its timer and lets the object and the tick listener go.
    ~UptimeTracker() override;

    // Listens to the object's changes through its owner.
    void attach();
    // Stops listening and ticking (the owner may hold the tracker).
    void detach();
    // A change notification from the object's owner.
    void onEvent(IBase* event) override { onObjectChanged(event); }
    void onObjectChanged(IBase* event);
    // The one-shot timer.
    void onTick(IBase* event);

    // The object's "Uptime" in seconds (0 without the field).
    unsigned int uptime() const;
    // The object's "jiffies" (0 without the field).
    unsigned int jiffies() const;
    bool hasJiffies() const { return m_hasJiffies; }
    // The boot time, cached once the uptime is above 2 seconds.
    unsigned long long bootTime();

    unsigned int notifications() const { return m_notifications; }
    unsigned int ticks() const { return m_ticks; }

    UptimeTracker(UptimeTracker const&) = delete;
    UptimeTracker& operator=(UptimeTracker const&) = delete;

private:
    unsigned int* field(ASlotRef const& slot) const;

    Reference<IObject> m_object;
    Reference<EventListener> m_tickListener;
    unsigned int m_notifications;
    unsigned int m_ticks;
    ASlotRef m_uptimeSlot;
    ASlotRef m_jiffiesSlot;
    bool m_hasJiffies;
    bool m_bootTimeCached;
    unsigned long long m_bootTime;
};

// Makes the session's tracker for the resource object, keeps it in the
// global reference (the previous one is released) and makes it the device
// clock that age fields, age filters, actions and graphs read. An object
// without a type gets no tracker: that is logged.
void attachUptimeTracker(IObject* resourceObject);
// Drops the session's tracker; the device clock reads 0 again.
void releaseUptimeTracker();
// The session's tracker, or null.
UptimeTracker* getUptimeTracker();

// The resource object's current "Uptime" in seconds; 0 before login.
unsigned int getDeviceUptime();
// The device's boot time in hundredths of a second since 1970-01-01 UTC;
// the current time before login and while the uptime is 2 seconds or less.
unsigned long long getDeviceBootTime();

// The wall clock the boot time is taken from: seconds since 1970 and the
// millisecond within that second.
struct WallClock {
    unsigned long long seconds;
    unsigned int millis;
};
typedef WallClock (*PreciseClockSource)();
// Replaces the wall clock (tests); null restores the system's.
void setWallClockSource(PreciseClockSource source);

// The boot time the uptime gives at the clock's moment: now in hundredths
// less the jiffies when the device has them, else less uptime x 100, all in
// 64 bits so that a long uptime does not wrap. cacheable is false while
// the uptime is 2 seconds or less: the result is then only the current time.
unsigned long long bootTimeAt(WallClock now, unsigned int uptime, unsigned int jiffies,
                              bool hasJiffies, bool& cacheable);
