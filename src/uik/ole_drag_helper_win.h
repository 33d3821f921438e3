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

bool hasDragImageHelper();
// Hands the bitmap to the helper; false (the bitmap still the caller's) when
// there is no helper or it refuses.
bool giveDragImage(DragImage const& image, IDataObject* data);
