// The doit container: a one-shot device command with a form of parameters
// (its slots) and a button that sends it once (reboot, reset, run a
// script). Without parameters it runs at once, after an optional question.
// The terminal container is a doit whose runtime object opens a terminal
// window instead of sending a command; the opener is a hook that the
// program's terminal sets.
#pragma once

#include "gen/ctype.h"
#include "uik/event.h"

namespace kx {
class message;
}
class IObjectDoit;
class IObjectPane;
struct JSNode;

class CDoit : public CType {
public:
    CDoit();
    ~CDoit() override;

    using CType::path;
    CDoit& path(unsigned int first, unsigned int second, unsigned int third);
    CDoit& path(unsigned int first, unsigned int second);
    CDoit& command(unsigned int value);
    CDoit& progress(char const* text);
    CDoit& confirm(char const* text);
    CDoit& errorPrefix(char const* text);
    CDoit& autoReset(bool on);

    // Runs the command once with the record's values.
    void perform();

    bool realize() override;
    void init() override;
    void release() override;
    void addTo(IBase* window) override;
    // A form when there are parameters; else runs now, or after "Yes" to
    // the question; null then.
    IBase* createWindow(bool embedded) override;
    // Makes the runtime object when missing; its record.
    using CType::getObject;
    IObject* getObject() override;
    IWindow* openObject(IObject* object, bool embedded) override;

    // The doit window over the record through its pane face.
    IObjectPane* openPane(IObject* object);
    IObjectDoit* runtime() const { return m_runtime; }
    char const* getConfirm() const { return m_confirm; }

    // The doit keys after the common ones, then "c" and "alias".
    void readNode(JSNode* node);

protected:
    // Makes the runtime object over a new record.
    virtual IObjectDoit* makeRuntime();
    unsigned int getCommand() const { return m_command; }
    char const* getErrorPrefix() const { return m_errorPrefix; }

    IObjectDoit* m_runtime;

private:
    unsigned int m_command;
    char* m_progress;
    char* m_confirm;
    char* m_errorPrefix;
    bool m_autoReset;
};

class CTerminal : public CDoit {
public:
    // The packer is made before the slots realize: their keys are
    // registered even without a path.
    bool realize() override;

protected:
    IObjectDoit* makeRuntime() override;
};

// A new doit or terminal container with the title.
CDoit* cdoit(char const* title);
CTerminal* cterminal(char const* title);
// The containers of "doit" and "termopen" nodes; never null.
CType* doitContainerFromNode(JSNode* node);
CType* terminalContainerFromNode(JSNode* node);

// What opens a terminal window for a terminal record's values. Until the
// program's terminal sets it, a terminal container logs that it has none.
typedef void (*TerminalOpener)(kx::message const& record);
void setTerminalOpener(TerminalOpener opener);

// A listener that, when the user agreed (a message box answer other than
// 0), runs the doit object with no listener; it holds the object.
EventListener* createConfirmThenPerform(IObjectDoit* doit);
