// The deck column: the table column of a slot that lives in a deck pane
// chosen by selector values. It shows the slot's column in the rows whose
// selector value is one of its values, and an empty cell elsewhere. A
// same-named slot of another pane adds that pane's values to the column, so
// one column serves every pane that shows the slot.
#pragma once

#include "base/member.h"
#include "base/vector.h"
#include "widgets/table_column.h"

class DeckColumn : public IColumn {
public:
    // More selector values whose rows show the inner column.
    virtual void addValues(vector<unsigned int> const& values) = 0;
};

// Takes a reference on the inner column; selector is the 32-bit member of
// the selector's value in a row's record.
DeckColumn* createDeckColumn(IColumn* inner, member const& selector,
                             vector<unsigned int> const& values);
