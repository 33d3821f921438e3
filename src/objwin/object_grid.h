// The object grid: a field view that lays the fields of one object out in a
// grid of cells, each cell a field pane with a view group of its own, under
// an optional frame with a title. The whole grid takes one row of a form.
// Views go into the current cell until nextCell moves on.
#pragma once

#include "views/view.h"

class ConditionGroup;
class IObject;

class ObjectGrid : public IView {
public:
    // The next cell receives added views; after the last, the first.
    virtual void nextCell() = 0;
    // Registers the view (without a name) in the current cell's group and
    // places it in that cell.
    virtual void addView(IView* view, string const& caption) = 0;
    // As above, the view then following the condition.
    virtual void addView(IView* view, ConditionGroup* condition, string const& caption) = 0;
};

// A new grid (count 0) of that many columns (at least one) over the
// object; an empty title gives no frame.
ObjectGrid* createObjectGrid(IObject* object, string const& title, unsigned int columns);
