// The window manager: tracks the tool windows of the workspace, remembers
// where each kind of window was last placed, cascades new windows of one
// type, raises an open window instead of making a second, and reopens the
// windows of a saved session after the next login in their old stacking
// order and places. All of its state lives in settings records, so it is
// saved with the session.
//
// The manager works on windows only through IToolWindowSystem, so its
// bookkeeping builds and is tested natively; the program's build plugs in
// the toolkit's windows (window_system_win.cpp).
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"

class IWindow;
class IMessage;
class IPersistent;

// The id every window producer answers with itself. Providers hand out
// objects of many kinds (a map's provider hands out its rows, which answer
// the object id 110), so a lookup answer is only taken as a producer when it
// answers this id.
unsigned int const WINDOW_PRODUCER_ID = 1020;

// Everything that can make a tool window on demand. produce() and
// produce(void*) return a new object whose window is found with cast(1), or
// null; the type and subtype name the window's kind; the type id is passed
// on to the provider lookup when a session reopens the window. Producers
// that override cast() pass unknown ids on to this one.
class IWindowProducer : public IBase {
public:
    void* cast(unsigned int id) override {
        return id == WINDOW_PRODUCER_ID ? this : IBase::cast(id);
    }
    virtual IBase* produce() = 0;
    virtual IBase* produce(void* argument) = 0;
    virtual string getType() = 0;
    virtual string getSubtype() = 0;
    virtual unsigned int getTypeId() = 0;
};

// What the main window offers the manager.
class IWindowHost : public virtual IBase {
public:
    // The rectangle tool windows live in (origin 0, 0).
    virtual Rect getWorkArea() = 0;
    // The parent of every tool window.
    virtual IWindow* getWorkspace() = 0;
    // Brings a tool window to the front of the workspace.
    virtual void activate(IWindow* window) = 0;
    // The wait for the session's windows is over (they are about to open, or
    // none are to be reopened).
    virtual void lookupsDone() = 0;
};

// The window operations the manager needs.
class IToolWindowSystem {
public:
    virtual ~IToolWindowSystem() {}
    // Adds the window to the workspace and the listener to its destruction.
    virtual void attach(IWindow* workspace, IWindow* window, EventListener* destroyListener) = 0;
    virtual void removeDestroyListener(IWindow* window, EventListener* listener) = 0;
    // The window a destruction event names.
    virtual IWindow* destroyedWindow(IBase* event) = 0;
    virtual Point computeSize(IWindow* window, int width, int height) = 0;
    virtual Rect getBounds(IWindow* window) = 0;
    // The normal (unmaximised) placement.
    virtual Rect getRestoreBounds(IWindow* window) = 0;
    virtual void setBounds(IWindow* window, Rect const& bounds) = 0;
    virtual bool isMaximized(IWindow* window) = 0;
    virtual void maximize(IWindow* window, bool maximized) = 0;
    // Shows, updates and focuses a newly placed window.
    virtual void show(IWindow* window) = 0;
    virtual void focus(IWindow* window) = 0;
    virtual void destroy(IWindow* window) = 0;
    virtual void setVisible(IWindow* window, bool visible) = 0;
    // The toolkit windows among the workspace's children, topmost first.
    virtual void stackingOrder(IWindow* workspace, vector<IWindow*>& out) = 0;
    virtual int captionHeight() = 0;
    // The window's persistence object, or null.
    virtual IPersistent* persistentOf(IWindow* window) = 0;
};

// The producer of a lookup answer that is no producer itself (a device
// object, whose window its own producer makes), or null. Set by the layer
// that knows such objects; without it only producers reopen windows.
typedef IWindowProducer* (*ProducerOfAnswer)(IBase* answer);
void setProducerOfAnswer(ProducerOfAnswer find);
// The answer itself when it is a producer, else the set finder's producer.
IWindowProducer* producerOfAnswer(IBase* answer);

// The platform's window system (null in the native build); tests set their
// own. The manager keeps the pointer, not the object.
IToolWindowSystem* getPlatformToolWindowSystem();
void setToolWindowSystem(IToolWindowSystem* system);

class WindowManager : public virtual IBase {
public:
    // A looked-up producer arrives for reopen position index (null: none).
    virtual void consumeObject(IBase* object, unsigned int index) = 0;
    virtual void init(IWindowHost* host, IMessage* session) = 0;
    virtual bool openWindow(IWindowProducer* producer, void* argument) = 0;
    virtual void openWindow(IBase* object, string const& type) = 0;
    virtual bool openedWindow(IWindowProducer* producer, void* argument) = 0;
    virtual void saveOpenWindows(IMessage* session) = 0;
    virtual void closeAllWindows() = 0;
    virtual void stop() = 0;
    virtual unsigned int trackedCount() = 0;
};

// Settings flag words of the manager's records.
enum {
    PlacementRecordFlags = 16384,
    ServicePlacementRecordFlags = 17408,
    OpenWindowRecordFlags = 4096,
    ReopenWaitMs = 6000,
};

// The process-wide manager, made on first use and never destroyed.
WindowManager* getWindowManager();
void initWindowManager(IWindowHost* host, IMessage* session);
// Raises the window of this producer and argument, or makes and places one.
// True when a window is open for them afterwards.
bool openWindow(IWindowProducer* producer, void* argument);
// Tracks and places a ready window (the object answers cast(1)) of a type.
void openWindow(IBase* object, string const& type);
bool openedWindow(IWindowProducer* producer, void* argument);
void saveOpenWindows(IMessage* session);
void closeAllWindows();
void stopWindowManager();

// Moves new bounds one caption step right and down while a window of the
// same type sits at their top-left corner, wrapping to the work area's left
// or top edge; corners are those of the windows of that type.
// At most maxSteps steps are taken (one per tracked window).
Rect cascadeBounds(Rect bounds, vector<Point> const& corners, Rect const& workArea, int step,
                   unsigned int maxSteps);
