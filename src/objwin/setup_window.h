// The setup window: a step-by-step wizard over a setup manager. Each step is
// one form page; "Next" sends the page to the device when it changed (or
// moves to a step already known when it did not), "Back" goes one step back
// locally, "Cancel" closes. The device's answer picks the next page, refuses
// the step with a text, or ends the setup, which closes the window and tells
// the outcome in a message box.
#pragma once

#include "objwin/object_pane.h"

class ISetupManager;

// The window (count 0; it holds itself until its MDI frame, cast 1, is
// destroyed). The manager is reset to its first step. The descriptor adds
// one page per step with addFieldTab; every view operation then goes to the
// last page added.
IObjectPane* createSetupWindow(ISetupManager* manager);
// The window of the setup manager that owns the object; null (and nothing
// opens) when its owner is not one.
IObjectPane* createSetupWindow(IObject* object);
