// The graph slots: descriptor reading, the curves' slots found by name, the
// graph models and the feeds that add each reload's samples to them.
#include "gen/slot_graph.h"

#include "base/stream.h"
#include "values/device_clock.h"
#include "views/view.h"
#include "values/wrapper_convertors.h"
#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/graph_views.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_field.h"
#include "gen/views.h"
#include "widgets/graph_model.h"

#include <stdlib.h>
#include <string.h>

namespace {

// A u32 field of the record; 0 when the slot holds no plain value that wide
// (a text, as wide as a number in the 32-bit program, is none).
unsigned int u32In(Slot* slot, void* record) {
    if (!holdsPlainBytes(slot, 4))
        return 0;
    unsigned int value;
    // memcpy reads the four bytes without requiring the record field to be aligned for an unsigned
    // int.
    memcpy(&value, slot->valueIn(record), 4);
    return value;
}

// The curve's sample: all 64 bits of a wide field, else the low 32.
unsigned long long sampleIn(SGraph::Curve const& curve, void* record) {
    // A narrow curve takes the u32 path, so a field that fails the width check gives 0 there,
    // while a wide curve that fails gives GRAPH_NO_VALUE.
    if (!curve.wide)
        return u32In(curve.slot, record);
    if (!holdsPlainBytes(curve.slot, 8))
        return GRAPH_NO_VALUE;
    unsigned long long value;
    memcpy(&value, curve.slot->valueIn(record), 8);
    return value;
}

// Accepts either case, so 'a' and 'A' both give 10; -1 lets the caller reject the whole text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#RRGGBB"; any other form is black.
Color colourFromText(char const* text) {
    // Example: "#FF8000" passes the length check and gives bytes 255, 128, 0; "#fff" has length 4
    // and "#GG0000" has a bad digit, so both give the default Color.
    if (!text || text[0] != '#' || strlen(text) != 7)
        return Color();
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        int high = hexDigit(text[1 + 2 * i]);
        int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return Color();
        // Two digits make one byte: 'F','F' gives 15 * 16 + 15 = 255.
        bytes[i] = high * 16 + low;
    }
    return Color(bytes[0], bytes[1], bytes[2]);
}

// Each reload adds one sample per curve: at the curve's time field, or at
// the device's uptime.
class SlidingFeed : public EventListener {
public:
    // The feed holds a pointer to the graph's curve list and the record, and reads both again on
    // every event.
    SlidingFeed(IGraphModel* model, vector<SGraph::Curve> const* curves, void* record)
        : m_model(model), m_curves(curves), m_record(record) {}
    void onEvent(IBase*) override {
        for (unsigned int i = 0; i < m_curves->size(); ++i) {
            SGraph::Curve const& curve = (*m_curves)[i];
            // Curve i is series i of the model; a curve without a time field is stamped with the
            // device's uptime at the moment of the reload.
            unsigned int time = curve.timeSlot ? u32In(curve.timeSlot, m_record) : deviceUptime();
            m_model->setValue(i, time, sampleIn(curve, m_record));
        }
    }

private:
    IGraphModel* m_model;
    vector<SGraph::Curve> const* m_curves;
    void* m_record;
};

// Each reload adds every sample of each curve's array at its time plus the
// x-offset; only as many samples as the time list holds.
class BigArrayFeed : public EventListener {
public:
    BigArrayFeed(IGraphModel* model, vector<SGraph::Curve> const* curves, void* record,
                 Slot* xoffset)
        : m_model(model), m_curves(curves), m_record(record), m_xoffset(xoffset) {}
    void onEvent(IBase*) override {
        // Without an x-offset slot the times are used as they stand.
        unsigned int base = m_xoffset ? u32In(m_xoffset, m_record) : 0;
        for (unsigned int i = 0; i < m_curves->size(); ++i) {
            SGraph::Curve const& curve = (*m_curves)[i];
            vector<unsigned long long> const* samples = static_cast<vector<unsigned long long>*>(
                valueOfType(curve.slot, m_record, mbr_type_BigArray()));
            vector<unsigned int> const* times =
                curve.timeSlot ? static_cast<vector<unsigned int>*>(
                                     valueOfType(curve.timeSlot, m_record, mbr_type_Array()))
                               : nullptr;
            // A curve whose field does not hold an array of the expected type, or that has no time
            // list, adds nothing on this reload; the other curves still do.
            if (!samples || !times)
                continue;
            // Example: 5 samples and 3 times give 3 points, at base + times[0], base + times[1]
            // and base + times[2].
            unsigned int count = samples->size() < times->size() ? samples->size() : times->size();
            for (unsigned int j = 0; j < count; ++j)
                m_model->setValue(i, base + (*times)[j], (*samples)[j]);
        }
    }

private:
    IGraphModel* m_model;
    vector<SGraph::Curve> const* m_curves;
    void* m_record;
    Slot* m_xoffset;
};

// A name the type lacks: the graph cannot draw, and the type is refused.
void missing(SlotMaster* master, Slot* graph, char const* what, char const* name) {
    // Only logs and refuses, so realize goes on checking the other names and every missing one is
    // logged.
    logStream << "graph <" << nameOf(graph) << "> has no " << what << " slot <"
              << (name ? name : "") << ">" << endl;
    DESCRIPTOR_REFUSE(master);
}

} // namespace

// Bit 1 gives blue, bit 2 red and bit 4 green: k=1 is (0,0,255), k=3 is (255,0,255), k=7 white;
// only the low three bits count, so k=8 is black again and colours repeat every eight curves.
Color graphCurveColour(unsigned int k) {
    return Color((k & 2) ? 255 : 0, (k & 4) ? 255 : 0, (k & 1) ? 255 : 0);
}

// ------------------------------------------------------------------ SGraph

SGraph::SGraph()
    : m_bigArray(false), m_offset(0), m_max(0), m_time(nullptr), m_xoffsetName(nullptr),
      m_xoffsetSlot(nullptr), m_model(nullptr), m_ownsModel(false), m_axis(nullptr) {}

// Curve slots and the model are deleted only while still owned, that is before realize has handed
// them to the master.
SGraph::~SGraph() {
    if (m_axis)
        m_axis->release();
    for (Curve& curve : m_curves)
        if (curve.ownsSlot)
            delete curve.slot;
    if (m_ownsModel)
        delete m_model;
    for (char* text : m_texts)
        free(text);
    free(m_xoffsetName);
}

// Records a text from dupString so the destructor frees it; a null text passes through and is not
// stored.
char const* SGraph::keep(char* text) {
    if (text)
        m_texts.push_back(text);
    return text;
}

void SGraph::setup(JSNode* node) {
    Slot::setup(node);
    if (JSNode* flag = node->child("bigarray"))
        m_bigArray = flag->getU32(0) != 0;
    if (JSNode* offset = node->child("offset"))
        m_offset = offset->getU32(0);
    if (JSNode* max = node->child("max"))
        m_max = max->getU32(0);
    if (JSNode* xoffset = node->child("xoffset")) {
        // Frees any earlier name so running setup twice does not leak it.
        free(m_xoffsetName);
        m_xoffsetName = xoffset->dupString();
    }
    if (JSNode* modelNode = node->child("model")) {
        // The model built from the descriptor belongs to the graph until realize places it in the
        // record; model() clears ownership, so it is set again afterwards.
        if (Slot* made = slotFromNode(modelNode, nullptr)) {
            model(*made);
            m_ownsModel = true;
        }
    }
    JSNode* curves = node->child("curves");
    if (curves && curves->type == JSNode::ARRAY)
        for (JSNode* entry = curves->firstChild(); entry; entry = entry->next) {
            if (entry->type != JSNode::OBJECT)
                continue;
            // Field order is name, slot, ownsSlot, timeName, timeSlot, wide; a curve starts with
            // no name, no slot, no time and narrow.
            Curve curve = {nullptr, nullptr, false, nullptr, nullptr, false};
            if (JSNode* name = entry->child("name"))
                curve.name = keep(name->dupString());
            JSNode* value = entry->child("value");
            // A string value is skipped, and the curve is found by its name at realize; any other
            // value describes a slot of the curve's own.
            if (value && value->type != JSNode::STRING) {
                curve.slot = slotFromNode(value, nullptr);
                curve.ownsSlot = curve.slot != nullptr;
            }
            if (JSNode* time = entry->child("time"))
                curve.timeName = keep(time->dupString());
            if (JSNode* wide = entry->child("ll"))
                curve.wide = wide->getU32(0) != 0;
            m_curves.push_back(curve);
        }
    JSNode* colours = node->child("colors");
    if (colours && colours->type == JSNode::ARRAY)
        for (JSNode* entry = colours->firstChild(); entry; entry = entry->next) {
            // An entry without a level gets 0 and one without a usable colour text gets the
            // default colour, so both lists stay the same length and are paired by index.
            JSNode* level = entry->child("level");
            JSNode* colour = entry->child("color");
            m_levels.push_back(level ? level->getU32(0) : 0);
            m_colours.push_back(colourFromText(
                colour && colour->type == JSNode::STRING ? colour->value.text : nullptr));
        }
}

void SGraph::realize(SlotMaster* master) {
    for (Curve& curve : m_curves) {
        if (curve.slot && curve.ownsSlot) {
            // A curve's own value slot needs its place in the record like
            // any field: the type takes it over.
            master->addChild(this, curve.slot);
            // Cleared so the destructor does not delete a slot the master now holds.
            curve.ownsSlot = false;
        }
        if (!curve.slot)
            curve.slot = master->slot(curve.name);
        if (!curve.slot)
            missing(master, this, "curve", curve.name);
        if (curve.timeName && !(curve.timeSlot = master->slot(curve.timeName)))
            missing(master, this, "time", curve.timeName);
    }
    if (m_xoffsetName && !(m_xoffsetSlot = master->slot(m_xoffsetName)))
        missing(master, this, "x-offset", m_xoffsetName);
    // Only a model not yet placed in the record is added; one already given an index is left where
    // it is.
    if (m_model && m_model->index() == NO_SLOT_INDEX) {
        master->addChild(this, m_model);
        m_ownsModel = false;
    }
}

// Releasing the axis convertor makes the next axisConvertor call build it again; curve slots not
// yet handed over drop their own caches.
void SGraph::dropCache() {
    Slot::dropCache();
    if (m_axis)
        m_axis->release();
    m_axis = nullptr;
    for (Curve& curve : m_curves)
        if (curve.ownsSlot)
            curve.slot->dropCache();
}

// The axis comes from the first curve only, and a built convertor is cached and held by addRef
// until dropCache or the destructor; a null result is not cached and is tried again next call.
// With big arrays the element slot is used; a postfix "ms" becomes " ms".
IConvertor* SGraph::axisConvertor() {
    if (m_axis || m_curves.empty() || !m_curves[0].slot)
        return m_axis;
    Slot* axis = m_curves[0].slot;
    if (m_bigArray)
        axis = axis->lookupSlot("");
    if (!axis)
        return nullptr;
    m_axis = axis->getConvertor();
    if (m_axis && axis->postfix())
        m_axis = postfixConvertor(m_axis, string(" ") + string(axis->postfix()));
    if (m_axis)
        m_axis->addRef();
    return m_axis;
}

IView* SGraph::createView(void* record, bool) {
    // No view for a nonpublic graph, one without curves, one with a curve still unresolved, or a
    // big-array graph with a curve lacking a time list.
    if (hasFlag(SLOT_NONPUBLIC) || m_curves.empty())
        return nullptr;
    for (Curve const& curve : m_curves)
        if (!curve.slot || (m_bigArray && !curve.timeSlot))
            return nullptr;
    unsigned int n = m_curves.size();
    IConvertor* conv = axisConvertor();
    vector<string> labels;
    vector<Color> colours;
    // Counting from 1 makes the first curve blue; each label is the curve's name followed by ": ".
    for (unsigned int k = 1; k <= n; ++k) {
        labels.push_back(string(m_curves[k - 1].name ? m_curves[k - 1].name : "") + ": ");
        colours.push_back(graphCurveColour(k));
    }
    if (m_model) {
        // With a model the graph draws the rows of the model's array, so no feed is passed;
        // without the array or an axis convertor there is no view.
        void* rows = valueOfType(m_model, record, mbr_type_Array());
        if (!rows || !conv)
            return nullptr;
        Reference<IGraphModel> model(createArrayGraphModel(rows, n, conv, m_offset, m_max));
        return fieldGraphView(model.get(), nullptr, labels, colours);
    }
    // Without an axis convertor the sliding model is given an empty string.
    Reference<IGraphModel> model(conv ? createSlidingGraphModel(n, conv)
                                      : createSlidingGraphModel(n, string()));
    Reference<EventListener> feed;
    if (m_bigArray)
        feed = new BigArrayFeed(model.get(), &m_curves, record, m_xoffsetSlot);
    else
        feed = new SlidingFeed(model.get(), &m_curves, record);
    return fieldGraphView(model.get(), feed.get(), labels, colours);
}

IColumn* SGraph::createColumn() {
    // A colour bar column needs both a model and a non-zero max; the levels are handed over as
    // ints, paired with the colours by index.
    if (!m_model || m_max == 0)
        return nullptr;
    SlotMember value(m_model);
    return fieldColorBarColumn(value.m, static_cast<int>(m_offset), static_cast<int>(m_max),
                               reinterpret_cast<int const*>(m_levels.data()), m_colours.data(),
                               m_levels.size());
}

SGraph& SGraph::time(char const* name) {
    // curve() copies m_time when it is called, so curves added before the first time() keep none;
    // this asserts only in that case.
    if (!m_curves.empty() && !m_time) {
        logStream << "graph <" << nameOf(this) << ">: time set after curves" << endl;
        DESCRIPTOR_ASSERT();
    }
    m_time = name;
    return *this;
}

SGraph& SGraph::model(Slot& slot) {
    // Replacing an owned model deletes it; a model given by reference is never owned.
    if (m_ownsModel)
        delete m_model;
    m_model = &slot;
    m_ownsModel = false;
    return *this;
}

SGraph& SGraph::curve(char const* name, bool wide) {
    Curve curve = {name, nullptr, false, m_time, nullptr, wide};
    m_curves.push_back(curve);
    return *this;
}

SGraph& SGraph::curve(char const* name, Slot& slot) {
    Curve curve = {name, &slot, false, nullptr, nullptr, false};
    m_curves.push_back(curve);
    return *this;
}

SGraph* sgraph(char const* name) {
    return named(new SGraph(), name);
}

Slot* graphFromNode(JSNode* node) {
    SGraph* graph = sgraph(nullptr);
    graph->setup(node);
    // A refused graph is deleted here and null returned in its place.
    if (graph->refused()) {
        logStream << "graph <" << nameOf(graph) << "> without curves" << endl;
        delete graph;
        return nullptr;
    }
    return graph;
}

// --------------------------------------------------------------- SGraphBox

SGraphBox::~SGraphBox() {
    // Graphs are deleted only before realize has handed them to the master.
    if (!m_handedOver)
        for (Slot* graph : m_graphs)
            delete graph;
}

void SGraphBox::setup(JSNode* node) {
    Slot::setup(node);
    readChildList(node->child("graphs"), m_graphs);
}

void SGraphBox::realize(SlotMaster* master) {
    // Hands the graphs over once; later calls do nothing.
    if (m_handedOver)
        return;
    m_handedOver = true;
    for (Slot* graph : m_graphs)
        master->addChild(this, graph);
}

IView* SGraphBox::createView(IObjectPane* pane, void* record, bool readOnly, Views& views) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    vector<IView*> graphViews;
    // Graphs that make no view are left out; the box is made even when none remains.
    for (Slot* graph : m_graphs)
        if (IView* view = graph->createView(pane, record, readOnly, views))
            graphViews.push_back(view);
    IView* box = fieldGraphBoxView(graphViews);
    // Registers the box under this slot in the views.
    views.add(this, box);
    return box;
}

SGraphBox& SGraphBox::add(SGraph& graph) {
    m_graphs.push_back(&graph);
    return *this;
}

SGraphBox* sgraphBox() {
    return new SGraphBox();
}

Slot* graphBoxFromNode(JSNode* node) {
    return fromNode(sgraphBox(), node);
}
