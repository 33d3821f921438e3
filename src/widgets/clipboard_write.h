// The widgets' plain-text clipboard: CF_TEXT written in a movable block, as
// SetClipboardData requires, and read as outside input (see clipboard_text.h).
#pragma once

#include "base/string.h"

class IWindow;

// Empties the clipboard and puts the text on it; a failed allocation or lock
// leaves it empty. False when the clipboard could not be opened or emptied.
bool writeClipboardText(IWindow* owner, string const& text);
// False when the clipboard is busy, holds no text or cannot be locked.
bool readClipboardText(IWindow* owner, string& text);
