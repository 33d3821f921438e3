// The graph window: draws a graph model's curves as one-pixel bars, newest
// at the right edge, over a light grid, with a legend of each curve's colour,
// name and current value in the lower-left corner. Holding the left button
// freezes the picture and shows a cross-hair with the time and value of the
// nearest bar. The owner feeds the model and invalidates the graph.
#pragma once

#include "uik/window.h"

class IGraphModel;

class IGraph : public IWindow {
public:
    // Appends a legend entry; curve i of the model takes entry i's colour.
    virtual void addCurve(string const& name, Color const& colour) = 0;
};

// A new graph (count 0) holding one reference on the model.
IGraph* createGraph(IGraphModel* model);
