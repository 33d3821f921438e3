// The commits (Apply, OK, Enable or Disable of a form) sent to the device
// whose answer has not come, each named by its object and the values it
// sent. They outlive their forms: a form closed before the answer leaves
// its commit here, so the notice of a lost link can still say that the
// change may or may not have reached the device.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// Lists the commit; the token ends it.
unsigned int noteCommitSent(string const& description);
// The device answered (yes or no): the commit is no longer in doubt.
void noteCommitAnswered(unsigned int token);
// The commits still waiting, oldest first; the list is emptied (the notice
// of a loss takes them once).
void takeUnansweredCommits(vector<string>& out);
// "ether1 (MTU: 1111; Name: uplink)", or the name alone without edits.
string describeCommit(string const& objectName, vector<string> const& edits);
