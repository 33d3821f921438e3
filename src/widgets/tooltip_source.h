// A source of tooltip text that a field view hands to its widget; the widget
// asks it each time its tooltip is about to show.
#pragma once

#include "base/reference.h"
#include "base/string.h"

class ITooltipSource : public virtual IBase {
public:
    virtual string getTooltipText() = 0;
};
