// Dragging data out of a window: the drop source that decides when the drag
// ends and renders the data late, the drag context through which a window
// paints its drag image, and doDragging, which runs the platform's drag loop.
#include <ole2.h>

#include "uik/modal_loop.h"
#include "uik/ole_private_win.h"

#include "uik/ole_drag_helper_win.h"

#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/window.h"

namespace {

// Decides when the drag ends; holds a reference to the data, and m_accepted keeps the last
// feedback.
class DropSource : public ole::ComObject<IDropSource> {
public:
    DropSource(ICopyHooks* hooks, IDataObject* data)
        : ComObject(IID_IDropSource), m_hooks(hooks), m_data(data), m_accepted(false) {
        m_data->AddRef();
    }
    ~DropSource() override { m_data->Release(); }

    // Escape or the right button cancels, and a held left button continues. On release with no
    // accepting target the drop is reported without rendering; otherwise capture and cursor are
    // restored first, and the render hook's answer chooses between drop and cancel.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape || (keys & MK_RBUTTON))
            return DRAGDROP_S_CANCEL;
        if (keys & MK_LBUTTON)
            return S_OK;
        if (!m_accepted)
            return DRAGDROP_S_DROP;
        ReleaseCapture();
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return m_hooks->render(m_data) ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    }

    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
        // Any of the copy, move or link bits (1, 2, 4) counts as accepted.
        m_accepted = (effect & 7) != 0;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    Reference<ICopyHooks> m_hooks;
    IDataObject* m_data;
    bool m_accepted;
};

// Owns image.bitmap until the platform helper takes it.
class DragContext : public IDragContext {
public:
    DragContext() { ZeroMemory(&image, sizeof(image)); }
    ~DragContext() override {
        if (image.bitmap)
            DeleteObject(image.bitmap);
    }
    IDC* beginDragImage(Rect const& rect, Point const& pointerOffset,
                        Color const& colorKey) override;

    DragImage image;
};

// An empty rectangle gives null. For a rectangle at (10, 20) that is 50 by 30: the bitmap is 50 by
// 30 and the window origin is moved so the window's (10, 20) falls on the bitmap's (0, 0). Calling
// again replaces the earlier bitmap.
IDC* DragContext::beginDragImage(Rect const& rect, Point const& pointerOffset,
                                 Color const& colorKey) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return nullptr;
    Reference<IDC> screen(createScreenDC());
    if (!screen)
        return nullptr;
    IDC* memory = screen->createCompatibleDC();
    if (!memory)
        return nullptr;
    HBITMAP handle = CreateCompatibleBitmap(screen->getHandle(), rect.width(), rect.height());
    if (!handle) {
        memory->addRef();
        memory->release();
        return nullptr;
    }
    if (image.bitmap)
        DeleteObject(image.bitmap);
    image.width = rect.width();
    image.height = rect.height();
    image.offsetX = pointerOffset.x;
    image.offsetY = pointerOffset.y;
    image.bitmap = handle;
    image.colorKey = colorKey.value();
    Reference<IBitmap> bitmap(createBitmap(handle));
    memory->selectBitmap(bitmap);
    memory->offsetWindowOrg(rect.left, rect.top);
    // The bitmap wrapper is detached from the handle, which stays owned by image.
    bitmap->detach();
    return memory;
}

// Gives the platform's drag helper the window's drag image, when both exist.
void setDragImage(IBase* source, DragContext* context, IDataObject* data, Point const& p) {
    IWindow* window = source ? static_cast<IWindow*>(source->cast(IWindow::ID)) : nullptr;
    if (!window)
        return;
    IUnknown* helper = createDragImageHelper();
    if (!helper)
        return;
    // The helper owns the bitmap once it took it; otherwise the context
    // deletes it.
    if (window->createDragImage(context, p) && context->image.bitmap &&
        giveDragImage(helper, context->image, data))
        context->image.bitmap = nullptr;
    helper->Release();
}

} // namespace

// The copy hook must fill the data first; then the effect and shell-loop formats, the source
// window and the drag image are added before the loop runs.
bool doDragging(IBase* source, ICopyHooks* hooks, Point const& p) {
    if (!hooks)
        return false;
    IDataObject* data = createDataObject(hooks);
    if (!hooks->copy(source, data)) {
        data->Release();
        return false;
    }
    Reference<DragContext> context(new DragContext());
    DropSource* dropSource = new DropSource(hooks, data);
    unsigned int effect = DROPEFFECT_COPY | DROPEFFECT_MOVE, inLoop = 1;
    setData(data, preferredDropEffectFormat(), &effect, sizeof(effect));
    setData(data, inShellDragLoopFormat(), &inLoop, sizeof(inLoop));
    addSource(data, source);
    setDragImage(source, context, data, p);

    // Saved and restored around DoDragDrop, so this data counts as the running drag only while its
    // loop runs, and an outer value comes back afterwards.
    IDataObject* outer = ole::dragObject;
    ole::dragObject = data;
    DWORD performed = DROPEFFECT_NONE;
    ModalLoop modal;
    HRESULT result = DoDragDrop(data, dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &performed);
    ole::dragObject = outer;
    dropSource->Release();
    data->Release();
    // A drop the render hook refused comes back as a cancel, so the answer is false.
    return result == DRAGDROP_S_DROP && performed != DROPEFFECT_NONE;
}
