// The IPv4 address view. The user may type a host name instead of an
// address: when the form is validated (or the user leaves the field) the
// view resolves the name in the background, and saving stores the address
// found, in dotted form through the convertor.

#include "views/address_views.h"
#include "views/ip_address_view.h"

#include "values/address_text.h"
#include "values/convertor.h"
#include "views/shared_edit.h"
#include "views/view_base.h"
#include "uik/window.h"
#include "widgets/text_edit.h"

namespace {

// A typed text is valid either as an address the convertor accepts or as the host text of a
// finished look-up that gave a non-zero address.
class IpAddressView : public ViewBase, public ISharedEdit {
public:
    IpAddressView(string const& name, unsigned int* data, IConvertor* convertor)
        : ViewBase(name), m_data(data), m_convertor(convertor), m_edit(nullptr), m_resolved(0) {
        m_changeListener = createMemberListener(this, &IpAddressView::textChanged);
    }

    // Cancelling keeps a look-up that is still running from reporting to this view after it is
    // gone.
    ~IpAddressView() override {
        if (m_edit) {
            m_edit->removeChangeListener(m_changeListener);
            m_edit->removeFocusLostListener(m_leaveListener);
        }
        if (m_lookup)
            m_lookup->cancel();
    }

    void* cast(unsigned int id) override {
        if (id == SHARED_EDIT_ID)
            return static_cast<ISharedEdit*>(this);
        return ViewBase::cast(id);
    }

    IWindow* createWidget(IWindow* label) override {
        m_editWindow = createIPAddressEdit();
        m_edit = static_cast<ITextEdit*>(m_editWindow->cast(ITextEdit::ID));
        m_edit->addChangeListener(m_changeListener);
        m_leaveListener = createMemberListener(this, &IpAddressView::editLeft);
        m_edit->addFocusLostListener(m_leaveListener);
        attach(label, m_editWindow);
        return m_editWindow;
    }

    void reload() override {
        if (!m_edit)
            return;
        // The edit is enabled only for the text write and the validity read; its earlier enabled
        // state is put back afterwards.
        bool enabled = m_editWindow->isEnabled();
        if (!enabled)
            m_editWindow->setEnabled(true);
        // Unhooking the change listener keeps this programmatic text from marking the field
        // changed or calling the hub.
        m_edit->removeChangeListener(m_changeListener);
        m_editWindow->setText(m_convertor->toString(m_data));
        m_edit->addChangeListener(m_changeListener);
        setState(m_convertor->isValid(m_editWindow->getText()) ? FIELD_UNCHANGED : FIELD_INVALID);
        if (!enabled)
            m_editWindow->setEnabled(false);
        // Any running look-up belongs to the text just replaced, so it is dropped.
        cancelLookup();
    }

    void save() override {
        if (!m_edit)
            return;
        if (!isActive()) {
            reload();
            return;
        }
        string text = m_editWindow->getText();
        // When the text is still the host name whose look-up gave an address, the dotted form of
        // that address is stored instead of the name.
        if (!text.empty() && text == m_hostText && m_resolved)
            text = ipv4Text(m_resolved);
        m_convertor->fromString(m_data, text);
        setState(FIELD_UNCHANGED);
    }

    bool isValid() override {
        if (!m_edit)
            return true;
        string text = m_editWindow->getText();
        if (m_convertor->isValid(text))
            return true;
        // While the look-up runs, or after it gave 0, or once the text differs from the looked-up
        // one, a host name is invalid.
        return !text.empty() && text == m_hostText && !lookupRunning() && m_resolved != 0;
    }

    void explainError(string& title, string& text) override {
        title = errorTitle(name());
        text = errorText(name(), "ip address");
    }

    // The listener is kept even on early return; true means it will hear an end, false that
    // nothing starts: the text is already an address, was already looked up, or no look-up could
    // start.
    bool resolve(EventListener* done) override {
        m_resolveListener = done;
        if (lookupRunning())
            return true;
        if (!m_edit)
            return false;
        string text = m_editWindow->getText();
        if (m_convertor->isValid(text) || text == m_hostText)
            return false;
        m_hostText = text;
        // Cleared so an address found for an earlier text is never taken for this one.
        m_resolved = 0;
        if (!m_lookup)
            m_lookup = createHostLookup(
                Reference<EventListener>(createMemberListener(this, &IpAddressView::lookupDone)));
        return m_lookup->start(text);
    }

    void cancelResolve() override { cancelLookup(); }

    void const* editPlace() override { return m_data; }
    void const* editReader() override { return m_convertor.get(); }
    void setEditHub(IEditHub* hub) override { m_hub = hub; }
    string editText() override { return m_edit ? m_editWindow->getText() : string(); }

    void followEdit(string const& text) override {
        if (!m_edit)
            return;
        m_edit->removeChangeListener(m_changeListener);
        m_editWindow->setText(text);
        m_edit->addChangeListener(m_changeListener);
        cancelLookup();
        // The listener is off while the text is set, so an edit followed from another view is not
        // sent back to the hub.
        setState(m_convertor->isValid(text) ? FIELD_CHANGED : FIELD_CHANGED_INVALID);
    }

private:
    bool lookupRunning() { return m_lookup && m_lookup->isRunning(); }

    // The host text is cleared only when a look-up was running, so a finished resolution survives
    // and an unchanged text is not looked up again.
    void cancelLookup() {
        if (!lookupRunning())
            return;
        m_lookup->cancel();
        m_hostText = string();
    }

    void textChanged(IBase*) {
        if (!isActive())
            return;
        setState(FIELD_CHANGED);
        cancelLookup();
        if (m_hub)
            m_hub->onUserEdit(this);
    }

    void editLeft(IBase*) {
        // Only changed text that is not an address starts a look-up; it stays invalid until the
        // look-up answers, which goes to the listener of the last resolve, if any.
        if (!isChanged() || m_convertor->isValid(m_editWindow->getText()))
            return;
        setState(FIELD_CHANGED_INVALID);
        resolve(m_resolveListener);
    }

    void lookupDone(IBase* event) {
        unsigned int address = asHostLookupResult(event)->address();
        if (address) {
            m_resolved = address;
            setState(FIELD_CHANGED);
        } else if (m_editWindow->getText() == m_hostText) {
            setState(FIELD_CHANGED_INVALID);
            m_resolved = 0;
        }
        if (m_resolveListener) {
            Reference<IBase> done(createEvent());
            // The local reference keeps the listener alive through the call, even if the call
            // replaces m_resolveListener.
            Reference<EventListener> listener(m_resolveListener);
            listener->onEvent(done);
        }
    }

    unsigned int* m_data;
    Reference<IConvertor> m_convertor;
    Reference<IWindow> m_editWindow;
    ITextEdit* m_edit;
    Reference<EventListener> m_leaveListener;
    Reference<EventListener> m_changeListener;
    Reference<HostLookup> m_lookup;
    Reference<EventListener> m_resolveListener;
    // The text whose look-up was started, and the address it gave.
    string m_hostText;
    unsigned int m_resolved;
    IEditHub* m_hub = nullptr;
};

} // namespace

IView* ipAddressView(string const& name, unsigned int* data, IConvertor* convertor) {
    return new IpAddressView(name, data, convertor);
}
