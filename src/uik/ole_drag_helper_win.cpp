// The platform's drag-image helper, kept apart from the toolkit's GDI
// wrappers: the shell headers that declare it also declare an OLE IFont of
// their own.
#include <ole2.h>
#include <shlobj.h>

#include "uik/ole_drag_helper_win.h"

bool giveDragImage(DragImage const& image, IDataObject* data) {
    IDragSourceHelper* helper = static_cast<IDragSourceHelper*>(
        createCOMObject(CLSID_DragDropHelper, IID_IDragSourceHelper));
    if (!helper)
        return false;
    SHDRAGIMAGE shell;
    shell.sizeDragImage.cx = image.width;
    shell.sizeDragImage.cy = image.height;
    shell.ptOffset.x = image.offsetX;
    shell.ptOffset.y = image.offsetY;
    shell.hbmpDragImage = image.bitmap;
    shell.crColorKey = image.colorKey;
    bool given = SUCCEEDED(helper->InitializeFromBitmap(&shell, data));
    helper->Release();
    return given;
}

bool hasDragImageHelper() {
    IUnknown* helper =
        static_cast<IUnknown*>(createCOMObject(CLSID_DragDropHelper, IID_IDragSourceHelper));
    if (!helper)
        return false;
    helper->Release();
    return true;
}
