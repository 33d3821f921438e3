// The graph and graph-box views over their windows. Windows-only: the graph
// window and the grid pane draw through Win32.
#include <windows.h>

#include "gen/graph_views.h"

#include "views/view.h"
#include "gen/layout_views.h"
#include "uik/panes.h"
#include "widgets/graph.h"
#include "widgets/graph_model.h"

namespace {

// A view whose window takes the whole row.
class GraphRowView : public WindowRowView {
public:
    GraphRowView() : WindowRowView(nullptr) {}
    // No widget window is made for this row: the marker goes in its place, and the visible window
    // comes from createLabel.
    IWindow* createWidget(IWindow*) override { return wholeRowMarker(); }
};

class GraphView : public GraphRowView {
public:
    GraphView(IGraphModel* model, EventListener* feed, vector<string> const& labels,
              vector<Color> const& colours)
        : m_model(model), m_feed(feed), m_labels(labels), m_colours(colours) {}

    // The graph's model: what a form or a test reads the samples from.
    void* value() override { return m_model.get(); }
    // Labels and colours pair by index, so curve k (1-based) gets labels[k-1] and colours[k-1],
    // and colours needs at least as many entries as labels.
    IWindow* createLabel() override {
        IGraph* graph = createGraph(m_model);
        for (unsigned int i = 0; i < m_labels.size(); ++i)
            graph->addCurve(m_labels[i], m_colours[i]);
        return keep(graph);
    }
    // The feed hears the reload first, with this view as the event source, so what it puts into
    // the model is there before the window is invalidated. Before a window exists, only the feed
    // runs.
    void reload() override {
        if (m_feed)
            m_feed->onEvent(this);
        if (m_window)
            m_window->invalidate(false);
    }

private:
    Reference<IGraphModel> m_model;
    Reference<EventListener> m_feed;
    vector<string> m_labels;
    vector<Color> m_colours;
};

class GraphBoxView : public GraphRowView {
public:
    explicit GraphBoxView(vector<IView*> const& graphs) {
        for (IView* graph : graphs)
            m_graphs.push_back(Reference<IView>(graph));
    }
    IWindow* createLabel() override {
        // One row: a column per graph.
        IGridPane* box = createGridPane(6, 6, false);
        // With no graphs the grid still gets one column. Three graphs give three columns in one
        // row.
        box->setColumns(static_cast<int>(m_graphs.size() ? m_graphs.size() : 1));
        // A graph whose createLabel returns null leaves no cell in the grid.
        for (Reference<IView>& graph : m_graphs)
            if (IWindow* window = graph->createLabel())
                box->add(window);
        return keep(box);
    }
    // Each graph's reload calls its own feed, so one box reload refreshes every graph, in list
    // order.
    void reload() override {
        for (Reference<IView>& graph : m_graphs)
            graph->reload();
    }
    // The box's own count changes before its graphs' counts do; hide keeps the same order.
    void show() override {
        GraphRowView::show();
        for (Reference<IView>& graph : m_graphs)
            graph->show();
    }
    void hide() override {
        GraphRowView::hide();
        for (Reference<IView>& graph : m_graphs)
            graph->hide();
    }

private:
    vector<Reference<IView>> m_graphs;
};

} // namespace

IView* graphView(IGraphModel* model, EventListener* feed, vector<string> const& labels,
                 vector<Color> const& colours) {
    return new GraphView(model, feed, labels, colours);
}

IView* graphBoxView(vector<IView*> const& graphs) {
    return new GraphBoxView(graphs);
}
