// getStyleFont, apart from the Windows font code of gdi.cpp: the portable
// text columns use it too, over whatever default fonts their build has.
#include "uik/gdi.h"

IFont* getStyleFont(int style) {
    if (style == 1)
        return getDefaultBoldFont();
    if (style == 2)
        return getDefaultItalicFont();
    return getDefaultGUIFont();
}
