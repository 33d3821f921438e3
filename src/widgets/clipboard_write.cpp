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

// Places a copy of the bytes in a movable block under the format on the
// open clipboard.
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
    // The clipboard owns the block only when it took it.
    if (!SetClipboardData(format, block))
        GlobalFree(block);
}

} // namespace

bool writeClipboardText(IWindow* owner, string const& text, vector<unsigned short> const* unicode) {
    if (!OpenClipboard(ownerHandle(owner)))
        return false;
    bool emptied = EmptyClipboard() != 0;
    if (emptied) {
        putBlock(CF_TEXT, text.c_str(), text.length() + 1);
        if (unicode) {
            vector<unsigned short> wide(*unicode);
            wide.push_back(0);
            putBlock(CF_UNICODETEXT, wide.data(), wide.size() * sizeof(unsigned short));
        }
    }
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
