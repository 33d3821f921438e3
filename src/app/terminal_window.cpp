// The terminal window, its producer and the provider "terminal" (see
// terminal_window.h). The protocol lives in TerminalSession; this file ties
// it to the pane, the widget, the device endpoint, the timers and the
// session's saved windows.
#include "app/terminal_window.h"

#include "app/data_event.h"
#include "app/terminal_session.h"
#include "app/terminal_target.h"
#include "app/terminal_widget.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "data/map_registry.h"
#include "data/object_map.h"
#include "gen/container_doit.h"
#include "gen/ctype.h"
#include "gen/enum_holder.h"
#include "gen/slot.h"
#include "gen/slot_ref.h"
#include "link/handler.h"
#include "uik/mdi.h"
#include "uik/provider.h"
#include "uik/settings_manager.h"
#include "uik/timer.h"
#include "data/error_text.h"
#include "widgets/window_manager.h"

#include <stdlib.h>

#include <utility>

namespace {

// Used as the provider's registration key and as the producer's type.
char const PROVIDER_NAME[] = "terminal";
// Every start request and every session command goes to this service path.
unsigned int const SERVICE_PATH[] = {TERMINAL_SERVICE_ID, PATH_END};
// The interface list, and the instance lists of the two board families.
unsigned int const INTERFACES_PATH[] = {20, 0};
unsigned int const INSTANCES_PATH[] = {109, 1, PATH_END, PATH_END};
// instanceName uses this path when boardFamily is "x86" and INSTANCES_PATH otherwise.
unsigned int const X86_INSTANCES_PATH[] = {112, 1, PATH_END, PATH_END};

// Null until setTerminalOutputHook sets it. writeToScreen calls it after each write.
TerminalOutputHook g_outputHook = nullptr;

// Connects a TerminalSession to its pane and widget. Device messages come in through
// IHandlerHooks, the address and user are saved and reopened through IPersistent, and the session
// calls back through ITerminalPort. m_self keeps the object alive until its pane is destroyed.
class TerminalWindow : public IHandlerHooks, public IPersistent, public ITerminalPort {
public:
    explicit TerminalWindow(kx::message const& params);
    ~TerminalWindow() override;

    // IHandlerHooks
    void receive(kx::message const& message) override { m_session.receive(message); }
    // All replies are ignored here. The start request's reply goes to m_replyListener instead.
    void onReply(unsigned int, kx::message const&) override {}

    // IPersistent
    void store(IMessage* record, unsigned int) override {
        // These keys are the ones restore reads back.
        record->set("addr", m_address);
        record->set("user", m_user);
    }
    void restore(IMessage* record) override;

    // ITerminalPort
    void sendCommand(unsigned int command, kx::message& message) override {
        // Commands sent before start has created the handler are dropped.
        if (m_handler)
            m_handler->command(command, SERVICE_PATH, message);
    }
    void writeToScreen(string const& bytes) override {
        m_widget->write(bytes);
        if (g_outputHook)
            g_outputHook();
    }
    void getScreenSize(unsigned int* columns, unsigned int* rows) override {
        *columns = static_cast<unsigned int>(m_widget->getColumns());
        *rows = static_cast<unsigned int>(m_widget->getRows());
    }
    unsigned int startTimer(unsigned int ms, TerminalTimer which) override {
        // Adding 1 keeps a timer value of 0 from becoming a null tag. onTimer compares tags made
        // the same way.
        return addTimer(ms, m_timerListener, timerTag(which), false);
    }
    void stopTimer(unsigned int id) override { removeTimerByID(id); }
    // Appends to the caption as it currently stands, so repeated calls add up.
    void appendToTitle(string const& text) override { setTitle(m_pane->getText() + text); }
    void closeWindow() override { m_pane->destroy(); }

    // The window is seen as its pane.
    void* cast(unsigned int id) override { return m_pane ? m_pane->cast(id) : nullptr; }

private:
    static void* timerTag(TerminalTimer which) {
        return reinterpret_cast<void*>(static_cast<size_t>(which) + 1);
    }
    void setTitle(string const& title) {
        m_pane->setText(title);
        m_pane->invalidateCaption();
    }
    void start();
    string instanceName();
    static bool findInterface(string const& name, unsigned int* link, void* context);

    void onOutput(IBase* event) { m_session.input(asDataEvent(event)->getData()); }
    void onResize(IBase*) { m_session.sizeChanged(); }
    void onTimer(IBase* event) {
        // Any tag other than the close timer's is taken as the acknowledgement timer.
        bool close = asTimerEvent(event)->getTag() == timerTag(TIMER_CLOSE);
        m_session.timerFired(close ? TIMER_CLOSE : TIMER_ACK);
    }
    void onStartReply(IBase* event);
    void onPaneDestroyed(IBase*);

    unsigned int m_kind;
    bool m_paneGone;
    string m_address;
    string m_user;
    Reference<IMDIPane> m_pane;
    Reference<TerminalWidget> m_widget;
    Reference<Handler> m_handler;
    TerminalSession m_session;
    Reference<EventListener> m_timerListener;
    Reference<EventListener> m_outputListener;
    Reference<EventListener> m_resizeListener;
    Reference<EventListener> m_replyListener;
    Reference<EventListener> m_destroyListener;
    ObjectMapRef m_interfaces;
    ASlotRef m_interfaceName;
    ASlotRef m_interfaceLink;
    Reference<IBase> m_self;
};

TerminalWindow::TerminalWindow(kx::message const& params)
    : m_kind(TERMINAL_CONSOLE), m_paneGone(false), m_session(this),
      m_interfaces(INTERFACES_PATH[0], INTERFACES_PATH[1]), m_interfaceName("Name"),
      m_interfaceLink("link") {
    // The kind, address and user come from the open parameters, and restore may replace the
    // address and user later.
    TerminalTarget target = readTerminalTarget(params);
    m_kind = target.kind;
    m_address = target.address;
    m_user = target.user;
    m_pane = createMDIPane(terminalKindTitle(m_kind, boardFamily), nullptr, 0, 0);
    // The pane's saved record reaches store and restore through this registration.
    registerPersistent(m_pane.get(), this);

    m_widget = createTerminal();
    m_outputListener = createMemberListener(this, &TerminalWindow::onOutput);
    m_resizeListener = createMemberListener(this, &TerminalWindow::onResize);
    m_timerListener = createMemberListener(this, &TerminalWindow::onTimer);
    m_replyListener = createMemberListener(this, &TerminalWindow::onStartReply);
    m_destroyListener = createMemberListener(this, &TerminalWindow::onPaneDestroyed);
    // Bytes the user types reach the session through onOutput, and grid changes through onResize.
    m_widget->setOutputListener(m_outputListener);
    m_widget->setResizeListener(m_resizeListener);
    m_pane->setCenter(m_widget);
    m_pane->addDestroyListener(m_destroyListener);

    // This reference is the one onPaneDestroyed releases.
    m_self = static_cast<IPersistent*>(this);
    // A target that does not start at once waits for restore to call start.
    if (startsAtOnce(target))
        start();
}

TerminalWindow::~TerminalWindow() {
    unregisterPersistent(m_pane.get(), this);
    // The session is told the window is gone before the handler is closed.
    m_session.windowDestroyed();
    if (m_handler)
        m_handler->close();
}

void TerminalWindow::restore(IMessage* record) {
    // A window that has already started ignores a later restore.
    if (m_handler)
        return;
    if (string const* address = record->get("addr"))
        m_address = *address;
    if (string const* user = record->get("user"))
        m_user = *user;
    start();
}

void TerminalWindow::start() {
    m_handler = createHandler(this, NO_HANDLER_ID);
    TerminalTarget target = {m_kind, m_address, m_user};
    // The console keeps its title. Other kinds get a session title, and an instance session adds
    // the instance's name from the device's list.
    if (m_kind != TERMINAL_CONSOLE)
        setTitle(terminalSessionTitle(m_pane->getText(), target,
                                      m_kind == TERMINAL_INSTANCE ? instanceName() : string()));
    // A '%' in the address is resolved through findInterface, which looks the name up in the
    // interface list.
    if (m_address.find('%') != string::npos)
        m_address = resolveTerminalScope(m_address, findInterface, this);
    LoginInfo* login = getLogin();
    kx::message request =
        m_session.startRequest(login ? login->getPassword() : string(), m_kind, m_address, m_user);
    // The reply arrives in onStartReply.
    m_handler->request(TERMINAL_CMD_START, SERVICE_PATH, request, m_replyListener, 0);
}

// The name of the instance the address text numbers, from the device's
// list of instances; empty when the list or the instance is not there.
string TerminalWindow::instanceName() {
    unsigned int const* path = boardFamily == "x86" ? X86_INSTANCES_PATH : INSTANCES_PATH;
    ObjectMap* map = getObjectMap(path);
    string name;
    if (!map ||
        !map->getText(static_cast<unsigned int>(strtoul(m_address.c_str(), nullptr, 10)), &name))
        return string();
    return name;
}

// Returns on the first object whose "Name" slot text equals name. Its "link" is read only when
// that slot holds a 4-byte value, and otherwise 0 is written.
bool TerminalWindow::findInterface(string const& name, unsigned int* link, void* context) {
    TerminalWindow* self = static_cast<TerminalWindow*>(context);
    ObjectMap* map = self->m_interfaces.getObjectMap();
    if (!map)
        return false;
    vector<unsigned int> ids;
    map->getIDs(ids);
    for (unsigned int id : ids) {
        IObject* object = map->find(id);
        if (!object || !object->getCType())
            continue;
        Slot* nameSlot = self->m_interfaceName.lookupSlot(object);
        if (!nameSlot || nameSlot->toString(CType::recordOf(object)) != name)
            continue;
        unsigned int const* value = static_cast<unsigned int const*>(
            typedFieldPtr(self->m_interfaceLink, object, mbr_type_generic(4)));
        *link = value ? *value : 0;
        return true;
    }
    return false;
}

void TerminalWindow::onStartReply(IBase* event) {
    kx::message reply = asMessageEvent(event)->getMessage();
    // A start the session accepts keeps the window.
    if (m_session.started(reply, m_kind)) {
        // Closed while the start was on its way: end the new session at once.
        if (m_paneGone)
            m_session.windowDestroyed();
        return;
    }
    // When a start fails after the pane has already gone, no error is shown.
    if (m_paneGone)
        return;
    // Destroying the pane runs onPaneDestroyed, which can drop the last reference. The hold keeps
    // this object alive until the function returns.
    Reference<IBase> hold(static_cast<IPersistent*>(this));
    showError(m_pane->getText(), reply);
    m_pane->destroy();
}

void TerminalWindow::onPaneDestroyed(IBase*) {
    m_paneGone = true;
    m_session.windowDestroyed();
    // Taken out of m_self before it goes: when it is the last reference
    // (the window manager already let go, as at the program's end) the
    // window is destroyed here, and m_self must not release it again.
    Reference<IBase> last(std::move(m_self));
}

class TerminalProducer : public IWindowProducer {
public:
    explicit TerminalProducer(kx::message const& params) : m_params(params) {}
    // The produced window is handed out as its IPersistent base, the same base m_self uses.
    IBase* produce() override { return static_cast<IPersistent*>(new TerminalWindow(m_params)); }
    IBase* produce(void*) override { return nullptr; }
    string getType() override { return string(PROVIDER_NAME); }
    // The subtype is the kind's data text. A missing kind key reads as 0.
    string getSubtype() override { return terminalKindData(m_params.getU32(termkey::KIND, 0)); }
    unsigned int getTypeId() override { return 0xFFFFFFFFu; }

private:
    kx::message m_params;
};

class TerminalProvider : public IObjectProvider {
public:
    ~TerminalProvider() override { unregisterProvider(string(PROVIDER_NAME), this); }
    // Only the kind, taken from the key text, is set. Address and user come later from the saved
    // record through restore.
    void provide(string const& key, unsigned int, IObjectConsumer* consumer) override {
        kx::message params;
        params.setU32(termkey::KIND, terminalKindFromData(key));
        Reference<IWindowProducer> producer(new TerminalProducer(params));
        consumer->consume(producer);
    }
};

IObjectProvider* g_terminalProvider = nullptr;

} // namespace

void registerTerminalProvider() {
    // A second call does nothing while the provider exists.
    if (g_terminalProvider)
        return;
    g_terminalProvider = new TerminalProvider;
    // This is the process's own reference. releaseTerminalProvider drops it, and the destructor
    // unregisters the provider.
    g_terminalProvider->addRef();
    registerProvider(string(PROVIDER_NAME), g_terminalProvider);
    setTerminalOpener(openTerminal);
}

void releaseTerminalProvider() {
    if (!g_terminalProvider)
        return;
    // The opener is cleared first, and the global is set to null before the release, so the global
    // never points at a released provider.
    setTerminalOpener(nullptr);
    IObjectProvider* provider = g_terminalProvider;
    g_terminalProvider = nullptr;
    provider->release();
}

void openTerminal(kx::message const& params) {
    Reference<IWindowProducer> producer(new TerminalProducer(params));
    // Each call makes a new producer and so a new window, even for the same parameters.
    openWindow(producer.get(), nullptr);
}

void setTerminalOutputHook(TerminalOutputHook hook) {
    g_outputHook = hook;
}
