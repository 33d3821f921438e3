// The commits waiting for their answer (see unanswered_commits.h): a plain
// list, as only a handful wait at a time.
#include "objwin/unanswered_commits.h"

namespace {

struct Waiting {
    unsigned int token;
    string description;
};

vector<Waiting>& waitingCommits() {
    // Allocated and never freed, so the list stays usable during static destruction.
    static vector<Waiting>& waiting = *new vector<Waiting>;
    return waiting;
}

// Pre-incremented by noteCommitSent, so the first token is 1.
unsigned int g_nextToken = 0;

} // namespace

unsigned int noteCommitSent(string const& description) {
    Waiting entry;
    entry.token = ++g_nextToken;
    entry.description = description;
    waitingCommits().push_back(entry);
    return entry.token;
}

// An unknown or already answered token changes nothing. Only the first match is removed.
void noteCommitAnswered(unsigned int token) {
    vector<Waiting>& waiting = waitingCommits();
    for (unsigned int i = 0; i < waiting.size(); ++i)
        if (waiting[i].token == token) {
            waiting.erase(waiting.begin() + i);
            return;
        }
}

void takeUnansweredCommits(vector<string>& out) {
    vector<Waiting>& waiting = waitingCommits();
    // Descriptions are appended to out, not replacing what it holds, in the order the commits were
    // sent.
    for (Waiting const& entry : waiting)
        out.push_back(entry.description);
    waiting.clear();
}

string describeCommit(string const& objectName, vector<string> const& edits) {
    // An empty name is replaced by a fixed phrase, so the text never starts blank.
    string text = objectName.empty() ? string("an object without a name") : objectName;
    if (edits.empty())
        return text;
    text += " (";
    for (unsigned int i = 0; i < edits.size(); ++i)
        text += (i ? "; " : "") + edits[i];
    return text + ")";
}
