// The drop target registered for a window: it asks the window's paste hooks
// what a drag over it would do and performs the drop, records the target
// window in the data, passes everything on to the platform's drop helper
// when there is one, and while a drag rests over the window makes the drag
// loop ask again every 100 ms, so a window that scrolls near its edges keeps
// scrolling.
#include <ole2.h>
#include <shlobj.h>

#include "uik/ole_private_win.h"

#include "base/stream.h"
#include "uik/timer.h"
#include "uik/window.h"

namespace {

unsigned int const REST_MS = 100;
unsigned int const NO_TIMER = 0xFFFFFFFFu;

class DropTarget;

class RestListener : public EventListener {
public:
    explicit RestListener(DropTarget* target) : m_target(target) {}
    void onEvent(IBase* event) override;

private:
    DropTarget* m_target;
};

class DropTarget : public ole::ComObject<IDropTarget> {
public:
    DropTarget(IBase* target, IWindow* window, IPasteHooks* hooks);
    ~DropTarget() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt,
                                   DWORD* effect) override;

    // The pointer rested: the window holding the capture (the drag loop's)
    // gets a mouse move at the last point, so the loop asks DragOver again.
    void rested();

private:
    void armTimer();
    void cancelTimer();
    Point clientPoint(POINTL const& pt);
    // The hooks' answer kept only when it is copy or move, and only when the
    // drag allows it.
    DWORD effectAt(IDataObject* data, POINTL const& pt, DWORD allowed);

    Reference<IBase> m_target;
    Reference<IWindow> m_window;
    Reference<IPasteHooks> m_hooks;
    IDropTargetHelper* m_helper;
    IDataObject* m_data;
    POINT m_last;
    unsigned int m_timer;
    Reference<EventListener> m_listener;
    DWORD m_lastEffect;
};

void RestListener::onEvent(IBase*) {
    m_target->rested();
}

DropTarget::DropTarget(IBase* target, IWindow* window, IPasteHooks* hooks)
    : ComObject(IID_IDropTarget), m_target(target), m_window(window), m_hooks(hooks),
      m_helper(nullptr), m_data(nullptr), m_timer(NO_TIMER), m_listener(new RestListener(this)),
      m_lastEffect(DROPEFFECT_NONE) {
    m_last.x = m_last.y = 0;
    m_helper = static_cast<IDropTargetHelper*>(
        createCOMObject(CLSID_DragDropHelper, IID_IDropTargetHelper));
}

DropTarget::~DropTarget() {
    cancelTimer();
    if (m_data)
        m_data->Release();
    if (m_helper)
        m_helper->Release();
}

void DropTarget::armTimer() {
    cancelTimer();
    m_timer = addTimer(REST_MS, m_listener, nullptr, false);
}

void DropTarget::cancelTimer() {
    if (m_timer != NO_TIMER)
        removeTimerByID(m_timer);
    m_timer = NO_TIMER;
}

void DropTarget::rested() {
    m_timer = NO_TIMER;
    HWND capture = GetCapture();
    if (!capture)
        return;
    POINT p = m_last;
    ScreenToClient(capture, &p);
    PostMessageA(capture, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
}

Point DropTarget::clientPoint(POINTL const& pt) {
    POINT p = {pt.x, pt.y};
    ScreenToClient(m_window->getHandle(), &p);
    return Point(p.x, p.y);
}

DWORD DropTarget::effectAt(IDataObject* data, POINTL const& pt, DWORD allowed) {
    DWORD effect = m_hooks->canPaste(m_target, data, clientPoint(pt)) & 7;
    if (effect != DROPEFFECT_COPY && effect != DROPEFFECT_MOVE)
        return DROPEFFECT_NONE;
    return (effect & allowed) ? effect : DROPEFFECT_NONE;
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD, POINTL pt, DWORD* effect) {
    if (!data || !effect)
        return E_INVALIDARG;
    armTimer();
    m_last.x = pt.x;
    m_last.y = pt.y;
    dumpFormats(data);
    data->AddRef();
    if (m_data)
        m_data->Release();
    m_data = data;
    *effect = m_lastEffect = effectAt(data, pt, *effect);
    addTarget(data, m_target);
    if (m_helper) {
        POINT p = m_last;
        m_helper->DragEnter(m_window->getHandle(), data, &p, *effect);
    }
    return S_OK;
}

HRESULT DropTarget::DragOver(DWORD, POINTL pt, DWORD* effect) {
    if (!effect)
        return E_INVALIDARG;
    armTimer();
    m_last.x = pt.x;
    m_last.y = pt.y;
    *effect = m_lastEffect = m_data ? effectAt(m_data, pt, *effect) : DROPEFFECT_NONE;
    if (m_helper) {
        POINT p = m_last;
        m_helper->DragOver(&p, *effect);
    }
    return S_OK;
}

HRESULT DropTarget::DragLeave() {
    cancelTimer();
    IDataObject* data = m_data;
    m_data = nullptr;
    if (data) {
        m_hooks->dragLeave(m_target, data);
        addTarget(data, nullptr);
        data->Release();
    }
    if (m_helper)
        m_helper->DragLeave();
    return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) {
    cancelTimer();
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
    DWORD performed = m_lastEffect;
    if (m_helper) {
        POINT p = {pt.x, pt.y};
        m_helper->Drop(data, &p, performed);
    }
    bool pasted = data && m_hooks->paste(m_target, data, clientPoint(pt));
    if (effect)
        *effect = pasted ? performed : DROPEFFECT_NONE;
    return pasted ? S_OK : E_UNEXPECTED;
}

IWindow* windowOf(IBase* object) {
    IWindow* window = object ? static_cast<IWindow*>(object->cast(IWindow::ID)) : nullptr;
    if (!window || !window->isRealized()) {
        logStream << "TARGET IS NOT A WINDOW!" << endl;
        return nullptr;
    }
    return window;
}

} // namespace

bool registerDropTarget(IBase* target, IPasteHooks* hooks) {
    IWindow* window = windowOf(target);
    if (!window || !hooks)
        return false;
    DropTarget* dropTarget = new DropTarget(target, window, hooks);
    HRESULT result = RegisterDragDrop(window->getHandle(), dropTarget);
    dropTarget->Release();
    return result == S_OK;
}

bool unregisterDropTarget(IBase* target) {
    IWindow* window = windowOf(target);
    return window && RevokeDragDrop(window->getHandle()) == S_OK;
}
