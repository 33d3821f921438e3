// A link to a simulated device whose user "admin" (password "pw") may do
// everything, the admin's login over it, the pump that moves its traffic,
// and the end of what they made: the set-up of the tests that run the
// program's models against the simulated device.
#pragma once

#include "data/login_info.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "link/looper.h"

namespace linktest {

// Drops the looper and the login an earlier test left, and makes a link to
// a device whose user "admin" (password "pw") has every right.
inline DeviceLink* newAdminLink() {
    releaseLooper();
    releaseLogin();
    devsim::DeviceConfig device;
    device.user = "admin";
    device.password = "pw";
    device.identity.policy = 0xFFFFFFFFu;
    return new DeviceLink(device);
}

// Moves the link's traffic both ways until both sides are quiet.
inline void pumpDevice(DeviceLink* link) {
    for (int i = 0; i < 8 && !link->closed; ++i)
        link->pump();
}

// Makes link the current connection and logs the admin in over it, with
// the login's log lines kept out of the output.
inline void logInAsAdmin(DeviceLink* link) {
    setCurrentConnection(link);
    getLooper()->getProxy();
    LogCapture quiet;
    getLogin()->login("admin", "pw", nullptr);
    pumpDevice(link);
}

// Ends the login, the looper and the connection of a test.
inline void endAdminLink() {
    releaseLogin();
    releaseLooper();
    releaseConnection();
}

} // namespace linktest
