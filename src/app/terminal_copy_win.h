// The terminal's clipboard: the copied text placed as plain text and as
// Unicode text, in movable blocks, and the check for text to paste.
#pragma once

#include "app/terminal_copy.h"

class IWindow;

// Opens the clipboard for the owner's native window, empties it and places
// both forms of the text. False (nothing placed) when it cannot be opened or
// emptied.
bool putTerminalClipboard(IWindow* owner, TerminalCopyText const& text);
// Whether the clipboard holds plain text.
bool terminalClipboardHasText();
