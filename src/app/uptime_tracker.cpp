// The device's clock between fetches (see uptime_tracker.h).
#include "app/uptime_tracker.h"

#include "base/stream.h"
#include "data/object.h"
#include "gen/ctype.h"
#include "uik/timer.h"
#include "values/device_clock.h"

#include <chrono>

namespace {

// Device updates used as they come before local ticking starts.
unsigned int const NOTIFICATIONS_BEFORE_TICKING = 4;
// Each tick is one second, which matches the steps onTick adds: 1 to the uptime and 100 to the
// jiffies.
unsigned int const TICK_MS = 1000;
// Local ticks between two fetches of the object.
unsigned int const TICKS_PER_FETCH = 60;
// A device up this long or less has just been fetched or rebooted.
unsigned int const FRESH_UPTIME = 2;

Reference<UptimeTracker> theTracker;

WallClock systemWallClock() {
    using namespace std::chrono;
    long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    WallClock now;
    now.seconds = static_cast<unsigned long long>(ms / 1000);
    now.millis = static_cast<unsigned int>(ms % 1000);
    return now;
}

// bootTime and getDeviceBootTime read this; setWallClockSource replaces it.
PreciseClockSource wallClock = systemWallClock;

} // namespace

UptimeTracker::UptimeTracker(IObject* object)
    : m_object(object), m_notifications(0), m_ticks(0), m_uptimeSlot("Uptime"),
      m_jiffiesSlot("jiffies"), m_hasJiffies(false), m_bootTimeCached(false), m_bootTime(0) {
    CType* type = object->getCType();
    // This is decided once from the type. Without a "jiffies" slot the tracker never reads or
    // writes that field, and boot times come from the uptime instead.
    m_hasJiffies = type && type->slot("jiffies");
}

UptimeTracker::~UptimeTracker() {
    if (m_tickListener)
        removeTimer(m_tickListener, nullptr);
}

void UptimeTracker::attach() {
    if (IObjectOwner* owner = m_object->getOwner())
        owner->addListener(m_object, this);
    // The tick listener exists only from here on, which is why detach and the destructor test it
    // before removing a timer.
    m_tickListener = createMemberListener(this, &UptimeTracker::onTick);
}

void UptimeTracker::detach() {
    if (IObjectOwner* owner = m_object->getOwner())
        owner->removeListener(m_object, this);
    if (m_tickListener)
        removeTimer(m_tickListener, nullptr);
}

unsigned int* UptimeTracker::field(ASlotRef const& slot) const {
    // The slot is read as a 4-byte value; callers treat a null pointer as a missing field.
    return static_cast<unsigned int*>(typedFieldPtr(slot, m_object, mbr_type_generic(4)));
}

unsigned int UptimeTracker::uptime() const {
    unsigned int* value = field(m_uptimeSlot);
    return value ? *value : 0;
}

unsigned int UptimeTracker::jiffies() const {
    unsigned int* value = m_hasJiffies ? field(m_jiffiesSlot) : nullptr;
    return value ? *value : 0;
}

void UptimeTracker::onObjectChanged(IBase*) {
    ++m_notifications;
    // With a limit of 4, notifications 1 to 4 are used as they come. The fifth one stops listening
    // and arms the first tick.
    if (m_notifications <= NOTIFICATIONS_BEFORE_TICKING)
        return;
    if (IObjectOwner* owner = m_object->getOwner())
        owner->removeListener(m_object, this);
    addTimer(TICK_MS, m_tickListener, nullptr, false);
}

void UptimeTracker::onTick(IBase*) {
    // Both wrap as u32, as the device's own counters do.
    if (unsigned int* up = field(m_uptimeSlot))
        *up += 1;
    if (unsigned int* j = m_hasJiffies ? field(m_jiffiesSlot) : nullptr)
        *j += 100;
    // The timer is one-shot, so ticks 1 to 59 each re-arm it. The 60th tick stops ticking and asks
    // for a fetch instead.
    if (++m_ticks < TICKS_PER_FETCH) {
        addTimer(TICK_MS, m_tickListener, nullptr, false);
        return;
    }
    // The next change notification starts the next minute of ticking.
    m_ticks = 0;
    // Listening resumes before the refresh so that its answer is seen. Because m_notifications is
    // already above the limit, that one notification starts the ticking again.
    if (IObjectOwner* owner = m_object->getOwner()) {
        owner->addListener(m_object, this);
        owner->refresh(m_object, 0);
    }
}

unsigned long long UptimeTracker::bootTime() {
    if (m_bootTimeCached)
        return m_bootTime;
    bool cacheable = false;
    // Only a result taken at an uptime above 2 seconds is kept; until then each call recomputes
    // it.
    unsigned long long at = bootTimeAt(wallClock(), uptime(), jiffies(), m_hasJiffies, cacheable);
    if (cacheable) {
        m_bootTime = at;
        m_bootTimeCached = true;
    }
    return at;
}

unsigned long long bootTimeAt(WallClock now, unsigned int uptime, unsigned int jiffies,
                              bool hasJiffies, bool& cacheable) {
    cacheable = uptime > FRESH_UPTIME;
    if (!cacheable)
        return now.seconds * 100;
    // For example, 1000 s and 456 ms give 100045. An uptime of 30 without jiffies subtracts 3000,
    // which leaves 97045.
    unsigned long long hundredths = now.seconds * 100 + now.millis / 10;
    unsigned long long up = hasJiffies ? jiffies : static_cast<unsigned long long>(uptime) * 100;
    // An uptime longer than the clock's time gives 0 rather than wrapping.
    return hundredths > up ? hundredths - up : 0;
}

void attachUptimeTracker(IObject* resourceObject) {
    // Releasing first stops the previous tracker's listener and timer, even when the new object is
    // then refused.
    releaseUptimeTracker();
    if (!resourceObject || !resourceObject->getCType()) {
        logStream << "no resource object: the device clock is not kept" << endl;
        return;
    }
    Reference<UptimeTracker> tracker(new UptimeTracker(resourceObject));
    tracker->attach();
    theTracker = tracker;
    // This is set after theTracker, so getDeviceUptime and getDeviceBootTime find the new tracker.
    setDeviceClock(getDeviceUptime, getDeviceBootTime);
}

void releaseUptimeTracker() {
    setDeviceClock(nullptr, nullptr);
    // detach runs before the reference drops, which removes the owner's listener and any pending
    // timer.
    if (theTracker)
        theTracker->detach();
    theTracker = nullptr;
}

UptimeTracker* getUptimeTracker() {
    return theTracker;
}

unsigned int getDeviceUptime() {
    return theTracker ? theTracker->uptime() : 0;
}

unsigned long long getDeviceBootTime() {
    if (theTracker)
        return theTracker->bootTime();
    bool cacheable = false;
    // An uptime of 0 is never cacheable, so this returns the current time in whole seconds times
    // 100.
    return bootTimeAt(wallClock(), 0, 0, false, cacheable);
}

void setWallClockSource(PreciseClockSource source) {
    wallClock = source ? source : systemWallClock;
}
