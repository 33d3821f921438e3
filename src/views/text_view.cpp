// The text views (see text_view.h): TextView and the four variants that
// replace a few of its steps: StringView publishes the edit's text,
// NumberView the number typed, TextEditView masks its edit,
// PasswordEditView masks it by a flag and stores the text unconverted.
#include "views/text_view.h"

#include "values/convertor.h"
#include "views/shared_edit.h"
#include "values/text_convertors.h"
#include "views/view_base.h"
#include "uik/event.h"
#include "uik/notifier.h"
#include "uik/window.h"
#include "widgets/listener_list.h"
#include "widgets/text_edit.h"
#include "widgets/tooltip_source.h"

#include <string.h>

namespace {

// Compared with the key event's wParam to spot Enter in a one-line edit.
int const KEY_ENTER = 13;

// The editable field. Typing marks it changed, or changed and invalid, according to the convertor.
// Save writes the text through the convertor. A linked hub passes each typed edit on to the other
// views of the same value.
class TextView : public ViewBase, public ITooltipSource, public ISharedEdit {
public:
    // The listeners are made here but attached only in createWidget, once an edit exists. The
    // convertor's notifier, if any, re-checks the typed text whenever the convertor notifies.
    TextView(string const& name, void* data, IConvertor* convertor, unsigned int width,
             unsigned int lines)
        : ViewBase(name), m_data(data), m_convertor(convertor), m_edit(nullptr), m_width(width),
          m_lines(lines), m_hub(nullptr) {
        m_textListener = createMemberListener(this, &TextView::textChanged);
        m_commitListener = createMemberListener(this, &TextView::editCommitted);
        m_keyListener = createMemberListener(this, &TextView::keyPressed);
        m_notifier = m_convertor->getNotifier();
        if (m_notifier) {
            m_convertorListener = createMemberListener(this, &TextView::convertorNotified);
            m_notifier->add(m_convertorListener);
        }
    }

    // The edit's listeners are removed only if createWidget ran, since m_edit stays null until
    // then.
    ~TextView() override {
        if (m_notifier)
            m_notifier->remove(m_convertorListener);
        if (m_edit) {
            m_edit->removeChangeListener(m_textListener);
            m_edit->removeKeyListener(m_keyListener);
            m_edit->removeFocusLostListener(m_commitListener);
        }
    }

    // Every listener is added before attach hands the window to the base. After attach, widget()
    // returns this window.
    IWindow* createWidget(IWindow* label) override {
        IWindow* window = createEdit(m_lines > 1);
        m_edit = static_cast<ITextEdit*>(window->cast(ITextEdit::ID));
        m_edit->setTooltipSource(this);
        if (m_width != 0)
            m_edit->setColumns(static_cast<int>(m_width));
        m_edit->setRows(static_cast<int>(m_lines));
        m_edit->addChangeListener(m_textListener);
        m_edit->addKeyListener(m_keyListener);
        m_edit->addFocusLostListener(m_commitListener);
        attach(label, window);
        return window;
    }

    // Only SHARED_EDIT_ID is answered here, with the ISharedEdit face that the edit group links
    // by. Every other id goes to the base.
    void* cast(unsigned int id) override {
        if (id == SHARED_EDIT_ID)
            return static_cast<ISharedEdit*>(this);
        return ViewBase::cast(id);
    }

    // showQuietly keeps this from counting as a user edit. A stored value whose text the convertor
    // rejects still shows, but marked FIELD_INVALID.
    void reload() override {
        if (!widget())
            return;
        showQuietly(valueText());
        setState(m_convertor->isValid(widget()->getText()) ? FIELD_UNCHANGED : FIELD_INVALID);
    }

    // An inactive view, or one without an edit, re-reads the stored value instead of writing.
    // Otherwise the text is written whether or not it is valid, and the field counts as unchanged.
    void save() override {
        if (!isActive() || !widget()) {
            reload();
            return;
        }
        storeText(widget()->getText());
        setState(FIELD_UNCHANGED);
    }

    void explainError(string& title, string& text) override {
        explainWith(m_convertor, title, text);
    }

    string getTooltipText() override {
        return widget() ? m_convertor->hint(widget()->getText()) : string();
    }

    // The place is the data pointer and the reader is the convertor. Two views of the same data
    // with different convertors therefore stay unlinked.
    void const* editPlace() override { return m_data; }
    void const* editReader() override { return m_convertor.get(); }
    void setEditHub(IEditHub* hub) override { m_hub = hub; }
    string editText() override { return widget() ? widget()->getText() : string(); }

    // The other view's edit becomes this one's pending edit, so that either
    // saves the same text and an update from the device spares both.
    void followEdit(string const& text) override {
        // showQuietly keeps textChanged from firing, so the hub is not told again and edits cannot
        // bounce back and forth. onTextChanged still lets a variant publish the followed text.
        if (!widget())
            return;
        showQuietly(text);
        setState(m_convertor->isValid(text) ? FIELD_CHANGED : FIELD_CHANGED_INVALID);
        onTextChanged();
    }

protected:
    virtual void onTextChanged() {}
    // A changed edit was committed: Enter in a one-line edit, or the focus
    // left it. The value listeners hear it here, once per edit rather than
    // once per key (an auto-set sends the value to the device).
    virtual void onCommitted() { notifyValueChanged(); }
    // The steps a variant may replace: how the edit is made, and how stored data turns into text
    // and back.
    virtual IWindow* createEdit(bool multiLine) { return createTextEdit(multiLine, false); }
    virtual string valueText() { return m_convertor->toString(m_data); }
    virtual void storeText(string const& text) { m_convertor->fromString(m_data, text); }

    void* data() const { return m_data; }
    ITextEdit* edit() const { return m_edit; }

private:
    // Filling the edit is no user change: the listener is off meanwhile,
    // and a disabled edit is enabled for the moment.
    void showQuietly(string const& text) {
        // Equal text returns at once, so nothing is rewritten or flickers. This relies on m_edit,
        // so it may run only after createWidget.
        IWindow* edit = widget();
        if (edit->getText() == text)
            return;
        bool wasEnabled = edit->isEnabled();
        if (!wasEnabled)
            edit->setEnabled(true);
        m_edit->removeChangeListener(m_textListener);
        edit->setText(text);
        m_edit->addChangeListener(m_textListener);
        if (!wasEnabled)
            edit->setEnabled(false);
    }

    // Ignored while the view is inactive. The order is: state, then the variant's hook, then the
    // hub. A variant therefore publishes before the linked views follow.
    void textChanged(IBase*) {
        if (!isActive())
            return;
        bool valid = m_convertor->isValid(widget()->getText());
        setState(valid ? FIELD_CHANGED : FIELD_CHANGED_INVALID);
        onTextChanged();
        if (m_hub)
            m_hub->onUserEdit(this);
    }

    // Enter commits only one-line edits; in a multi-line edit it stays part of the text.
    void keyPressed(IBase* event) {
        if (m_lines <= 1 && static_cast<int>(asMsgEvent(event)->getWParam()) == KEY_ENTER)
            editCommitted(event);
    }

    // A commit of an edit that is not marked changed, such as focus leaving an untouched field,
    // notifies no one.
    void editCommitted(IBase*) {
        if (widget() && isActive() && isChanged())
            onCommitted();
    }

    // Re-checks the current text against the convertor's rules, which may have changed, without
    // moving between changed and unchanged. For example, unchanged text the convertor now rejects
    // goes from FIELD_UNCHANGED to FIELD_INVALID. Empty text is left as it is.
    void convertorNotified(IBase*) {
        if (!widget())
            return;
        string text = widget()->getText();
        if (text.empty())
            return;
        bool changed = isChanged();
        if (m_convertor->isValid(text))
            setState(changed ? FIELD_CHANGED : FIELD_UNCHANGED);
        else
            setState(changed ? FIELD_CHANGED_INVALID : FIELD_INVALID);
        onTextChanged();
    }

    void* m_data;
    Reference<IConvertor> m_convertor;
    // The edit's text face; the window itself is held by the base.
    ITextEdit* m_edit;
    unsigned int m_width;
    unsigned int m_lines;
    Reference<EventListener> m_textListener;
    Reference<EventListener> m_commitListener;
    Reference<EventListener> m_keyListener;
    Reference<Notifier> m_notifier;
    Reference<EventListener> m_convertorListener;
    // The group that links this view to other views of its value.
    IEditHub* m_hub;
};

// Its value is the edit's text, not the stored data. The value listeners hear each keystroke, each
// followed edit and each reload.
class StringView : public TextView {
public:
    StringView(string const& name, void* data, IConvertor* convertor, unsigned int width)
        : TextView(name, data, convertor, width, 1) {}

    void* value() override { return &m_currentText; }
    void reload() override {
        TextView::reload();
        publish();
    }

protected:
    void onTextChanged() override { publish(); }
    // Every change is published already.
    void onCommitted() override {}

private:
    void publish() {
        if (widget())
            m_currentText = widget()->getText();
        notifyValueChanged();
    }

    string m_currentText;
};

// The listeners of a number field's typed changes.
class TypedChanges : public INotifySource {
public:
    void addListener(EventListener* listener) override { m_listeners.add(listener); }
    void removeListener(EventListener* listener) override { m_listeners.remove(listener); }
    void fire() { m_listeners.fireEvent(); }

private:
    ListenerList m_listeners;
};

// Keeps its own copy of the number, m_current. The constructor copies sizeof(unsigned int) bytes
// from data, so data must point to at least that many bytes.
class NumberView : public TextView {
public:
    NumberView(string const& name, void* data, IConvertor* convertor, unsigned int width)
        : TextView(name, data, convertor, width, 1), m_convertor(convertor), m_current(0),
          m_typed(new TypedChanges) {
        memcpy(&m_current, data, sizeof m_current);
    }

    // Gives the typed number before it is saved, not the stored one.
    void* value() override { return &m_current; }
    void* cast(unsigned int id) override {
        if (id == TYPED_CHANGES_ID)
            return static_cast<INotifySource*>(m_typed.get());
        return TextView::cast(id);
    }
    // Resets the copy to the stored number, so typing that was never saved is dropped.
    void reload() override {
        TextView::reload();
        memcpy(&m_current, data(), sizeof m_current);
        notifyValueChanged();
    }

protected:
    // Only a valid number moves the value: a half-typed one keeps the last.
    void onTextChanged() override {
        string text = widget()->getText();
        if (!m_convertor->isValid(text))
            return;
        unsigned int parsed = m_current;
        m_convertor->fromString(&parsed, text);
        m_current = parsed;
        m_typed->fire();
    }

private:
    Reference<IConvertor> m_convertor;
    unsigned int m_current;
    Reference<TypedChanges> m_typed;
};

// Stores a string through textConvertor, with the bounds shown, in a one-line edit of default
// width.
class TextEditView : public TextView {
public:
    TextEditView(string const& name, string* data)
        : TextView(name, data, textConvertor(0, 4294967295u, false), 0, 1) {}

    // Its text is always masked: a password.
    bool carriesSecret() override { return true; }

protected:
    // Every edit it makes is masked with '*'.
    IWindow* createEdit(bool multiLine) override {
        IWindow* window = TextView::createEdit(multiLine);
        static_cast<ITextEdit*>(window->cast(ITextEdit::ID))->setPasswordChar('*');
        return window;
    }
};

// A secret string whose masking follows an optional flag value, read as a bool.
class PasswordEditView : public TextView {
public:
    // m_listening records whether the flag listener was added, so that it is removed once at most.
    PasswordEditView(string const& name, string* data, IConvertor* convertor, bool readOnly,
                     IValue* hideFlag)
        : TextView(name, data, convertor, 0, 1), m_hideFlag(hideFlag), m_readOnly(readOnly),
          m_listening(false) {
        m_flagListener = createMemberListener(this, &PasswordEditView::flagChanged);
        if (m_hideFlag) {
            m_hideFlag->addValueListener(m_flagListener);
            m_listening = true;
        }
    }

    ~PasswordEditView() override {
        stopListening();
        if (m_editWindow)
            m_editWindow->removeDestroyListener(m_destroyListener);
    }

    // Shown or masked, a secret.
    bool carriesSecret() override { return true; }

protected:
    // The mask comes from the flag at creation; later flag changes go through flagChanged. The
    // destroy listener stops the flag listener once the window goes.
    IWindow* createEdit(bool multiLine) override {
        IWindow* window = TextView::createEdit(multiLine);
        ITextEdit* face = static_cast<ITextEdit*>(window->cast(ITextEdit::ID));
        if (m_readOnly)
            face->setEditable(false);
        if (hidden())
            face->setPasswordChar('*');
        m_destroyListener = createMemberListener(this, &PasswordEditView::editDestroyed);
        window->addDestroyListener(m_destroyListener);
        m_editWindow = window;
        return window;
    }
    // The text is stored and shown unconverted. The convertor still judges validity, gives the
    // hint and explains errors.
    string valueText() override { return *static_cast<string*>(data()); }
    void storeText(string const& text) override { *static_cast<string*>(data()) = text; }

private:
    // With no flag, or a false flag, the text is shown unmasked.
    bool hidden() {
        bool const* flag = m_hideFlag ? static_cast<bool const*>(m_hideFlag->value()) : nullptr;
        return flag && *flag;
    }

    // A password char of 0 shows the text in the clear.
    void flagChanged(IBase*) {
        if (edit())
            edit()->setPasswordChar(hidden() ? '*' : 0);
    }

    // Clearing m_editWindow keeps the destructor from removing a listener from a window that no
    // longer exists.
    void editDestroyed(IBase*) {
        stopListening();
        m_editWindow = nullptr;
    }

    void stopListening() {
        if (m_listening)
            m_hideFlag->removeValueListener(m_flagListener);
        m_listening = false;
    }

    Reference<IValue> m_hideFlag;
    Reference<EventListener> m_flagListener;
    Reference<EventListener> m_destroyListener;
    IWindow* m_editWindow = nullptr;
    bool m_readOnly;
    bool m_listening;
};

} // namespace

// Each factory returns a new view of the matching kind. The convertor is held by a Reference.
IView* textView(string const& name, void* data, IConvertor* convertor, unsigned int width,
                unsigned int lines) {
    return new TextView(name, data, convertor, width, lines);
}

IView* stringView(string const& name, void* data, IConvertor* convertor, unsigned int width) {
    return new StringView(name, data, convertor, width);
}

IView* numberTextView(string const& name, void* data, IConvertor* convertor, unsigned int width) {
    return new NumberView(name, data, convertor, width);
}

IView* textEditView(string const& name, string* data) {
    return new TextEditView(name, data);
}

IView* passwordEditView(string const& name, string* data, IConvertor* convertor, bool readOnly,
                        IValue* hideFlag) {
    return new PasswordEditView(name, data, convertor, readOnly, hideFlag);
}
