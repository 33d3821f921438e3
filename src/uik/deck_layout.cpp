// The deck pane's arithmetic.
#include "uik/deck_layout.h"

// Starts at 0, so a deck with no visible child answers 0. Example: visible children with baselines
// 12 and 17 and a hidden one with 30 give 17.
int largestVisibleBaseline(PaneChildren const& children, int h) {
    int baseline = 0;
    for (unsigned int i = 0; i < children.size(); ++i) {
        if (children[i]->isVisible())
            baseline = maxInt(baseline, children[i]->getBaseline(h));
    }
    return baseline;
}

bool DeckLayout::setCurrent(PaneChildren const& children, int i) {
    if (i == current)
        return false;
    // current is cleared first and set only when some child has index i. An index outside the
    // children therefore leaves current at -1 with the old page hidden, and the method still
    // answers true.
    int old = current;
    current = -1;
    for (unsigned int k = 0; k < children.size(); ++k) {
        if (static_cast<int>(k) == old) {
            children[k]->setVisible(false);
            // The outgoing page gets empty bounds as well as being hidden.
            children[k]->place(Rect(0, 0, 0, 0));
        }
        if (static_cast<int>(k) == i) {
            children[k]->setVisible(true);
            current = i;
        }
    }
    return true;
}

// Hidden children are skipped. Example: visible sizes (100, 40) and (80, 60) answer (100, 60).
Point DeckLayout::computeSize(PaneChildren const& children, int w, int h) const {
    Point size(0, 0);
    for (unsigned int i = 0; i < children.size(); ++i) {
        if (!children[i]->isVisible())
            continue;
        Point s = children[i]->computeSize(w, h);
        size = Point(maxInt(size.x, s.x), maxInt(size.y, s.y));
    }
    return size;
}

int DeckLayout::getBaseline(PaneChildren const& children, int h) const {
    return largestVisibleBaseline(children, h);
}

// Every child's visibility is set here, so a non-current child shown by other code ends hidden.
// With current at -1, all children end hidden.
void DeckLayout::layout(PaneChildren const& children, Rect const& client) const {
    for (unsigned int k = 0; k < children.size(); ++k) {
        bool isCurrent = static_cast<int>(k) == current;
        if (isCurrent)
            children[k]->place(client);
        children[k]->setVisible(isCurrent);
    }
}

// All children count, hidden ones included, so the answer does not change when the current page
// changes. A child without a field table counts 0.
unsigned int DeckLayout::minimumColumnWidth(PaneChildren const& children) const {
    unsigned int widest = 0;
    for (unsigned int i = 0; i < children.size(); ++i) {
        IFieldTable* table = children[i]->getFieldTable();
        unsigned int w = table ? table->minimumColumnWidth() : 0;
        widest = w > widest ? w : widest;
    }
    return widest;
}

// Each page that has a field table gets the same width, hidden or not.
void DeckLayout::setColumnWidth(PaneChildren const& children, unsigned int width) const {
    for (unsigned int i = 0; i < children.size(); ++i) {
        if (IFieldTable* table = children[i]->getFieldTable())
            table->setColumnWidth(width);
    }
}
