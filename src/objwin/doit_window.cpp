// The doit window's run: save with errors shown, disable the buttons, ask
// the question when there is one, then commit the record through its owner
// with a completion listener the window drops when it goes.
#include "objwin/doit_window.h"

#include "data/change_events.h"
#include "data/object.h"
#include "data/object_doit.h"
#include "values/text_convertors.h"
#include "objwin/object_pane_window.h"
#include "objwin/window_listener.h"
#include "uik/dpi.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "widgets/message_box.h"
#include "widgets/status_bar.h"

namespace {

// Toolbar button ids; onButton treats any id other than RUN_BUTTON as Cancel.
enum { RUN_BUTTON = 0, CANCEL_BUTTON = 1 };

// The MDI frame holds the pane in its centre, the toolbar on the right and an optional status bar
// at the bottom. self keeps the window alive until the frame's destroy reaches onDestroyed.
class DoitWindow : public ObjectPaneWindow {
public:
    DoitWindow(IObject* object, string const& buttonText, int paneFlags, string const& progressText,
               string const& question);

    // Doit windows show no status fields: the base's status operations
    // release the convertor and do nothing more.
    void* cast(unsigned int id) override;

private:
    void onButton(IBase* event);
    void run();
    void onAnswer(IBase* event);
    void perform();
    void onDone(IBase* event);
    void onDestroyed(IBase*);
    void enableButtons(bool enabled);

    Reference<IObject> object;
    Reference<IMDIPane> frame;
    Reference<IToolbar> toolbar;
    Reference<IStatusBar> statusBar;
    // Non-null only while a commit is pending. onDone and onDestroyed both clear it, so a
    // completion is handled once.
    Reference<EventListener> doneListener;
    string progressText;
    string question;
    Reference<MemberListener<DoitWindow>> destroyListener;
    Reference<IBase> self;
};

DoitWindow::DoitWindow(IObject* object, string const& buttonText, int paneFlags,
                       string const& progressText, string const& question)
    : ObjectPaneWindow(createObjectPane(object, paneFlags, true)), object(object),
      frame(createMDIPane(object->getName(), nullptr, emsToPixels(0.4f), 0)),
      toolbar(createToolbar(true)), progressText(progressText), question(question),
      destroyListener(createMemberListener(this, &DoitWindow::onDestroyed)),
      self(static_cast<IObjectPane*>(this)) {
    int gap = emsToPixels(0.4f);
    frame->setAutoExpand(true);
    frame->setInsets(Insets(0, 0, 0, 0));
    frame->addDestroyListener(destroyListener);
    pane->setFieldInsets(Insets(gap, gap, gap, gap));
    // The pane goes in the frame's centre and the toolbar on its right; the status bar below
    // exists only when there is a progress text.
    frame->setCenter(static_cast<IWindow*>(pane->cast(IWindow::ID)));
    toolbar->setMargins(Insets(gap, gap, gap, gap));
    frame->setRight(toolbar);
    // One listener serves both buttons; onButton tells them apart by button id.
    Reference<EventListener> buttons(createMemberListener(this, &DoitWindow::onButton));
    toolbar->addButton(RUN_BUTTON, buttonText, buttons);
    toolbar->addButton(CANCEL_BUTTON, "Cancel", buttons);
    toolbar->setDefaultButton(RUN_BUTTON);
    if (!progressText.empty()) {
        statusBar = createStatusBar();
        frame->setBottom(statusBar);
        statusBar->addField(0);
    }
}

// Pane and toolbar answer their own ids; every other id, such as IWindow, goes to the frame.
void* DoitWindow::cast(unsigned int id) {
    if (id == IObjectPane::ID)
        return pane.get();
    if (id == IToolbar::ID)
        return toolbar.get();
    return frame->cast(id);
}

void DoitWindow::enableButtons(bool enabled) {
    toolbar->setButtonEnabled(RUN_BUTTON, enabled);
    toolbar->setButtonEnabled(CANCEL_BUTTON, enabled);
}

void DoitWindow::onButton(IBase* event) {
    if (asToolbarEvent(event)->getButtonID() == RUN_BUTTON)
        run();
    else
        frame->destroy();
}

// A failed save returns before the buttons are disabled, so the user can correct the values and
// run again. The buttons are disabled before the question so the command cannot be started twice.
void DoitWindow::run() {
    if (!pane->save(true))
        return;
    enableButtons(false);
    if (question.empty()) {
        perform();
        return;
    }
    Reference<EventListener> answer(createWindowListener(this, &DoitWindow::onAnswer));
    showQuestionBox(object->getName(), question, answer);
}

void DoitWindow::onAnswer(IBase* event) {
    if (!self)
        return; // the window went while the box was open
    // 1 is the value that runs the command; any other answer closes the window.
    if (asMessageBoxEvent(event)->getValue() == 1)
        perform();
    else
        frame->destroy();
}

// A new completion listener is made for each run; onDone ignores any call once it has been
// cleared.
void DoitWindow::perform() {
    if (statusBar)
        statusBar->setFieldText(0, progressText);
    doneListener = createWindowListener(this, &DoitWindow::onDone);
    if (IObjectOwner* owner = object->getOwner())
        owner->commit(object, doneListener);
}

void DoitWindow::onDone(IBase* event) {
    // A completion that reaches a closed window (or an older run) shows nothing.
    if (!doneListener || !self)
        return;
    doneListener = nullptr;
    // A null event counts as success and closes the window. On failure the progress text is
    // cleared and the buttons are enabled again, keeping the user's values.
    if (event && asResultEvent(event)->failed()) {
        if (statusBar)
            statusBar->setFieldText(0, string());
        enableButtons(true);
        return;
    }
    frame->destroy();
}

// hold keeps the window alive to the end of this function, since self may have been its last
// reference. A pending commit is cancelled through IObjectDoit when the owner offers it; otherwise
// only the completion listener is removed.
void DoitWindow::onDestroyed(IBase*) {
    Reference<IBase> hold(self);
    self = nullptr;
    if (doneListener) {
        Reference<EventListener> done(doneListener);
        doneListener = nullptr;
        IObjectOwner* owner = object->getOwner();
        if (IObjectDoit* doit = asObjectDoit(owner))
            doit->cancel(done);
        else if (owner)
            owner->removeListener(object, done);
    }
}

} // namespace

IObjectPane* createDoitWindow(IObject* object, string const& buttonText, int paneFlags,
                              string const& progressText, string const& question) {
    return new DoitWindow(object, buttonText, paneFlags, progressText, question);
}
