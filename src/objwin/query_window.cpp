// The query window (see query_window.h). The request's packed form decides
// whether the window has a form and buttons: a request that packs to no
// field has nothing to edit, so the query runs at once. The title and the
// default button follow the query's own run state; the result table is the
// compact read-only table pane bound to the query's result map, whose
// settings are stored with the form's.
#include "objwin/query_window.h"

#include "data/object.h"
#include "data/object_map.h"
#include "data/object_query.h"
#include "data/packer.h"
#include "data/running_event.h"
#include "values/text_convertors.h"
#include "objwin/object_pane_window.h"
#include "objwin/run_buttons.h"
#include "objwin/status_field_view.h"
#include "objwin/table_pane.h"
#include "objwin/window_listener.h"
#include "uik/dpi.h"
#include "uik/mdi.h"
#include "uik/settings_manager.h"
#include "uik/toolbar.h"
#include "widgets/status_bar.h"
#include "widgets/table.h"

namespace {

// The interface id persistentOf asks for, to get the settings object of the parameter pane and of
// the table pane.
unsigned int const PERSISTENT_ID = 108;
// Status field 0 carries the table's own status text, so fields added through addStatusField take
// keys from 1 upward (nextStatusField).
unsigned int const TABLE_STATUS_FIELD = 0;
// The table field's weight against the fields added later; an added field gets a weight only when
// its width is non-zero.
int const TABLE_STATUS_WEIGHT = 10;
// A message with at least one field flattens to three bytes or more.
unsigned int const SMALLEST_FIELD_BYTES = 3;

// Saves the request through its packer and measures the flattened message. A result shorter than
// SMALLEST_FIELD_BYTES means no field, so the window builds no form or buttons and starts the
// query itself. A request without a packer counts as having no parameters.
bool hasParameters(IObject* request) {
    IPacker* packer = request->getPacker();
    if (!packer)
        return false;
    kx::message message;
    packer->save(message, request);
    vector<unsigned char> bytes;
    message.flatten(bytes);
    return bytes.size() >= SMALLEST_FIELD_BYTES;
}

// Casts base to the settings interface under PERSISTENT_ID; the result goes to registerPersistent
// or addPersistent.
IPersistent* persistentOf(IBase* base) {
    return static_cast<IPersistent*>(base->cast(PERSISTENT_ID));
}

// Holds the parameter pane through ObjectPaneWindow and builds an MDI frame around it. The frame's
// center is a surrounded pane with the result table over a status bar; the form and the toolbar
// sit in a second surrounded pane on top. Run-state events from the query retitle the frame and
// move the default button, and the frame's destruction releases self.
class QueryWindow : public ObjectPaneWindow {
public:
    QueryWindow(IObjectQuery* query, int paneFlags, bool closeWhenDone, bool followLastRow,
                bool single);

    void addStatusField(void* field, IConvertor* convertor, bool blankIfNone, int width) override;
    void* cast(unsigned int id) override;

private:
    void buildToolbar(ISurroundedPane* top);
    void buildTable(bool followLastRow, bool withParameters);
    void onButton(IBase* event);
    void start();
    void onResolved(IBase* event);
    void stop();
    void onState(IBase* event);
    void onDestroyed(IBase*);
    // The request's name, marked by runningTitle while the query runs.
    string title(bool running) {
        string name = query->getRequest()->getName();
        return runningTitle(name, running);
    }

    Reference<IObjectQuery> query;
    Reference<IMDIPane> frame;
    Reference<ISurroundedPane> content;
    Reference<ITablePane> tablePane;
    Reference<IToolbar> toolbar;
    // Hears the query's running state (onState); set in the constructor and cleared in
    // onDestroyed.
    Reference<MemberListener<QueryWindow>> stateListener;
    // The next key addStatusField gives; it starts at 1 because key 0 is the table's field.
    unsigned int nextStatusField;
    Reference<IStatusBar> statusBar;
    bool closeWhenDone;
    // "Get" only: there is no "Stop" to make the default.
    bool single;
    Reference<MemberListener<QueryWindow>> destroyListener;
    // The window's reference to itself, taken through its pane face. It is dropped in onDestroyed,
    // after which onResolved no longer starts the query.
    Reference<IBase> self;
};

QueryWindow::QueryWindow(IObjectQuery* query, int paneFlags, bool closeWhenDone, bool followLastRow,
                         bool single)
    : ObjectPaneWindow(createObjectPane(query->getRequest(), paneFlags, false)), query(query),
      content(createSurroundedPane(0, 0)), tablePane(createTablePane(false, true)),
      stateListener(createMemberListener(this, &QueryWindow::onState)), nextStatusField(1),
      closeWhenDone(closeWhenDone), single(single),
      destroyListener(createMemberListener(this, &QueryWindow::onDestroyed)),
      self(static_cast<IObjectPane*>(this)) {
    // The frame is titled from the query's state now, and onState keeps the title in step once its
    // listener is set. The table is bound to the results and the status bar is made before a
    // parameterless query starts, so its first results and state change find them.
    IObject* request = query->getRequest();
    bool withParameters = hasParameters(request);
    frame = createMDIPane(title(query->isRunning()), request->getIcon(), emsToPixels(0.4f), 0);
    frame->setAutoExpand(true);
    frame->setInsets(Insets(0, 0, 0, 0));
    frame->addDestroyListener(destroyListener);
    // The form's settings are stored with the frame; buildTable adds the table's settings to the
    // form's, and onDestroyed unregisters them.
    registerPersistent(frame.get(), persistentOf(pane));
    ISurroundedPane* top = nullptr;
    // Only a request with parameters gets the form on top and the run buttons beside it.
    if (withParameters) {
        top = createSurroundedPane(0, 0);
        frame->setTop(top);
        top->setCenter(static_cast<IWindow*>(pane->cast(IWindow::ID)));
    }
    query->setStateListener(stateListener);
    if (withParameters)
        buildToolbar(top);
    frame->setCenter(content);
    buildTable(followLastRow, withParameters);
    // Nothing to edit, so the query starts at once; toolbar stays null here, and onState checks
    // for that.
    if (!withParameters)
        query->start(nullptr);
}

void QueryWindow::buildToolbar(ISurroundedPane* top) {
    int gap = emsToPixels(0.4f);
    toolbar = createToolbar(true);
    toolbar->setMargins(Insets(gap, gap, gap, gap));
    top->setRight(toolbar);
    Reference<EventListener> buttons(createMemberListener(this, &QueryWindow::onButton));
    // A single query labels its start "Get" and has no Stop. closeWhenDone drops Close, because
    // the window then closes itself when the query stops.
    addRunButtons(toolbar, buttons, single ? "Get" : "Start", !single, !closeWhenDone);
}

void QueryWindow::buildTable(bool followLastRow, bool withParameters) {
    // toolbar is null when the request has no parameters.
    tablePane->setToolbar(toolbar);
    Table* table = asTable(tablePane->getTable());
    table->setFollowTail(followLastRow);
    tablePane->setContainer(query->getResults());
    if (withParameters)
        tablePane->setMargins(Insets(0, emsToPixels(0.4f), 0, 0));
    content->setCenter(static_cast<IWindow*>(tablePane->cast(IWindow::ID)));
    // The table's settings join the form's, so they are saved and restored with them.
    pane->addPersistent(persistentOf(tablePane));
    statusBar = createStatusBar();
    content->setBottom(statusBar);
    // Field 0 holds the table's status text, weighted TABLE_STATUS_WEIGHT.
    statusBar->addField(TABLE_STATUS_FIELD);
    statusBar->setFieldWeight(TABLE_STATUS_FIELD, TABLE_STATUS_WEIGHT);
    Reference<IStatusText> text(createStatusText(statusBar, TABLE_STATUS_FIELD));
    table->setStatusText(text);
}

void* QueryWindow::cast(unsigned int id) {
    switch (id) {
    case IActionWindow::ID:
        // The window interface every object-pane window shares (slots cast
        // to it whatever window holds their form).
        return static_cast<ObjectPaneWindow*>(this);
    case IObjectPane::ID:
        // The inner parameter pane answers IObjectPane, not this window.
        return pane.get();
    case ITablePane::ID:
        return tablePane.get();
    case IToolbar::ID:
        return toolbar.get();
    default:
        // Every other interface is asked of the MDI frame.
        return frame->cast(id);
    }
}

void QueryWindow::addStatusField(void* field, IConvertor* convertor, bool blankIfNone, int width) {
    // Holds the convertor for the length of the call, so that one passed with no reference of its
    // own is released rather than lost if the view takes none.
    Reference<IConvertor> hold(convertor);
    // Keys go 1, 2, 3 in call order. A width of 0 leaves the bar's default weight.
    unsigned int key = nextStatusField++;
    statusBar->addField(key);
    if (width != 0)
        statusBar->setFieldWeight(key, width);
    Reference<IStatusText> text(createStatusText(statusBar, key));
    IView* view = createStatusFieldView(text, field, convertor, blankIfNone);
    // The values come from the query's status object, which takes the last
    // record of every answer: the view joins that object's group, which
    // hears its changes. Without one it stays with the request's group.
    IObject* status = query->getStatus();
    // setObject returns the object it replaces; that object is restored after registering, so
    // later views bind to the request again.
    IObject* previous = status ? pane->setObject(status) : nullptr;
    pane->registerView(nullptr, view);
    view->update();
    if (previous)
        pane->setObject(previous);
}

void QueryWindow::onButton(IBase* event) {
    // The button ids come from addRunButtons.
    switch (asToolbarEvent(event)->getButtonID()) {
    case START_BUTTON:
        start();
        break;
    case STOP_BUTTON:
        stop();
        break;
    case CLOSE_BUTTON:
        // Cancels before destroying the frame; onDestroyed cancels again as part of its own
        // teardown.
        query->cancel(nullptr);
        frame->destroy();
        break;
    }
}

void QueryWindow::start() {
    // When startWhenValid returns false, background repairs may still finish, and onResolved hears
    // when they have.
    Reference<EventListener> resolved(createWindowListener(this, &QueryWindow::onResolved));
    if (startWhenValid(pane, resolved))
        query->start(nullptr);
}

void QueryWindow::onResolved(IBase* event) {
    // Starts only if the event is non-null, the window is still open (self is set) and the form
    // now saves with its errors shown.
    if (event && self && pane->save(true))
        query->start(nullptr);
}

void QueryWindow::stop() {
    // Stops waiting for repairs and refreshes the form before cancelling the query.
    pane->cancelResolve();
    pane->update();
    query->cancel(nullptr);
}

void QueryWindow::onState(IBase* event) {
    // While the query runs, Stop becomes the default only where it exists: there is a toolbar and
    // the query is not single.
    if (asRunningEvent(event)->isRunning()) {
        if (toolbar && !single)
            toolbar->setDefaultButton(STOP_BUTTON);
        frame->setText(title(true));
        return;
    }
    frame->setText(title(false));
    // When the query stops, the title loses its mark; closeWhenDone then closes the window, and
    // otherwise Start becomes the default again.
    if (closeWhenDone)
        frame->destroy();
    else if (toolbar)
        toolbar->setDefaultButton(START_BUTTON);
}

void QueryWindow::onDestroyed(IBase*) {
    // hold keeps the window alive until this method returns, because clearing self may drop its
    // last reference.
    Reference<IBase> hold(self);
    self = nullptr;
    unregisterPersistent(frame.get(), persistentOf(pane));
    pane->cancelResolve();
    // The listener is cleared before the cancel, so any state change the cancel causes no longer
    // reaches onState.
    query->clearStateListener();
    query->cancel(nullptr);
}

} // namespace

// The window keeps itself through self until its frame is destroyed.
IObjectPane* createQueryWindow(IObjectQuery* query, int paneFlags, bool closeWhenDone,
                               bool followLastRow, bool single) {
    return new QueryWindow(query, paneFlags, closeWhenDone, followLastRow, single);
}
