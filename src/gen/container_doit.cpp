// The doit and terminal containers (see container_doit.h).
#include "gen/container_doit.h"

#include "base/stream.h"
#include "data/object_doit.h"
#include "gen/container_item.h"
#include "gen/container_open_button.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "objwin/object_pane.h"
#include "uik/window.h"
#include "widgets/message_box.h"

#include <stdlib.h>

namespace {

// One hook for the whole process, shared by every terminal container; passing null to
// setTerminalOpener puts openTerminal back on its logging branch.
TerminalOpener terminalOpener = nullptr;

// Given to every terminal object: the opener is looked up at each run, so
// that one set after the services started is used too.
void openTerminal(kx::message const& record) {
    if (terminalOpener)
        terminalOpener(record);
    else
        logStream << "no terminal opener" << endl;
}

// The answer to a doit container's question: "Yes" runs it.
class DoitConfirmListener : public EventListener {
public:
    // Keeps a plain pointer, unlike the counted reference in ConfirmThenPerform: the container has
    // to still exist when the answer arrives.
    explicit DoitConfirmListener(CDoit* doit) : m_doit(doit) {}
    void onEvent(IBase* event) override {
        MessageBoxEvent* answer = event ? asMessageBoxEvent(event) : nullptr;
        // A null event, an event that is no message box answer, or an answer of 0 does nothing;
        // any other answer value runs the command.
        if (answer && answer->getValue() != 0)
            m_doit->perform();
    }

private:
    CDoit* m_doit;
};

class ConfirmThenPerform : public EventListener {
public:
    explicit ConfirmThenPerform(IObjectDoit* doit) : m_doit(doit) {}
    void onEvent(IBase* event) override {
        MessageBoxEvent* answer = event ? asMessageBoxEvent(event) : nullptr;
        if (answer && answer->getValue() != 0)
            m_doit->perform(nullptr);
    }

private:
    // The counted reference keeps the doit object alive for as long as the listener lives.
    Reference<IObjectDoit> m_doit;
};

// The old copy is freed before the new text is copied, so text must not point into old; a setter
// called twice keeps only the last text.
char* replaced(char* old, char const* text) {
    free(old);
    return copyText(text);
}

} // namespace

void setTerminalOpener(TerminalOpener opener) {
    terminalOpener = opener;
}

EventListener* createConfirmThenPerform(IObjectDoit* doit) {
    return new ConfirmThenPerform(doit);
}

// The command starts at 0xFFFFFFFF, the same value that readNode gives a "cmd" that is not a
// number.
CDoit::CDoit()
    : m_runtime(nullptr), m_command(0xFFFFFFFFu), m_progress(nullptr), m_confirm(nullptr),
      m_errorPrefix(nullptr), m_autoReset(false) {}

// release() nulls m_runtime after releasing it, so a released container does not release the
// runtime again here.
CDoit::~CDoit() {
    if (m_runtime)
        m_runtime->release();
    free(m_progress);
    free(m_confirm);
    free(m_errorPrefix);
}

CDoit* cdoit(char const* title) {
    CDoit* doit = new CDoit;
    doit->title(title);
    return doit;
}

CTerminal* cterminal(char const* title) {
    CTerminal* terminal = new CTerminal;
    terminal->title(title);
    return terminal;
}

CDoit& CDoit::path(unsigned int first, unsigned int second, unsigned int third) {
    setPath(containerPath(first, second, third));
    return *this;
}

// Passing PATH_END as the third word makes containerPath end the path after two words.
CDoit& CDoit::path(unsigned int first, unsigned int second) {
    return path(first, second, PATH_END);
}

CDoit& CDoit::command(unsigned int value) {
    m_command = value;
    return *this;
}

CDoit& CDoit::progress(char const* text) {
    m_progress = replaced(m_progress, text);
    return *this;
}

CDoit& CDoit::confirm(char const* text) {
    m_confirm = replaced(m_confirm, text);
    return *this;
}

CDoit& CDoit::errorPrefix(char const* text) {
    m_errorPrefix = replaced(m_errorPrefix, text);
    return *this;
}

CDoit& CDoit::autoReset(bool on) {
    m_autoReset = on;
    return *this;
}

// A second call returns the earlier outcome. The name defaults to the title before the path check,
// and a doit without a path is refused before CType::realize runs.
bool CDoit::realize() {
    if (realized())
        return !refused();
    defaultNameToTitle(*this);
    if (!requirePath(*this))
        return false;
    return CType::realize();
}

// Unlike CDoit::realize, no path is required, so a terminal without one is not refused.
bool CTerminal::realize() {
    if (realized())
        return !refused();
    keepPacker();
    defaultNameToTitle(*this);
    return CType::realize();
}

// The error prefix and the question are handed to the runtime only when set; the progress text
// never goes to the runtime, only to the window that openPane builds.
IObjectDoit* CDoit::makeRuntime() {
    IObjectDoit* doit = createObjectDoit(create(), path(), m_command);
    if (m_errorPrefix)
        doit->setErrorPrefix(string(m_errorPrefix));
    if (m_confirm)
        doit->setConfirm(string(m_confirm));
    return doit;
}

// The terminal runtime gets only the record and openTerminal; the command, path, error prefix and
// question are not passed to it.
IObjectDoit* CTerminal::makeRuntime() {
    return createObjectTerminal(create(), openTerminal);
}

// Lazy and run at most once per runtime: getObject calls it, so the runtime is made on first use.
// An unrealized or refused doit gets none; the addRef holds it until release or the destructor.
void CDoit::init() {
    if (m_runtime || !realized() || refused())
        return;
    m_runtime = makeRuntime();
    m_runtime->addRef();
}

// A later getObject calls init again, which makes a new runtime over a new record if the container
// is still realized and not refused.
void CDoit::release() {
    CType::release();
    if (m_runtime) {
        m_runtime->release();
        m_runtime = nullptr;
    }
}

// Going through getObject makes the runtime when missing; when none can be made, nothing runs.
void CDoit::perform() {
    if (getObject())
        m_runtime->perform(nullptr);
}

void CDoit::addTo(IBase* window) {
    addOpenObjectButton(window, this);
}

IObject* CDoit::getObject() {
    init();
    return m_runtime ? m_runtime->getObject() : nullptr;
}

// Chosen in order: any slots give a form; no slots and no question run the command now; otherwise
// a question box titled with the record's name runs it through DoitConfirmListener on "Yes". Only
// the form case returns a window.
IBase* CDoit::createWindow(bool) {
    IObject* record = getObject();
    if (!record)
        return nullptr;
    if (slotCount() > 0)
        return openPane(record);
    if (!m_confirm) {
        perform();
        return nullptr;
    }
    Reference<EventListener> answer(new DoitConfirmListener(this));
    fieldQuestionBox(record->getName(), string(m_confirm), answer.get());
    return nullptr;
}

// Goes through openPane, so autoreset and the views apply here too; null when there is no pane.
IWindow* CDoit::openObject(IObject* object, bool) {
    IObjectPane* pane = openPane(object);
    return pane ? static_cast<IWindow*>(pane->cast(IWindow::ID)) : nullptr;
}

// Missing title, progress and question texts reach the window as empty strings; the views are
// added before reload fills the fields.
IObjectPane* CDoit::openPane(IObject* object) {
    if (!object)
        return nullptr;
    if (m_autoReset)
        reset(object);
    IObjectPane* pane = fieldDoitWindow(
        object, string(getTitle() ? getTitle() : ""), static_cast<int>(formLayout()),
        string(m_progress ? m_progress : ""), string(m_confirm ? m_confirm : ""));
    addViews(pane, object, false);
    pane->reload();
    return pane;
}

// --- descriptor readers ---

void CDoit::readNode(JSNode* node) {
    // The list node from the common keys is held until after the loop, so the doit keys are read
    // before the slots are added.
    JSNode* list = setupFromNode(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        char const* text = child->type == JSNode::STRING ? child->value.text : nullptr;
        // leadWord picks the case from the start of the key, and within most cases keyIs then
        // checks the full key.
        switch (leadWord(key)) {
        case keyWord("cmd"):
            // A "cmd" that is not a number does not keep an earlier value; it sets the command
            // back to 0xFFFFFFFF.
            m_command = child->type == JSNode::NUMBER ? child->getU32(0) : 0xFFFFFFFFu;
            break;
        case keyWord("prog"):
            if (keyIs(key, "progress") && text)
                progress(text);
            break;
        case keyWord("conf"):
            if (keyIs(key, "confirm") && text)
                confirm(text);
            break;
        case keyWord("erro"):
            if (keyIs(key, "errorprefix") && text)
                errorPrefix(text);
            break;
        case keyWord("auto"):
            // A value read as 0 turns autoreset off; any other number turns it on.
            if (keyIs(key, "autoreset"))
                m_autoReset = child->getU32(0) != 0;
            break;
        default:
            break;
        }
    }
    addSlotsFromNode(node, list);
}

CType* doitContainerFromNode(JSNode* node) {
    CDoit* doit = new CDoit;
    doit->readNode(node);
    return doit;
}

CType* terminalContainerFromNode(JSNode* node) {
    CTerminal* terminal = new CTerminal;
    terminal->readNode(node);
    return terminal;
}
