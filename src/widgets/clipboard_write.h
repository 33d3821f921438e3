// The widgets' plain-text clipboard: CF_TEXT, with CF_UNICODETEXT when the
// caller has that form too, each written in a movable block as
// SetClipboardData requires, and read as outside input (see clipboard_text.h).
#pragma once

#include "base/string.h"
#include "base/vector.h"

class IWindow;

// Empties the clipboard and puts the text on it, and its UTF-16 form (without
// its terminating zero) when given; a failed allocation or lock leaves that
// form out. False when the clipboard could not be opened or emptied.
bool writeClipboardText(IWindow* owner, string const& text,
                        vector<unsigned short> const* unicode = nullptr);
// False when the clipboard is busy, holds no text or cannot be locked.
bool readClipboardText(IWindow* owner, string& text);
