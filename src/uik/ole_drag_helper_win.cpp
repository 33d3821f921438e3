// The platform's drag-image helper, kept apart from the toolkit's GDI
// wrappers: the shell headers that declare it also declare an OLE IFont of
// their own.
#include <ole2.h>
#include <shlobj.h>

#include "uik/ole_drag_helper_win.h"

IUnknown* createDragImageHelper() {
    return static_cast<IUnknown*>(createCOMObject(CLSID_DragDropHelper, IID_IDragSourceHelper));
}

bool giveDragImage(IUnknown* helper, DragImage const& image, IDataObject* data) {
    SHDRAGIMAGE shell;
    shell.sizeDragImage.cx = image.width;
    shell.sizeDragImage.cy = image.height;
    shell.ptOffset.x = image.offsetX;
    shell.ptOffset.y = image.offsetY;
    shell.hbmpDragImage = image.bitmap;
    shell.crColorKey = image.colorKey;
    return SUCCEEDED(static_cast<IDragSourceHelper*>(helper)->InitializeFromBitmap(&shell, data));
}
