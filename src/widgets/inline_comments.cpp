// The process-wide Inline Comments option (see inline_comments.h).
#include "widgets/inline_comments.h"

#include "uik/notifier.h"

namespace {

// Process-wide and false until setGlobalInlineComments turns it on.
bool g_inlineComments = false;

} // namespace

bool inlineComments() {
    return g_inlineComments;
}

Notifier* getInlineCommentsEvent() {
    static Reference<Notifier> notifier(createNotifier());
    return notifier;
}

void setGlobalInlineComments(bool on) {
    // Setting the current value again fires no event.
    if (on == g_inlineComments)
        return;
    g_inlineComments = on;
    getInlineCommentsEvent()->notify(createEvent());
}
