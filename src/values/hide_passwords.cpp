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

// Never destroyed: a password view's destructor leaves it, and a view kept by
// an object made before the notifier's first use ends at exit after it would
// have.
Notifier* getHidePasswordsEvent() {
    static Reference<Notifier>& notifier = *new Reference<Notifier>(createNotifier());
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
