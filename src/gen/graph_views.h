// The graph views of the graph slots: a graph window over a model with one
// legend entry per curve, fed by the slot on every reload; and the graph
// box, a grid of graph views. Both count show and hide requests (a box
// forwards them to its graphs) and ignore enable and disable.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"

class IGraphModel;
class IView;

// The legend colour of curve k (1-based): bit 1 red, bit 2 green, bit 0
// blue; so blue, red, magenta, green, cyan, yellow, white, black, again.
Color graphCurveColour(unsigned int k);

// A new view (count 0); feed (may be null) hears every reload before the
// window is repainted. Its value() is the model.
IView* graphView(IGraphModel* model, EventListener* feed, vector<string> const& labels,
                 vector<Color> const& colours);
// A new box view (count 0) holding the graph views.
IView* graphBoxView(vector<IView*> const& graphs);
