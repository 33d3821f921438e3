// The graph slots. SGraph shows, in an object form, a live graph of numeric
// fields of the object: each reload of the record adds the current value of
// every curve's field as a sample at the device's uptime (or at the curve's
// time field). A big-array graph takes whole arrays of samples and times
// instead, and an array-model graph draws an array the device delivers
// whole, which tables show as a colour bar. SGraphBox puts several graphs in
// one form row. Neither holds a value of its own in the record.
#pragma once

#include "base/geometry.h"
#include "base/vector.h"
#include "gen/slot.h"

class SGraph : public Slot {
public:
    struct Curve {
        char const* name;
        Slot* slot;
        bool ownsSlot;
        char const* timeName;
        Slot* timeSlot;
        bool wide;
    };

    SGraph();
    // Frees the texts the descriptor gave and the curve slots it owns.
    ~SGraph() override;

    // The common keys, then "bigarray", "offset", "max", "xoffset",
    // "model", "curves" and "colors". A graph without curves is refused
    // (see refused()).
    void setup(JSNode* node);

    // Finds the curves' value and time slots and the x-offset slot in the
    // type, and hands the model slot to it. A name the type lacks refuses
    // the type (a descriptor fault).
    void realize(SlotMaster* master) override;
    void dropCache() override;
    // The value axis: the first curve's convertor (its element's for a
    // big-array graph), with its postfix. The graph has no value of its own,
    // so this is not its slot convertor: a copy between slots would write
    // through it at the graph's empty place in the record.
    IConvertor* axisConvertor();
    using Slot::createView;
    // Null when nonpublic; else the array-model, big-array or sliding view.
    IView* createView(void* record, bool readOnly) override;
    // The colour bar of the model's array; null without a model or max.
    IColumn* createColumn() override;

    SGraph& time(char const* name);
    SGraph& model(Slot& slot);
    SGraph& curve(char const* name, bool wide);
    SGraph& curve(char const* name, Slot& slot);
    SGraph& setBigArray(bool on) {
        m_bigArray = on;
        return *this;
    }
    SGraph& setOffset(unsigned int offset) {
        m_offset = offset;
        return *this;
    }
    SGraph& setMax(unsigned int max) {
        m_max = max;
        return *this;
    }

    vector<Curve> const& curves() const { return m_curves; }
    vector<unsigned int> const& levels() const { return m_levels; }
    vector<Color> const& colours() const { return m_colours; }
    Slot* modelSlot() const { return m_model; }
    Slot* xoffsetSlot() const { return m_xoffsetSlot; }
    bool bigArray() const { return m_bigArray; }
    // The descriptor gave no curve: the slot is left out.
    bool refused() const { return m_curves.empty(); }

private:
    // Texts the descriptor gave, freed with the slot.
    char const* keep(char* text);

    bool m_bigArray;
    unsigned int m_offset;
    unsigned int m_max;
    char const* m_time;
    char* m_xoffsetName;
    Slot* m_xoffsetSlot;
    Slot* m_model;
    bool m_ownsModel;
    vector<Curve> m_curves;
    vector<unsigned int> m_levels;
    vector<Color> m_colours;
    vector<char*> m_texts;
    IConvertor* m_axis;
};

class SGraphBox : public Slot {
public:
    SGraphBox() : m_handedOver(false) {}
    // The graphs belong to the type once realized, else to the box.
    ~SGraphBox() override;
    // The common keys, then "graphs" (each made by the keyword factory).
    void setup(JSNode* node);
    // The graphs join the type as the box's children.
    void realize(SlotMaster* master) override;
    // Null when nonpublic; else the box over every graph's view, each also
    // recorded in the views.
    IView* createView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    using Slot::createView;

    using Slot::add;
    SGraphBox& add(SGraph& graph);
    vector<Slot*> const& graphs() const { return m_graphs; }

private:
    vector<Slot*> m_graphs;
    bool m_handedOver;
};

SGraph* sgraph(char const* name);
SGraphBox* sgraphBox();
Slot* graphFromNode(JSNode* node);
Slot* graphBoxFromNode(JSNode* node);
