// Table data: a row source held in memory. Code adds objects one by one and
// can clear them; a table showing it hears the same change events as from
// an object map. A row's id is its index, valid until the next clear.
#pragma once

#include "data/object_map.h"

class ITableData : public IMapModel {
public:
    // The object's id becomes its index; listeners hear it added.
    virtual void add(IObject* object) = 0;
    // Drops every row; listeners hear that everything changed.
    virtual void clear() = 0;
};

// New, empty data (count 0); cast 205 gives the data itself.
ITableData* createTableData();
