// The condition column: a slot's table column while its condition decides
// per row whether the slot applies at all. A row passes when its object
// passes the slot's condition chain; a passing row has a value unless the
// column holds a convertor (an optional slot's) that finds none. Rows that
// do not pass, or pass without a value, show an empty cell.
#pragma once

#include "base/member.h"

class IColumn;
class IConvertor;
class SlotCondition;

// Takes a reference on the inner column and the convertor (null: none); the
// condition must outlive the column (its type owns both). Rows are
// descriptor objects of the condition's type.
IColumn* createConditionColumn(IColumn* inner, SlotCondition const* condition, member const& value,
                               IConvertor* convertor);
