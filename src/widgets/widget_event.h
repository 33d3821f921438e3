// The widget event: what every clickable widget hands its listeners. It
// holds one reference on the widget that fired it.
#pragma once

#include "uik/event.h"

class IWidgetEvent : public IBase {
public:
    virtual IBase* getSource() = 0;
};

// A new event (count 0) about the source, which may be null.
IBase* createWidgetEvent(IBase* source);

inline IWidgetEvent* asWidgetEvent(IBase* event) {
    return static_cast<IWidgetEvent*>(event);
}
