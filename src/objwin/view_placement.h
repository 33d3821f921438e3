// Placing one field view as a row of a field pane: the view's caption, its
// widget and a unit text, or a caption that takes the whole row. The object
// pane and its collapsible sections place views the same way.
#pragma once

#include "base/string.h"

class IFieldPane;
class IView;

void placeView(IFieldPane* fieldPane, IView* view, string const& caption);
