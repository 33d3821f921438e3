// The terminal's clipboard (see terminal_copy_win.h).
#include <windows.h>

#include "app/terminal_copy_win.h"

#include "uik/window.h"

#include <string.h>

namespace {

// Places a copy of the bytes in a movable block under the format; the
// clipboard owns the block only once it took it.
void putBlock(UINT format, void const* bytes, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return;
    }
    memcpy(target, bytes, size);
    GlobalUnlock(block);
    if (!SetClipboardData(format, block))
        GlobalFree(block);
}

} // namespace

bool putTerminalClipboard(IWindow* owner, TerminalCopyText const& text) {
    HWND handle = owner && owner->isRealized() ? owner->getHandle() : nullptr;
    if (!OpenClipboard(handle))
        return false;
    bool emptied = EmptyClipboard() != 0;
    if (emptied) {
        putBlock(CF_TEXT, text.plain.c_str(), text.plain.length() + 1);
        vector<unsigned short> wide(text.unicode);
        wide.push_back(0);
        putBlock(CF_UNICODETEXT, wide.data(), wide.size() * sizeof(unsigned short));
    }
    CloseClipboard();
    return emptied;
}

bool terminalClipboardHasText() {
    return IsClipboardFormatAvailable(CF_TEXT) != 0;
}
