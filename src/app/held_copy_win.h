// The update's copy beside the program file it replaces. It is made new
// under a fresh name and kept through the very handle that made it, which
// writes it, holds it against writes, deletes and renames by others, and
// moves it: no instant passes between its making and its hold in which
// another process could put a link or another file at its name. Whether it
// has one name only is asked through that handle just before each try of
// the move, however long the copy waited for the old program to end.
#pragma once

#include <windows.h>

// The whole of from (read from its start) in a new file beside the target,
// on the disk; the hold, or INVALID_HANDLE_VALUE (and no file left) when
// that fails.
HANDLE makeHeldCopyBeside(HANDLE from, char const* target);

enum HeldCopyMove {
    COPY_MOVED,
    // The target is in use (the old program, or another copy of it, still
    // runs): the move may be tried again.
    COPY_BUSY,
    // The copy has another name besides its own, or the move failed for
    // good.
    COPY_REFUSED,
};
// Moves the held copy over the target through its hold, so that the file
// moved is the one written, whatever its name held meanwhile. The hold
// stays either way.
HeldCopyMove moveHeldCopy(HANDLE copy, char const* target);

// Deletes the held copy through its hold, and lets it go.
void dropHeldCopy(HANDLE copy);
