// IStatusText: somewhere to write one line of status text without knowing
// what shows it. The status bar's fields answer it; the toolkit's ActiveX
// host passes a hosted control's status line to one.
#pragma once

#include "base/reference.h"
#include "base/string.h"

class IStatusText : public IBase {
public:
    // Sets the text of the field the handle names; nothing when the bar has
    // no such field.
    virtual void setText(string const& text) = 0;
};
