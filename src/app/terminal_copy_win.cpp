// The terminal's clipboard (see terminal_copy_win.h).
#include <windows.h>

#include "app/terminal_copy_win.h"

#include "widgets/clipboard_write.h"

bool putTerminalClipboard(IWindow* owner, TerminalCopyText const& text) {
    return writeClipboardText(owner, text.plain, &text.unicode);
}

bool terminalClipboardHasText() {
    // Only the 8-bit text format is checked, and the clipboard need not be opened for this query.
    return IsClipboardFormatAvailable(CF_TEXT) != 0;
}
