// The table's incremental Find search apart from its window: the lower-cased
// search text, the history of {text, row} pairs where successive prefixes
// matched, and the walk over the rows from the right start row. The rows
// themselves are tested by the caller.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// Each byte lower-cased as an unsigned char.
string lowerText(string const& text);

class IFindRows {
public:
    virtual unsigned int rowCount() = 0;
    // Whether any searched cell of the row contains the lower-case text.
    virtual bool rowContains(unsigned int row, string const& lowerNeedle) = 0;

protected:
    ~IFindRows() {}
};

struct FindStep {
    string text;
    unsigned int row;
};

class TableFind {
public:
    // Runs one search; answers the matching row, or -1 (then the cursor and
    // history stay). cursor and top are the cursor row (-1: none) and the top
    // visible row.
    int find(string const& text, bool next, IFindRows& rows, int cursor, int top);
    string const& text() const { return m_text; }
    vector<FindStep> const& history() const { return m_history; }

private:
    string m_text;
    vector<FindStep> m_history;
};
