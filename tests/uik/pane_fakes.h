// Children of fixed sizes for the panes' arithmetic: each answers a minimum,
// a preferred and a maximum size (an offer between minimum and maximum is
// taken as it is, so a child with a large maximum stretches), a baseline,
// and records where it was placed.
#pragma once

#include "uik/flow_layout.h"
#include "uik/pane_child.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& os, Rect const& r) {
    return os << "(" << r.left << "," << r.top << " " << r.width() << "x" << r.height() << ")";
}
inline std::ostream& operator<<(std::ostream& os, Point const& p) {
    return os << "(" << p.x << "," << p.y << ")";
}

class FakeChild : public PaneChild {
public:
    // A child of one fixed size.
    FakeChild(int w, int h) : minimum(w, h), preferred(w, h), maximum(w, h) {}
    FakeChild(Point mn, Point pref, Point mx) : minimum(mn), preferred(pref), maximum(mx) {}
    virtual ~FakeChild() {}

    Point computeSize(int w, int h) override {
        ++questions;
        return Point(pick(w, minimum.x, preferred.x, maximum.x),
                     pick(h, minimum.y, preferred.y, maximum.y));
    }
    int getBaseline(int h) override { return baseline >= 0 ? baseline : h; }
    bool isVisible() override { return visible; }
    void setVisible(bool v) override { visible = v; }
    void place(Rect const& r) override {
        placed = r;
        ++placements;
    }
    IFieldTable* getFieldTable() override { return table; }

    Point minimum, preferred, maximum;
    int baseline = -1;
    bool visible = true;
    Rect placed = Rect(-1, -1, -1, -1);
    int placements = 0;
    int questions = 0;
    IFieldTable* table = nullptr;

private:
    static int pick(int offer, int mn, int pref, int mx) {
        if (offer == -1)
            return pref;
        return offer < mn ? mn : offer > mx ? mx : offer;
    }
};

// A child that stretches from its minimum to the toolkit's limit.
inline FakeChild* stretching(int w, int h) {
    return new FakeChild(Point(w, h), Point(w, h), Point(MaximumWindowSize, MaximumWindowSize));
}

// Owns fake children and hands them out as a pane's child list.
struct Kids {
    std::vector<std::unique_ptr<FakeChild>> owned;
    PaneChildren list;

    FakeChild* add(FakeChild* c) {
        owned.emplace_back(c);
        list.push_back(c);
        return c;
    }
    FakeChild* add(int w, int h) { return add(new FakeChild(w, h)); }
    FakeChild& operator[](unsigned int i) { return *owned[i]; }
};

// A flow pane nested as a child of another pane: placing it lays out its
// own children inside the rectangle it was given.
class NestedFlow : public FakeChild {
public:
    explicit NestedFlow(FlowLayout const& layout) : FakeChild(0, 0), flow(layout) {}
    Point computeSize(int w, int h) override { return flow.computeSize(kids.list, w, h); }
    int getBaseline(int h) override { return flow.getBaseline(kids.list, h); }
    void place(Rect const& r) override {
        FakeChild::place(r);
        flow.layout(kids.list, r);
    }
    FlowLayout flow;
    Kids kids;
};

// A label-column source that records what it was handed.
struct FakeTable : IFieldTable {
    explicit FakeTable(unsigned int minimum) : minimum(minimum) {}
    unsigned int minimumColumnWidth() override { return minimum; }
    void setColumnWidth(unsigned int w) override { handed = static_cast<int>(w); }
    unsigned int minimum;
    int handed = -1;
};
