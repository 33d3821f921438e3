// The action window's buttons follow the action's own run state: the title
// and the default button change when the action tells it started or ended;
// the window keeps no running flag of its own.
#include "objwin/action_window.h"

#include "data/object_action.h"
#include "data/running_event.h"
#include "values/text_convertors.h"
#include "objwin/object_pane_window.h"
#include "objwin/run_buttons.h"
#include "objwin/status_field_view.h"
#include "objwin/window_listener.h"
#include "uik/dpi.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "widgets/status_bar.h"

namespace {

// Id 1006 names the window interface of every window built on an object pane
// (ObjectPaneWindow): slots cast to it whatever window holds their form.
class ActionWindow : public ObjectPaneWindow {
public:
    ActionWindow(IObjectAction* action, int paneFlags, bool workspace, EventListener* startListener,
                 EventListener* beforeStartListener, bool closeWhenDone);

    void addStatusField(void* field, IConvertor* convertor, bool blankIfNone, int width) override;
    void* cast(unsigned int id) override;

private:
    void onButton(IBase* event);
    void start();
    void onResolved(IBase*);
    void run();
    void stop();
    void onStopped(IBase*);
    void onState(IBase* event);
    void onDestroyed(IBase*);
    void setDefault(int id) { toolbar->setDefaultButton(id); }

    Reference<IObjectAction> action;
    Reference<ISurroundedPane> frame;
    Reference<IToolbar> toolbar;
    Reference<MemberListener<ActionWindow>> stateListener;
    // Key of the next status field: keys run 0, 1, 2 in the order addStatusField is called, so key
    // 0 is the first field added.
    unsigned int nextStatusField;
    Reference<IStatusBar> statusBar;
    Reference<EventListener> startListener;
    Reference<EventListener> beforeStartListener;
    bool closeWhenDone;
    Reference<MemberListener<ActionWindow>> destroyListener;
    // The window's reference to itself, set at construction and dropped in onDestroyed, keeps the
    // window alive as long as its frame exists.
    Reference<IBase> self;
};

// Outside a workspace the frame is a plain surrounded pane; in a workspace it is an MDI pane
// titled with the object's name and set to auto-expand, both with a gap of 0.4 em.
ISurroundedPane* makeFrame(IObject* object, bool workspace) {
    int gap = emsToPixels(0.4f);
    if (!workspace)
        return createSurroundedPane(gap, 0);
    IMDIPane* mdi = createMDIPane(object->getName(), nullptr, gap, 0);
    mdi->setAutoExpand(true);
    return mdi;
}

ActionWindow::ActionWindow(IObjectAction* action, int paneFlags, bool workspace,
                           EventListener* startListener, EventListener* beforeStartListener,
                           bool closeWhenDone)
    : ObjectPaneWindow(createObjectPane(action->getRequest(), paneFlags, true)), action(action),
      frame(makeFrame(action->getRequest(), workspace)), toolbar(createToolbar(true)),
      stateListener(createMemberListener(this, &ActionWindow::onState)), nextStatusField(0),
      startListener(startListener), beforeStartListener(beforeStartListener),
      closeWhenDone(closeWhenDone),
      destroyListener(createMemberListener(this, &ActionWindow::onDestroyed)),
      self(static_cast<IObjectPane*>(this)) {
    int gap = emsToPixels(0.4f);
    frame->setInsets(Insets(0, 0, 0, 0));
    frame->addDestroyListener(destroyListener);
    pane->setFieldInsets(Insets(gap, gap, gap, gap));
    frame->setCenter(static_cast<IWindow*>(pane->cast(IWindow::ID)));
    // From here on, the action's run-state changes reach onState; onDestroyed clears this listener
    // again.
    action->setStateListener(stateListener);
    toolbar->setMargins(Insets(gap, gap, gap, gap));
    frame->setRight(toolbar);
    Reference<EventListener> buttons(createMemberListener(this, &ActionWindow::onButton));
    addRunButtons(toolbar, buttons, "Start", true, workspace && !closeWhenDone);
}

// IActionWindow gives the window itself, IObjectPane the pane, IToolbar the toolbar; every other
// id goes to the frame.
void* ActionWindow::cast(unsigned int id) {
    if (id == IActionWindow::ID)
        return static_cast<ObjectPaneWindow*>(this);
    if (id == IObjectPane::ID)
        return pane.get();
    if (id == IToolbar::ID)
        return toolbar.get();
    return frame->cast(id);
}

void ActionWindow::addStatusField(void* field, IConvertor* convertor, bool blankIfNone, int width) {
    Reference<IConvertor> hold(convertor);
    // The status bar is created and placed at the frame's bottom only when the first field is
    // added.
    if (!statusBar) {
        statusBar = createStatusBar();
        frame->setBottom(statusBar);
    }
    unsigned int key = nextStatusField++;
    statusBar->addField(key);
    // A width of 0 leaves the field at the bar's default weight.
    if (width != 0)
        statusBar->setFieldWeight(key, width);
    Reference<IStatusText> text(createStatusText(statusBar, key));
    IView* view = createStatusFieldView(text, field, convertor, blankIfNone);
    // The values come from the reply, which the action refreshes on each
    // poll: the view joins the reply's group, which hears those changes.
    IObject* previous = pane->setObject(action->getReply());
    pane->registerView(nullptr, view);
    view->update();
    // The object the pane had before is put back, so only this view is bound to the reply.
    pane->setObject(previous);
}

void ActionWindow::onButton(IBase* event) {
    switch (asToolbarEvent(event)->getButtonID()) {
    case START_BUTTON:
        start();
        break;
    case STOP_BUTTON:
        stop();
        break;
    // Close cancels without a listener, so no stopped report follows, then destroys the frame,
    // which runs onDestroyed.
    case CLOSE_BUTTON:
        action->cancel(nullptr);
        frame->destroy();
        break;
    }
}

void ActionWindow::start() {
    Reference<EventListener> resolved(createWindowListener(this, &ActionWindow::onResolved));
    // A true result runs at once; otherwise the run waits for the listener to call onResolved.
    if (startWhenValid(pane, resolved))
        run();
}

void ActionWindow::onResolved(IBase* event) {
    // A null event means no resolved result came; the run also needs the pane's values to be
    // saved.
    if (event && pane->save(true))
        run();
}

void ActionWindow::run() {
    // The hold keeps the window alive while the listeners run and the action starts, since a state
    // change may destroy the frame and drop self.
    Reference<IBase> hold(self);
    if (beforeStartListener) {
        // The before-start listener gets a bare event carrying nothing; the start listener is
        // passed on for the action to call.
        Reference<IBase> bare(createEvent());
        beforeStartListener->onEvent(bare);
    }
    action->start(startListener);
}

void ActionWindow::stop() {
    // Any pending resolve is abandoned and the pane refreshed before the cancel; onStopped runs
    // once the action has stopped.
    pane->cancelResolve();
    pane->update();
    Reference<EventListener> stopped(createWindowListener(this, &ActionWindow::onStopped));
    action->cancel(stopped);
}

void ActionWindow::onStopped(IBase*) {
    // Field 0 is the first status field added; with no status bar nothing is shown.
    if (statusBar)
        statusBar->setFieldText(0, "stopped");
}

void ActionWindow::onState(IBase* event) {
    string name = action->getRequest()->getName();
    // While running, Stop is the default button; once stopped, the frame closes when closeWhenDone
    // is set, else Start becomes the default again.
    if (asRunningEvent(event)->isRunning()) {
        setDefault(STOP_BUTTON);
        frame->setText(runningTitle(name, true));
        return;
    }
    frame->setText(runningTitle(name, false));
    if (closeWhenDone)
        frame->destroy();
    else
        setDefault(START_BUTTON);
}

void ActionWindow::onDestroyed(IBase*) {
    // The hold keeps the window alive through the remaining steps although self is dropped here;
    // with the state listener cleared, the cancel no longer reaches onState.
    Reference<IBase> hold(self);
    self = nullptr;
    pane->cancelResolve();
    action->clearStateListener();
    action->cancel(nullptr);
}

} // namespace

// The new window lives on through its self reference until its frame is destroyed.
IObjectPane* createActionWindow(IObjectAction* action, int paneFlags, bool workspace,
                                EventListener* startListener, EventListener* beforeStartListener,
                                bool closeWhenDone) {
    return new ActionWindow(action, paneFlags, workspace, startListener, beforeStartListener,
                            closeWhenDone);
}
