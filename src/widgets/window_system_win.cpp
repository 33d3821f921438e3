// The window manager's window operations over the toolkit's windows.
#include <windows.h>

#include "uik/settings_manager.h"
#include "uik/window.h"
#include "uik/window_event.h"
#include "widgets/window_manager.h"

namespace {

// Each operation forwards to the toolkit's IWindow or to the Win32 API. The window manager reaches
// real windows only through this object, so nothing here keeps state of its own.
class ToolkitWindowSystem : public IToolWindowSystem {
public:
    // The window joins the workspace before the listener is added, so the manager hears of its
    // destruction from then on.
    void attach(IWindow* workspace, IWindow* window, EventListener* destroyListener) override {
        workspace->add(window);
        window->addDestroyListener(destroyListener);
    }
    void removeDestroyListener(IWindow* window, EventListener* listener) override {
        window->removeDestroyListener(listener);
    }
    // A null event yields a null window. Any other event is read as a window event.
    IWindow* destroyedWindow(IBase* event) override {
        return event ? asWindowEvent(event)->getWindow() : nullptr;
    }
    Point computeSize(IWindow* window, int width, int height) override {
        return window->computeSize(width, height);
    }
    Rect getBounds(IWindow* window) override { return window->getBounds(); }
    Rect getRestoreBounds(IWindow* window) override { return window->getRestoreBounds(); }
    void setBounds(IWindow* window, Rect const& bounds) override {
        window->setBounds(nullptr, bounds, 0);
    }
    bool isMaximized(IWindow* window) override { return window->isMaximized(); }
    void maximize(IWindow* window, bool maximized) override { window->maximize(maximized); }
    // Updating right after making the window visible paints it before it takes the focus.
    void show(IWindow* window) override {
        window->setVisible(true);
        window->update();
        window->requestFocus();
    }
    void focus(IWindow* window) override { window->requestFocus(); }
    void destroy(IWindow* window) override { window->destroy(); }
    // A null window is ignored.
    void setVisible(IWindow* window, bool visible) override {
        if (window)
            window->setVisible(visible);
    }
    // Nothing is added while the workspace is null or not realized, since it has no handle to walk
    // yet. The result is appended to `out`, not cleared first.
    void stackingOrder(IWindow* workspace, vector<IWindow*>& out) override {
        if (!workspace || !workspace->isRealized())
            return;
        // Win32 lists children from GW_CHILD through GW_HWNDNEXT from the top of the z-order down,
        // which gives the topmost-first order the manager expects. Children that are not toolkit
        // windows get no IWindow from findWindow and are skipped.
        for (HWND child = GetWindow(workspace->getHandle(), GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (IWindow* window = IWindow::findWindow(child))
                out.push_back(window);
        }
    }
    // The system caption height; per the header, the cascade moves new windows by one caption
    // step.
    int captionHeight() override { return GetSystemMetrics(SM_CYCAPTION); }
    IPersistent* persistentOf(IWindow* window) override { return getPersistent(window); }
};

} // namespace

// Made on the first call and never deleted, so every call returns the same object.
IToolWindowSystem* getPlatformToolWindowSystem() {
    static ToolkitWindowSystem* system = new ToolkitWindowSystem;
    return system;
}
