// The optional value views (see optional_views.h). The deck's value page
// holds the inner editor; the no-value page a grey box and a button. Typing
// into the grey box starts a value; erasing the editor and pressing
// Backspace or Delete once more returns to no value. An inactive optional
// view keeps what is stored: a hidden or disabled field is never rewritten.

#include "views/optional_views.h"

#include "base/geometry.h"
#include "views/address_views.h"
#include "values/convertor.h"
#include "views/editor_search.h"
#include "views/text_view.h"
#include "views/view_base.h"
#include "uik/gdi.h"
#include "uik/notifier.h"
#include "uik/panes.h"
#include "uik/window.h"
#include "widgets/combo_box.h"
#include "widgets/compact_buttons.h"
#include "widgets/label.h"
#include "widgets/static_box.h"
#include "widgets/text_edit.h"

namespace {

// 325 is the table's menu button: the provide button has an id of its own.
int const ProvideIcon = 460;
// Resource ids of the button icons.
int const ProvideIconDisabled = 327;
int const DefaultIcon = 326;
int const DefaultIconDisabled = 328;
int const GreyTextColour = 21;
// Key and character codes compared with each message's wParam.
int const KeyBackspace = 8;
int const KeyInsert = 45;
int const KeyDelete = 46;
int const CharSpace = 32;

// Loads a bitmap icon by resource id from this module's instance.
IIcon* viewIcon(int id) {
    return loadIconFromBitmap(getInstanceHandle(), id, 0);
}

// m_page records which deck page is shown: true is the value page and false the no-value page.
// Subclasses decide what presence means through hasValue and setPresence.
class OptionalView : public ViewBase {
public:
    // m_page starts true to match the deck, which createWidget sets to page 1.
    OptionalView(string const& name, IView* inner, string const& suffix, void* defaultSource,
                 IConvertor* defaultConvertor)
        : ViewBase(name), m_suffix(suffix), m_page(true), m_innerEdit(nullptr),
          m_innerCombo(nullptr), m_inner(inner), m_defaultSource(defaultSource),
          m_defaultConvertor(defaultConvertor) {}

    ~OptionalView() override { unwatchEditor(); }

    // Listeners are added to both the inner view and this view, so they hear both edits in the
    // editor and switches between pages.
    void addValueListener(EventListener* listener) override {
        m_inner->addValueListener(listener);
        ViewBase::addValueListener(listener);
    }
    void removeValueListener(EventListener* listener) override {
        m_inner->removeValueListener(listener);
        ViewBase::removeValueListener(listener);
    }

    // Without a name of its own, the optional view takes the inner view's caption.
    IWindow* createLabel() override {
        return name().empty() ? m_inner->createLabel() : ViewBase::createLabel();
    }

    IWindow* createWidget(IWindow* label) override {
        // The pages are added in order, so index 0 is the no-value page and index 1 the value
        // page; showPage relies on these indexes.
        m_deck = createDeckPane();
        attach(label, m_deck);
        Reference<IWindow> noValuePage(createFlowPane(1, true, false));
        Reference<IWindow> valuePage(createFlowPane(1, true, false));
        m_deck->add(noValuePage);
        m_deck->add(valuePage);
        m_deck->setCurrent(1);
        IWindow* innerWidget = m_inner->createWidget(label);
        if (innerWidget == wholeRowMarker())
            innerWidget = nullptr;
        // The grey box and the editor watch exist only when the inner view has a widget; otherwise
        // the no-value page holds just the provide button.
        if (innerWidget) {
            valuePage->add(innerWidget);
            if (!m_suffix.empty())
                valuePage->add(Reference<IWindow>(::createLabel(" " + m_suffix, false)));
            m_noValueBox = createStaticBox("", 0);
            m_noValueBox->setForeground(SysColor(GreyTextColour));
            m_noValueBox->setClickListener(listener(&OptionalView::provideClicked));
            m_noValueBox->setCharListener(listener(&OptionalView::boxChar));
            m_noValueBox->setKeyListener(listener(&OptionalView::boxKey));
            noValuePage->add(m_noValueBox);
            watchEditor(innerWidget);
        }
        // The icons are loaded once and shared by every optional view.
        static Reference<IIcon> provide(viewIcon(ProvideIcon)),
            provideDisabled(viewIcon(ProvideIconDisabled));
        static Reference<IIcon> toDefault(viewIcon(DefaultIcon)),
            toDefaultDisabled(viewIcon(DefaultIconDisabled));
        m_provideButton = createCompactButtons(provide, provideDisabled, 1);
        m_provideButton->setButtonTooltip(0, "Provide new value");
        m_provideButton->addButtonListener(0, listener(&OptionalView::provideClicked));
        noValuePage->add(m_provideButton);
        m_defaultButton = createCompactButtons(toDefault, toDefaultDisabled, 1);
        m_defaultButton->setButtonTooltip(0, "Set to default");
        m_defaultButton->addButtonListener(0, listener(&OptionalView::defaultClicked));
        valuePage->add(m_defaultButton);
        return m_deck;
    }

    void reload() override {
        if (!m_deck)
            return;
        // The page changes only when stored presence differs from the page shown. When they agree
        // on a value, the inner view reloads here; on a switch, showPage decides whether to reload
        // it.
        bool present = hasValue();
        if (present == m_page) {
            if (present)
                m_inner->reload();
        } else {
            showPage(present);
        }
        // The grey box shows the default text only while there is no value and a default convertor
        // was given; otherwise it is cleared.
        if (m_defaultConvertor && m_noValueBox)
            m_noValueBox->setText(present ? string()
                                          : m_defaultConvertor->toString(m_defaultSource));
        setState(FIELD_UNCHANGED);
        publish();
    }

    void save() override {
        if (!m_deck)
            return;
        // An inactive field reloads instead of writing, so the stored presence and value stay as
        // they were.
        if (!isActive()) {
            reload();
            return;
        }
        // Presence follows the page shown, and the inner view saves only on the value page, so
        // choosing no value never writes the editor's text.
        setPresence(m_page);
        if (m_page)
            m_inner->save();
        setState(FIELD_UNCHANGED);
    }

    bool isChanged() override { return ViewBase::isChanged() || m_inner->isChanged(); }
    bool carriesSecret() override { return ViewBase::carriesSecret() || m_inner->carriesSecret(); }
    string editCaption() override { return name().empty() ? m_inner->editCaption() : name(); }
    // The inner value while one is provided; without one the device's
    // default applies.
    string editValue() override { return m_page ? m_inner->editValue() : string("(default)"); }
    // No value is always valid: only a provided value is checked.
    bool isValid() override { return m_page ? m_inner->isValid() : true; }
    void explainError(string& title, string& text) override { m_inner->explainError(title, text); }
    // Only a provided value has anything to resolve.
    bool resolve(EventListener* done) override { return m_page && m_inner->resolve(done); }

    void enable() override {
        ViewBase::enable();
        m_inner->enable();
    }
    void disable() override {
        ViewBase::disable();
        m_inner->disable();
    }

protected:
    virtual bool hasValue() = 0;
    virtual void setPresence(bool present) = 0;
    virtual void pageChanged(bool) {}

    bool page() const { return m_page; }
    IView* inner() { return m_inner; }

    // Listeners are notified again so they re-read the field after its enabled state changes.
    void enableWidgets(bool enabled) override {
        if (m_noValueBox)
            m_noValueBox->setEnabled(enabled);
        if (m_provideButton)
            m_provideButton->setEnabled(enabled);
        if (m_defaultButton)
            m_defaultButton->setEnabled(enabled);
        publish();
    }

    void showWidgets(bool visible) override {
        // The inner view's show and hide are called as well, so its own count stays in step with
        // this view.
        if (visible)
            m_inner->show();
        else
            m_inner->hide();
        if (label())
            label()->setVisible(visible);
        if (m_deck)
            m_deck->setVisible(visible);
        publish();
    }

    // Used after every reload, page switch and change in enabled or shown state.
    void publish() { notifyValueChanged(); }

private:
    typedef void (OptionalView::*Handler)(IBase*);
    Reference<EventListener> listener(Handler handler) {
        return Reference<EventListener>(createMemberListener(this, handler));
    }

    void watchEditor(IWindow* innerWidget) {
        // Only the first editor found in the inner widget is watched. A combo box with a text edit
        // is treated as that edit. A combo box without one gets only the key listener, for Delete.
        IWindow* editor = findInTree(innerWidget, &isEditor);
        if (!editor)
            return;
        m_keyListener = listener(&OptionalView::editorKey);
        m_charListener = listener(&OptionalView::editorChar);
        if (IComboBox* combo = static_cast<IComboBox*>(editor->cast(IComboBox::ID))) {
            if (ITextEdit* edit = combo->getTextEdit()) {
                m_innerEdit = edit;
            } else {
                m_innerCombo = combo;
                m_innerComboWindow = editor;
                combo->addKeyListener(m_keyListener);
                return;
            }
        } else {
            m_innerEdit = static_cast<ITextEdit*>(editor->cast(ITextEdit::ID));
        }
        // The edit's window is kept for focus, for reading its text and for passing on typed
        // characters.
        m_innerEditWindow = static_cast<IWindow*>(m_innerEdit->cast(IWindow::ID));
        m_innerEdit->addKeyListener(m_keyListener);
        m_innerEdit->addCharListener(m_charListener);
    }

    // At most one of m_innerEdit and m_innerCombo is set, so only the listeners that were added
    // are removed.
    void unwatchEditor() {
        if (m_innerEdit) {
            m_innerEdit->removeKeyListener(m_keyListener);
            m_innerEdit->removeCharListener(m_charListener);
        }
        if (m_innerCombo)
            m_innerCombo->removeKeyListener(m_keyListener);
    }

    void showPage(bool present) {
        m_page = present;
        m_deck->setCurrent(present ? 1 : 0);
        pageChanged(present);
        // Switching to the value page reloads the editor unless it holds unsaved edits. Switching
        // away reloads it only if it is invalid. For example, a user who provides, types, sets to
        // default and provides again gets the typed text back.
        if (present ? !m_inner->isChanged() : !m_inner->isValid())
            m_inner->reload();
    }

    void provide() {
        // While the field is disabled, no key or click can provide a value.
        if (!isEnabledCount())
            return;
        showPage(true);
        setState(FIELD_CHANGED);
        // Focus goes to the text edit, else the combo box, else the deck.
        if (m_innerEditWindow)
            m_innerEditWindow->requestFocus();
        else if (m_innerComboWindow)
            m_innerComboWindow->requestFocus();
        else
            m_deck->requestFocus();
        publish();
    }

    void setToDefault() {
        showPage(false);
        setState(FIELD_CHANGED);
        m_deck->requestFocus();
        publish();
    }

    void provideClicked(IBase*) { provide(); }
    void defaultClicked(IBase*) { setToDefault(); }

    void boxChar(IBase* event) {
        int c = static_cast<int>(asMsgEvent(event)->getWParam());
        // Backspace on the grey box is ignored, so it cannot start a value.
        if (c == KeyBackspace)
            return;
        provide();
        // Any character other than Space is passed on to the editor, so typing "5" starts a value
        // of "5". Space only starts the value. The m_page check covers a provide that returned
        // early while disabled.
        if (c != CharSpace && m_page && m_innerEditWindow)
            m_innerEditWindow->onChar(static_cast<char>(c), 0);
    }

    void boxKey(IBase* event) {
        // Insert on the grey box starts a value without typing into it.
        if (static_cast<int>(asMsgEvent(event)->getWParam()) == KeyInsert)
            provide();
    }

    void editorChar(IBase* event) {
        int c = static_cast<int>(asMsgEvent(event)->getWParam());
        // Backspace returns to no value only when the edit's text is already empty at the time it
        // is read here.
        if (c == KeyBackspace && m_innerEditWindow && m_innerEditWindow->getText().empty())
            setToDefault();
    }

    void editorKey(IBase* event) {
        if (static_cast<int>(asMsgEvent(event)->getWParam()) != KeyDelete)
            return;
        // In a combo box without a text edit, Delete always returns to no value; in a text edit,
        // only when the text is empty.
        if (m_innerCombo || (m_innerEditWindow && m_innerEditWindow->getText().empty()))
            setToDefault();
    }

    string m_suffix;
    Reference<IDeckPane> m_deck;
    bool m_page;
    Reference<IStaticBox> m_noValueBox;
    Reference<ICompactButtons> m_provideButton;
    Reference<ICompactButtons> m_defaultButton;
    // Raw interface pointers; the matching windows in m_innerEditWindow and m_innerComboWindow
    // hold the references.
    ITextEdit* m_innerEdit;
    IComboBox* m_innerCombo;
    Reference<IWindow> m_innerEditWindow;
    Reference<IWindow> m_innerComboWindow;
    Reference<EventListener> m_keyListener;
    Reference<EventListener> m_charListener;
    Reference<IView> m_inner;
    // Passed to the default convertor to show the default text; OptionalValueView passes its
    // presence pointer.
    void* m_defaultSource;
    Reference<IConvertor> m_defaultConvertor;
};

class OptionalValueView : public OptionalView {
public:
    OptionalValueView(unsigned char* presence, string const& name, IView* inner,
                      string const& suffix, IConvertor* defaultConvertor)
        : OptionalView(name, inner, suffix, presence, defaultConvertor), m_presence(presence),
          m_pageValue(1) {}

    // Publishes 1 or 0 from the page shown, not the stored byte, so listeners see an unsaved
    // switch.
    void* value() override {
        m_pageValue = page() ? 1 : 0;
        return &m_pageValue;
    }

    void* cast(unsigned int id) override {
        // The presence byte pointer itself is returned for this id.
        return id == PRESENCE_INTERFACE_ID ? m_presence : OptionalView::cast(id);
    }

protected:
    // State bytes other than 1 (a default, or a byte the device should not
    // send) count as no value of the object's own.
    bool hasValue() override { return *m_presence == 1; }
    // Always writes 0 or 1, so a stored 2 becomes 1 or 0 after an active save.
    void setPresence(bool present) override { *m_presence = present ? 1 : 0; }

private:
    unsigned char* m_presence;
    unsigned char m_pageValue;
};

class OptionalConvertorView : public OptionalView {
public:
    OptionalConvertorView(string const& name, void* data, IConvertor* convertor, IView* inner)
        : OptionalView(name, inner, string(), nullptr, nullptr), m_data(data),
          m_convertor(convertor) {
        // The view reloads whenever the convertor's notifier fires, if the convertor has one.
        m_notifier = convertor->getNotifier();
        if (m_notifier) {
            m_notifierListener = createMemberListener(this, &OptionalConvertorView::notified);
            m_notifier->add(m_notifierListener);
        }
    }

    ~OptionalConvertorView() override {
        if (m_notifier)
            m_notifier->remove(m_notifierListener);
    }

    // There is no separate flag: the inner view's value is published, and pageChanged clears it
    // when there is no value.
    void* value() override { return inner()->value(); }
    void* cast(unsigned int id) override {
        return id == TYPED_CHANGES_ID ? inner()->cast(id) : OptionalView::cast(id);
    }

protected:
    bool hasValue() override { return m_convertor->hasValue(m_data); }
    void setPresence(bool present) override {
        // Only absence is written here; when present, the inner view's save writes the value.
        if (!present)
            m_convertor->setNone(m_data);
    }
    void pageChanged(bool present) override {
        // Switching to no value sets the inner view's published value to none, so listeners see
        // absence. Switching to the value page with none stored writes the convertor's default
        // into the store first, so the inner reload in showPage shows that default.
        if (!present) {
            if (void* published = inner()->value())
                m_convertor->setNone(published);
        } else if (!m_convertor->hasValue(m_data)) {
            m_convertor->setDefault(m_data);
        }
    }

private:
    void notified(IBase*) {
        // A notification reloads only a field with no unsaved changes that is showing no value; an
        // open editor is never overwritten.
        if (!isChanged() && !page())
            reload();
    }

    void* m_data;
    Reference<IConvertor> m_convertor;
    Reference<Notifier> m_notifier;
    Reference<EventListener> m_notifierListener;
};

} // namespace

IView* optionalValueView(unsigned char* presence, string const& name, IView* inner,
                         string const& suffix, IConvertor* defaultConvertor) {
    return new OptionalValueView(presence, name, inner, suffix, defaultConvertor);
}

IView* optionalView(string const& name, void* data, IConvertor* convertor, IView* inner) {
    return new OptionalConvertorView(name, data, convertor, inner);
}

// textView is given this view's name and data, so the editor and the optional wrapper share one
// store.
IView* optionalTextView(string const& name, void* data, IConvertor* convertor, unsigned int width) {
    return optionalView(name, data, convertor, textView(name, data, convertor, width, 1));
}

IView* optionalAddressView(string const& name, unsigned int* data, IConvertor* convertor) {
    return optionalView(name, data, convertor, ipAddressView(name, data, convertor));
}
