// The session's Inline Comments option: whether tables show an object's
// comment in the "Comment" column (on) or on a line of its own under the row
// (off). Tables follow it unless the user chose otherwise for one table. The
// main window switches it with setGlobalInlineComments; it starts off.
#pragma once

class Notifier;

bool inlineComments();
// Fires when the setting changes. Lives for the whole process; callers add
// their own reference when they keep it.
Notifier* getInlineCommentsEvent();
// Stores the setting and, when it changed, fires the event.
void setGlobalInlineComments(bool on);
