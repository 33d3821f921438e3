// IWindow: the base of every visible thing of the system, and of the hidden
// windows that receive socket notices and timers. One class covers native
// windows (an HWND of their own, whose procedure is IWindow::windowProc),
// lightweight windows (which borrow the HWND of their nearest native
// ancestor, are painted by its paint pass and get input by hit testing and
// the focus pointer) and alien windows (an HWND made elsewhere, adopted
// without taking over its procedure).
//
// The header names the platform's handle types only by their tags, so code
// that merely holds windows stays portable; the implementation is
// Windows-only.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"
#include "uik/params.h"

struct HWND__;
struct HICON__;
struct HBRUSH__;
struct HINSTANCE__;
struct tagMSG;
struct tagNMHDR;

class IDC;
class IIcon;
class IWindow;

#if defined(_WIN32) && !defined(_WIN64)
#define UIK_CALLBACK __attribute__((stdcall))
#else
#define UIK_CALLBACK
#endif

typedef LParam(UIK_CALLBACK* WindowProcedure)(HWND__*, unsigned int, WParam, LParam);
typedef HICON__* CursorHandle;

// Given by a window when a drag starts; the clipboard code defines it.
class IDragContext;

// A batch of native window moves, performed when the last reference goes.
class IBoundsContext : public virtual IBase {
public:
    virtual void* getDeferHandle() = 0;
    virtual void setDeferHandle(void* deferHandle) = 0;
    // Performs the moves collected so far and starts a new batch.
    virtual void flush() = 0;
};

IBoundsContext* createBoundsContext();

// One window's record.
struct WindowData {
    unsigned short flags;
    // Auto-expansion acts only while this is 0 or more.
    short autoExpandBlock;
    // Own HWND (native, alien), the borrowed one (lightweight), or null.
    HWND__* handle;
    // Where unhandled messages go: the default procedure, or a subclassed
    // control's own procedure.
    WindowProcedure prevProc;
    // The text while no native window holds it.
    string text;
    // Slot number in the parent's child array.
    unsigned int zIndex;
    IWindow* parent;
    // One reference per child; removed children leave null slots.
    vector<IWindow*>* children;
    // For a lightweight window: in the client coordinates of the borrowed HWND.
    Rect bounds;
};

class IWindow : public virtual IBase {
public:
    enum { ID = 1 };
    enum Flag {
        FlagDestroying = 0x01,
        FlagVisible = 0x02,
        FlagShown = 0x04,
        FlagEnabled = 0x08,
        FlagLightweight = 0x10,
        FlagHasLightweightChildren = 0x20,
        FlagPaintsItself = 0x40,
        FlagTabStop = 0x80,
        FlagAutoExpand = 0x100,
    };

    IWindow();

    // --- virtual operations ---
    // Creates the native, lightweight or alien window (or nothing).
    virtual void realize(IWindow* parent);
    // Called once during destruction, after the children are gone.
    virtual void destroyed();
    virtual void sysColorsChanged();
    virtual void showingWindow(bool shown);
    virtual void paint(IDC* dc);
    virtual bool onLButtonDown(int keys, Point const& pt);
    virtual bool onLButtonUp(int keys, Point const& pt);
    virtual bool onLButtonDblClick(int keys, Point const& pt);
    virtual bool onRButtonDown(int keys, Point const& pt);
    virtual bool onRButtonUp(int keys, Point const& pt);
    virtual bool onMouseMove(int keys, Point const& pt);
    virtual bool onMouseWheel(int keys, Point const& pt, int delta);
    virtual CursorHandle getCursor(Point const& pt);
    virtual void activate();
    virtual void onFocus();
    virtual void onFocusLost();
    virtual void onChildFocus(IWindow* child);
    virtual bool onKeyDown(int key, int lParam);
    virtual bool onKeyUp(int key, int lParam);
    virtual bool onChar(char c, int lParam);
    ~IWindow() override;
    virtual void doRelayout();
    void* cast(unsigned int id) override;
    // The first look at every message: true (with the result set) takes it.
    virtual bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result);
    virtual void addBefore(IWindow* child, IWindow* before);
    virtual void add(IWindow* child);
    virtual void remove(IWindow* child);
    virtual bool isTopWindow();
    virtual IWindow* getTooltipWindow(Point const& pt);
    virtual bool createDragImage(IDragContext* context, Point const& pt);
    // Lays the children out inside the current bounds.
    virtual void layout();
    // (0, 0) minimum, (-1, -1) preferred, (16384, 16384) maximum size; a
    // width with height -1 asks the height at that width.
    virtual Point computeSize(int width, int height);
    virtual int getBaseline(int height);
    // Where a window rebuilds its fonts and sizes for a new DPI.
    virtual void dpiChanged();
    virtual void doDpiChange();
    virtual void setEnabled(bool enabled);
    virtual bool setBounds(IBoundsContext* context, Rect const& r, int flags);
    virtual bool isMaximized();
    virtual void maximize(bool maximized);
    virtual Rect getRestoreBounds();
    virtual string getText();
    virtual void setText(string const& text);
    virtual Color getBackground();
    virtual Color getForeground();
    virtual void setBackground(Color const& color);
    virtual void setForeground(Color const& color);
    virtual unsigned int getDialogCode(tagMSG* msg);

    // --- creation and realisation ---
    void create(IWindow* parent);
    bool createWindow(IWindow* parent, string const& className, unsigned int style,
                      unsigned int exStyle, void* param);
    bool createCanvas(IWindow* parent, int style, int exStyle, bool doubleClicks, void* param);
    bool createLightCanvas(IWindow* parent, int style, int exStyle);
    bool createPane(IWindow* parent);
    bool createLightweight(IWindow* parent);
    bool createAlienWindow(IWindow* parent, HWND__* hwnd);

    // --- attachment and lookup ---
    void attachTo(HWND__* hwnd, bool setProperty);
    void detach();
    static IWindow* findWindow(HWND__* hwnd);
    static IWindow* getFocusWindow();
    static IWindow* getCaptureWindow();
    HWND__* getHandle();
    bool isRealized() const { return m_data->handle != nullptr; }
    bool isLightweight() const { return (m_data->flags & FlagLightweight) != 0; }
    long getLong(int index);
    void setLong(int index, unsigned int value);
    int getStyle();
    void setStyle(int style);
    int getExStyle();
    string getClass();
    LParam sendMessage(unsigned int msg, WParam wParam, LParam lParam);
    bool postMessage(unsigned int msg, WParam wParam, LParam lParam);
    string getTrimmedText();

    // --- destruction ---
    void destroy();
    void destroyChildren();
    void addDestroyListener(EventListener* listener);
    void removeDestroyListener(EventListener* listener);

    // --- window procedure ---
    static LParam UIK_CALLBACK windowProc(HWND__* hwnd, unsigned int msg, WParam wParam,
                                          LParam lParam);
    bool processDefaultMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result);

    // --- tree ---
    IWindow* getChild(IWindow* after);
    IWindow* getLastChild();
    unsigned int getChildrenCount();
    void getVisibleChildren(vector<IWindow*>& out);
    unsigned int getZOrder() const { return m_data->zIndex; }
    bool setZOrder(unsigned int z);
    void compactChildren();
    IWindow* getParent() const { return m_data->parent; }
    IWindow* getTopParent();
    void activateTopParent();

    // --- layout, bounds and visibility ---
    void relayout();
    void setAutoExpand(bool autoExpand);
    void blockAutoExpand(bool block);
    Rect getBounds();
    Rect getClientAreaBounds();
    Point clientAreaToFrame(Point const& size);
    Point frameToClientArea(Point const& size);
    Point toScreen(Point const& pt);
    Point fromScreen(Point const& pt);
    bool getWindowPlacement(void* placement);
    bool setWindowPlacement(void* placement);
    bool setVisible(bool visible);
    bool isVisible() const { return (m_data->flags & FlagVisible) != 0; }
    bool isShown() const { return (m_data->flags & FlagShown) != 0; }
    bool isEnabled() const { return (m_data->flags & FlagEnabled) != 0; }
    void parentVisibilityChanged(bool parentShown);

    // --- painting ---
    void paintAll(IDC* dc);
    bool invalidate(bool erase);
    bool invalidate(Rect const& r, bool erase);
    bool update();
    bool lockUpdate();
    bool unlockUpdate();
    bool vScroll(int dy, Rect const& r, int flags);
    bool hScroll(int dx, Rect const& r, int flags);

    // --- focus ---
    bool requestFocus();
    bool hasFocus() const;
    bool isActive();
    bool hasTabStop() const { return (m_data->flags & FlagTabStop) != 0; }
    void setTabStop(bool tabStop);

    // --- mouse ---
    void updateCursor(WParam wParam, LParam lParam);
    bool processMouseMsg(int keys, Point const& pt, bool (IWindow::*handler)(int, Point const&));
    bool processMouseWheel(int keys, Point const& pt, int delta);
    bool captureCursor();
    bool releaseCursor();
    bool hasCapturedCursor();
    bool showCursor(bool show);
    IWindow* findChild(Point const& pt);
    IWindow* findMouseWindow(Point const& pt);
    static IWindow* findWindowAt(Point const& screenPt);

    WindowData* getData() const { return m_data; }

protected:
    // Message handlers of the default dispatch; each answers whether it
    // handled the message.
    bool onDestroy(WParam wParam, LParam lParam, LParam* result);
    bool onSetFocus(WParam wParam, LParam lParam, LParam* result);
    bool onKillFocus(WParam wParam, LParam lParam, LParam* result);
    bool onPaint(WParam wParam, LParam lParam, LParam* result);
    bool onSysColorChange(WParam wParam, LParam lParam, LParam* result);
    bool onGetMinMaxInfo(WParam wParam, LParam lParam, LParam* result);
    bool onWindowPosChanged(WParam wParam, LParam lParam, LParam* result);
    bool onNotify(WParam wParam, LParam lParam, LParam* result);
    bool onCommand(WParam wParam, LParam lParam, LParam* result);
    bool onCtlColor(WParam hdc, LParam control, LParam* result);
    bool onDpiChanged(WParam wParam, LParam lParam, LParam* result);

private:
    IWindow(IWindow const&) = delete;
    IWindow& operator=(IWindow const&) = delete;

    void setFlag(unsigned int flag, bool on);
    bool ownsOrBorrows(HWND__* hwnd) const { return m_data->handle == hwnd; }
    void destroyLightweight();
    void removeFromParent();

    WindowData* m_data;
};

// Registers a window class whose procedure is IWindow::windowProc.
bool createWindowClass(string const& name, unsigned int style, HBRUSH__* background, IIcon* icon,
                       int wndExtra, int clsExtra);
// The instance handle given to every window class and window; set by the
// program's entry.
void setInstanceHandle(HINSTANCE__* instance);
HINSTANCE__* getInstanceHandle();

// A hidden top-level window that hands every message with the given number
// to the listener as a message event (source: the window) and answers 0.
// Realised; returned with no reference added.
IWindow* createNullWindow(unsigned int msg, EventListener* listener);

HWND__* windowFromPoint(Point const& screenPt);
// fitWindowInTheRect with the work area of the monitor nearest to r.
void fitWindowInMonitor(Rect& r, Point const& minSize);
void centerWindow(IWindow* window, int width, int height, IWindow* reference);
