// The process-wide Hide Passwords option (see hide_passwords.h).
#include "values/hide_passwords.h"

#include "uik/notifier.h"
#include "values/value_faces.h"

namespace {

bool g_hidePasswords = true;

// The value listeners are the change notifier's listeners.
class HidePasswordsFlag : public IValue {
public:
    void* value() override { return &g_hidePasswords; }
    void addValueListener(EventListener* listener) override {
        getHidePasswordsEvent()->add(listener);
    }
    void removeValueListener(EventListener* listener) override {
        getHidePasswordsEvent()->remove(listener);
    }
};

} // namespace

bool hidePasswords() {
    return g_hidePasswords;
}

Notifier* getHidePasswordsEvent() {
    static Reference<Notifier> notifier(createNotifier());
    return notifier;
}

void setHidePasswords(bool hide) {
    if (hide == g_hidePasswords)
        return;
    g_hidePasswords = hide;
    getHidePasswordsEvent()->notify(createEvent());
}

IValue* getHidePasswordsFlag() {
    static Reference<IValue> flag(new HidePasswordsFlag);
    return flag;
}
