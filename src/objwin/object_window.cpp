// The object window (see object_window.h): the frame, the button column and
// the status bar around an object pane; what the buttons do lives in
// ObjectCommands, to which this window lends the frame operations. The
// window holds itself until its frame is destroyed; the commands then stop
// following the object, and late replies find a window that shows nothing.
#include "objwin/object_window.h"

#include "base/vector.h"
#include "data/object.h"
#include "values/text_convertors.h"
#include "objwin/comment_manager.h"
#include "objwin/object_commands.h"
#include "objwin/object_producer.h"
#include "objwin/unanswered_commits.h"
#include "objwin/status_field_view.h"
#include "uik/dpi.h"
#include "uik/flag.h"
#include "uik/mdi.h"
#include "uik/panes.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "widgets/message_box.h"
#include "widgets/status_bar.h"

namespace {

// Builds an object window: a frame (an MDI child, or a plain surrounded pane when embedded) with
// the pane in its center, a button column on the right, and a status bar in a bottom grid.
// ObjectCommands decides what each button does and calls back through the IObjectWindowFrame
// methods. The first status fields show the object's flags, and later status fields follow them.
// The window holds itself through m_self until the frame is destroyed; onDestroyed then detaches
// the commands and lets it go.
unsigned int const PERSISTENT_ID = 108;
unsigned int const TABS_ID = 11;
unsigned int const TOOLBAR_ID = 3;

class ObjectWindowImpl : public ObjectWindow, public IObjectWindowFrame {
public:
    ObjectWindowImpl(IObject* object, int layout, bool readOnly, bool embedded)
        : ObjectWindow(createObjectPane(object, layout, true)), m_object(object) {
        // This self-reference keeps the window alive while its frame exists, even after the
        // creator drops it.
        m_self = this;
        int margin = emsToPixels(0.4f);
        // An embedded window has no MDI pane, so m_mdi stays null and setTitleView places no
        // caption widget.
        if (embedded) {
            m_frame = createSurroundedPane(0, 0);
        } else {
            m_mdi = createMDIPane(object->getName(), object->getIcon(), margin, 2);
            m_frame = m_mdi.get();
            m_frame->setAutoExpand(true);
        }
        m_frame->setInsets(Insets(0, 0, 0, 1));
        m_destroyListener = createMemberListener(this, &ObjectWindowImpl::onDestroyed);
        m_frame->addDestroyListener(m_destroyListener);
        // The commands must exist before buildButtons, which asks them for the button list and
        // whether row commands are offered.
        m_commands = createObjectCommands(pane, object, readOnly, this);
        m_commands->attach();
        m_frame->setCenter(static_cast<IWindow*>(pane->cast(IWindow::ID)));
        m_persistent = static_cast<IPersistent*>(pane->cast(PERSISTENT_ID));
        // onDestroyed unregisters this same pointer.
        registerPersistent(m_frame.get(), m_persistent);
        buildButtons(margin);
        m_statusBar = createStatusBar();
        m_bottom = createGridPane(0, 0, false);
        m_bottom->add(m_statusBar);
        m_frame->setBottom(m_bottom);
        // The status fields made here for the flags take keys 0 to m_flagCount-1. With 2 flags
        // they are keys 0 and 1, and the first addStatusField then takes key 2.
        vector<IFlag*> flags;
        object->getFlags(flags);
        m_flagCount = flags.size();
        for (unsigned int i = 0; i < m_flagCount; ++i)
            m_statusBar->addField(m_statusCount++);
        showFlags();
    }

    void* cast(unsigned int id) override {
        // The window answers for the pane's interface itself, so pane operations asked of it run
        // through ObjectWindow's forwarding and the overrides here.
        if (id == ObjectWindow::ID || id == IObjectPane::ID)
            return static_cast<ObjectWindow*>(this);
        if (id == TABS_ID)
            return pane->cast(id);
        if (id == TOOLBAR_ID)
            return m_toolbar.get();
        return m_frame->cast(id);
    }

    bool isChanged() override { return m_commands->isChanged(); }

    FormInFlight inFlight() override { return m_commands->inFlight(); }
    // An embedded form has no caption of its own: its object names it.
    string title() override {
        string caption = m_frame->getText();
        // This path is taken when the frame has no text, as in an embedded frame before
        // setTitleView.
        return caption.empty() ? describeCommit(m_object->getName(), vector<string>()) : caption;
    }

    void setTitleView(char const* name, IView* view, string const& title) override {
        Reference<IView> hold(view);
        m_commands->fixTitle();
        registerView(name, view);
        if (IWindow* widget = view ? view->createWidget(nullptr) : nullptr) {
            if (m_mdi)
                m_mdi->setCaptionWindow(widget);
        }
        m_frame->setText(title);
    }

    void addStatusField(void* field, IConvertor* convertor, bool blankIfNone, int width) override {
        Reference<IConvertor> hold(convertor);
        // The key continues from m_statusCount, after the flag fields; width 0 leaves the bar's
        // default weight.
        unsigned int key = m_statusCount++;
        m_statusBar->addField(key);
        if (width != 0)
            m_statusBar->setFieldWeight(key, width);
        Reference<IStatusText> text(createStatusText(m_statusBar, key));
        // The view is added with no name, so it cannot be found by name but joins the current
        // group.
        addView(nullptr, createStatusFieldView(text, field, convertor, blankIfNone), string());
    }

    void addBottom(IWindow* window) override {
        if (window)
            m_bottom->add(window);
    }

    void press(unsigned int buttonId) override { m_commands->press(buttonId); }

    // --- what the commands ask of the frame ---

    void closeWindow() override {
        // Destroying the frame runs onDestroyed, which clears m_self; keep holds the window until
        // this method returns.
        Reference<ObjectWindowImpl> keep(this);
        // For an MDI child the top parent is destroyed, taking the whole window; a frame with no
        // parent destroys itself.
        IWindow* top = m_frame->getTopParent();
        (top ? top : m_frame.get())->destroy();
    }

    void ask(string const& title, string const& text, EventListener* answer) override {
        showQuestionBox(title, text, answer);
    }

    void tell(string const& title, string const& text) override {
        showMessageBox(title, text, nullptr);
    }

    void showName(string const& name) override {
        if (m_frame->getText() != name)
            m_frame->setText(name);
    }

    void showEnabled(bool enabled) override {
        // While row commands are shown, exactly one of Disable and Enable is visible, chosen by
        // the enabled state; otherwise both are hidden.
        m_toolbar->setButtonVisible(BUTTON_DISABLE, m_rowCommands && enabled);
        m_toolbar->setButtonVisible(BUTTON_ENABLE, m_rowCommands && !enabled);
    }

    void showRowCommands(bool shown) override {
        m_rowCommands = shown;
        for (int id : {BUTTON_COMMENT, BUTTON_COPY, BUTTON_REMOVE})
            m_toolbar->setButtonVisible(id, shown);
        // This runs after m_rowCommands changes, because showEnabled reads it.
        showEnabled(m_commands->isEnabled());
    }

    void showFlags() override {
        vector<IFlag*> flags;
        m_object->getFlags(flags);
        // The loop is bounded by m_flagCount, since status fields exist only for the flags counted
        // at construction. Any extra flags stay unshown, and with fewer flags the remaining fields
        // keep their old text.
        for (unsigned int i = 0; i < flags.size() && i < m_flagCount; ++i) {
            m_statusBar->setFieldText(i, flags[i]->getText());
            m_statusBar->setFieldColor(i, flags[i]->getColor());
        }
    }

    void openCopy(IObject* copy) override { openObjectWindow(copy); }

    void openComment(IObject* object) override { openCommentFor(object); }

private:
    void buildButtons(int margin) {
        m_toolbar = createToolbar(true);
        m_toolbar->setMargins(Insets(margin, margin, margin, margin - 1));
        m_buttonListener = createMemberListener(this, &ObjectWindowImpl::onButton);
        vector<ButtonSpec> buttons;
        m_commands->buttons(buttons);
        for (ButtonSpec const& button : buttons) {
            m_toolbar->addButton(button.id, button.text, m_buttonListener);
            // The End button is added but starts hidden.
            if (button.id == BUTTON_END)
                m_toolbar->setButtonVisible(BUTTON_END, false);
        }
        m_toolbar->setDefaultButton(BUTTON_OK);
        m_frame->setRight(m_toolbar);
        showRowCommands(m_commands->offersRowCommands());
    }

    void onButton(IBase* event) {
        // Pressing a button may close the window and drop its last reference, so keep holds it
        // until press returns.
        Reference<ObjectWindowImpl> keep(this);
        m_commands->press(static_cast<ToolbarEvent*>(event)->getButtonID());
    }

    void onDestroyed(IBase*) {
        // The commands are detached and the persistent unregistered before m_self is released;
        // keep holds the window until these steps end.
        Reference<ObjectWindowImpl> keep(this);
        forgetObjectWindow(this);
        m_commands->detach();
        unregisterPersistent(m_frame.get(), m_persistent);
        m_self = nullptr;
    }

    Reference<ISurroundedPane> m_frame;
    Reference<IMDIPane> m_mdi;
    Reference<IStatusBar> m_statusBar;
    Reference<IWindow> m_bottom;
    Reference<IToolbar> m_toolbar;
    Reference<IObject> m_object;
    Reference<ObjectCommands> m_commands;
    IPersistent* m_persistent = nullptr;
    Reference<EventListener> m_destroyListener;
    Reference<EventListener> m_buttonListener;
    Reference<ObjectWindowImpl> m_self;
    unsigned int m_statusCount = 0;
    unsigned int m_flagCount = 0;
    bool m_rowCommands = true;
};

} // namespace

// The answer is the window itself; it stays alive through its self-reference until its frame is
// destroyed.
ObjectWindow* createObjectWindow(IObject* object, int layout, bool readOnly, bool embedded) {
    return new ObjectWindowImpl(object, layout, readOnly, embedded);
}
