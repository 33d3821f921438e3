// What a session had in flight when its link was lost, carried in the
// child's request to the reconnect notice: why the link ended, the forms
// whose edits were never applied, the forms whose Apply (or OK) had no
// answer and so may or may not have reached the device, and the file
// transfers the loss cut. The child reads it from its parent's pipe, so it
// is taken as outside input: missing parts are empty, and the lists shown
// are bounded.
#pragma once

#include "base/message.h"
#include "base/string.h"
#include "base/vector.h"

struct LostLinkReport {
    // The connection's own text for its end ("peer closed connection",
    // "other end is not responding", ...).
    string reason;
    vector<string> unapplied;
    vector<string> unanswered;
    vector<string> transfers;

    // Something of the user's work was in flight.
    bool holdsWork() const {
        return !unapplied.empty() || !unanswered.empty() || !transfers.empty();
    }
};

namespace req {
// The report in the child's request (a nested message).
kx::message_id const REQ_LOST_LINK(0x28000410);
} // namespace req

// The report as the nested message of the child's request.
kx::message lostLinkMessage(LostLinkReport const& report);
// The report in a request; empty without one, or with one that does not
// read.
LostLinkReport lostLinkOf(kx::message const& request);

// Registers with the log's dumps what the report's keys carry: the lists of
// forms and commits hold the values the user typed, so a dump of the
// request never shows them; the reason and the transfers stay readable.
void maskLostLinkEditsInLog();

// What the notice adds after "... has been disconnected N ago": ": " and
// the reason, or nothing.
string lostLinkReasonSuffix(LostLinkReport const& report);
// The lines of the box that goes with the notice: each list under its
// heading, at most MAX_SHOWN_ITEMS entries each (then how many more);
// empty when nothing was in flight.
unsigned int const MAX_SHOWN_ITEMS = 20;
string lostLinkDetails(LostLinkReport const& report);
