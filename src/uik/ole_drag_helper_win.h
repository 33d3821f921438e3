// The drag image as the platform's drag-source helper takes it, and the calls
// to that helper (see ole_drag_helper_win.cpp for why they live apart).
#pragma once

#include <ole2.h>

#include "uik/ole.h"

struct DragImage {
    int width;
    int height;
    int offsetX;
    int offsetY;
    HBITMAP bitmap;
    COLORREF colorKey;
};

// The platform's drag-source helper, or null where there is none; the caller
// releases it.
IUnknown* createDragImageHelper();
// Hands the bitmap to a helper from createDragImageHelper; false (the bitmap
// still the caller's) when it refuses.
bool giveDragImage(IUnknown* helper, DragImage const& image, IDataObject* data);
