// The process-wide Hide Passwords option (see hide_passwords.h).
#include "fields/hide_passwords.h"

#include "uik/notifier.h"

namespace {

// Starts true: passwords are hidden until setHidePasswords(false).
bool g_hidePasswords = true;

} // namespace

bool hidePasswords() {
    return g_hidePasswords;
}

Notifier* getHidePasswordsEvent() {
    static Reference<Notifier> notifier(createNotifier());
    return notifier;
}

// Listeners are notified only on a real change.
void setHidePasswords(bool hide) {
    if (hide == g_hidePasswords)
        return;
    g_hidePasswords = hide;
    getHidePasswordsEvent()->notify(createEvent());
}
