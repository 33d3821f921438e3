// The Find search's walk and history (see table_find.h).
#include "widgets/table_find.h"

#include <ctype.h>

// Each byte passes through unsigned char, so bytes above 127 never reach tolower as negative
// values.
string lowerText(string const& text) {
    string lower(text);
    for (unsigned int i = 0; i < lower.size(); ++i)
        lower[i] = (char)tolower((unsigned char)lower[i]);
    return lower;
}

namespace {

// Compares byte by byte. An empty prefix matches any text.
bool isPrefix(string const& prefix, string const& text) {
    if (prefix.size() > text.size())
        return false;
    for (unsigned int i = 0; i < prefix.size(); ++i)
        if (prefix[i] != text[i])
            return false;
    return true;
}

} // namespace

int TableFind::find(string const& text, bool next, IFindRows& rows, int cursor, int top) {
    string lower = lowerText(text);
    // A changed text can't continue from the last hit, so next is dropped and the start comes from
    // the prefix history instead.
    if (lower != m_text) {
        m_text = lower;
        next = false;
    }
    unsigned int n = rows.rowCount();
    if (n == 0 || m_text.empty()) {
        m_history.clear();
        return -1;
    }
    unsigned int start;
    // The search starts from the cursor row if there is one, otherwise the top visible row,
    // otherwise row 0.
    int from = cursor >= 0 ? cursor : (top >= 0 ? top : 0);
    if (next) {
        start = m_history.empty() ? (unsigned int)from : m_history.back().row + 1;
    } else {
        start = (unsigned int)from;
        // With history {"a",3},{"ab",7}, typing "abc" restarts at row 7. Backspacing to "a"
        // restarts at row 3 and drops the "ab" step.
        for (unsigned int i = m_history.size(); i-- > 0;) {
            if (isPrefix(m_history[i].text, m_text)) {
                start = m_history[i].row;
                m_history.erase(m_history.begin() + i + 1, m_history.end());
                break;
            }
        }
    }
    if (start >= n)
        start = 0;
    unsigned int row = start;
    // Visits each row once, wrapping from the end to row 0. A miss leaves the history unchanged.
    do {
        if (rows.rowContains(row, m_text)) {
            FindStep step = {m_text, row};
            m_history.push_back(step);
            return (int)row;
        }
        row = row + 1 < n ? row + 1 : 0;
    } while (row != start);
    return -1;
}
