// The widgets' plain-text clipboard (see clipboard_write.h).
#include <windows.h>

#include "widgets/clipboard_write.h"

#include "base/stream.h"
#include "uik/window.h"
#include "widgets/clipboard_text.h"

namespace {

HWND ownerHandle(IWindow* owner) {
    return owner && owner->isRealized() ? owner->getHandle() : nullptr;
}

void putText(string const& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.length() + 1);
    if (!block)
        return;
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return;
    }
    memcpy(bytes, text.c_str(), text.length() + 1);
    GlobalUnlock(block);
    // The clipboard owns the block only when it took it.
    if (!SetClipboardData(CF_TEXT, block))
        GlobalFree(block);
}

} // namespace

bool writeClipboardText(IWindow* owner, string const& text) {
    if (!OpenClipboard(ownerHandle(owner)))
        return false;
    bool emptied = EmptyClipboard() != 0;
    if (emptied)
        putText(text);
    CloseClipboard();
    return emptied;
}

bool readClipboardText(IWindow* owner, string& text) {
    if (!OpenClipboard(ownerHandle(owner)))
        return false;
    bool ok = false;
    HANDLE block = GetClipboardData(CF_TEXT);
    if (block) {
        char const* bytes = static_cast<char const*>(GlobalLock(block));
        if (bytes) {
            text = clipboardText(bytes, GlobalSize(block));
            GlobalUnlock(block);
            ok = true;
        }
    }
    CloseClipboard();
    return ok;
}
