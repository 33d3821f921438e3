// A read-only field view that shows one value of the object as text in a
// status bar field: the object window's status fields and the action
// window's running status. It takes no part in editing: it is always
// valid, never changed, and makes no caption or widget.
#pragma once

#include "views/view.h"

class IConvertor;
class IStatusText;

// blankIfNone: a field without value shows nothing rather than the
// convertor's text for none. The text and convertor are held.
IView* createStatusFieldView(IStatusText* text, void* field, IConvertor* convertor,
                             bool blankIfNone);
