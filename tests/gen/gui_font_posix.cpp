// The one GDI answer the generator's columns need natively: the default
// interface font, which they hand out for rows they do not show. Natively
// there is no font to make; a fixed token stands for it.
#include "uik/gdi.h"

IFont* getDefaultGUIFont() {
    static char token;
    return reinterpret_cast<IFont*>(&token);
}
