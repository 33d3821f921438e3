// The graph slots over descriptor nodes: the samples each reload adds
// (sliding and big-array graphs), the legend, the colour-bar column, the
// graph box and the descriptor faults that refuse a graph or its type. The
// views are the native build's stand-ins, which run the slot's feed on
// reload; the models are the real ones.
#include "data/object.h"
#include "values/device_clock.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/graph_views.h"
#include "gen/jsnode.h"
#include "gen/slot_convertor.h"
#include "gen/slot_factory.h"
#include "gen/slot_graph.h"
#include "gen/views.h"
#include "log_capture.h"
#include "model_helpers.h"
#include "widgets/graph_model.h"
#include "widgets/table_column.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The uptime the pinned clock reports. Tests set it before a reload, and change it between
// reloads, so each sample lands at a known x position.
unsigned int g_uptime = 0;
// Handed to setDeviceClock by UptimePin. It reads g_uptime at each call, so a change made between
// reloads moves the next sample.
unsigned int pinnedUptime() {
    return g_uptime;
}

// A vector field of u64 samples or u32 times, for big-array curves.
template <class T> class ArraySlot : public ASlot {
public:
    explicit ArraySlot(char const* name) { setName(name); }
    // Reserves room for one vector<T> in each record of the type. ctor and dtor then build and
    // destroy that vector in place.
    void realize(SlotMaster* master) override {
        master->allocate(this, sizeof(vector<T>), true, true);
    }
    member getMbr() override {
        member m;
        // The member type follows the element width. The u64 variant is declared as a BigArray and
        // the u32 variant as an Array, so the samples slot is the big array and the times slot a
        // plain one.
        init(m, offset(), sizeof(T) == 8 ? mbr_type_BigArray() : mbr_type_Array());
        return m;
    }
    bool needsId() override { return false; }
    // Record memory is raw storage, so the vector is built with placement new here. The dtor runs
    // its destructor explicitly, or its buffer would outlive the object.
    void ctor(void* r) override { new (valueIn(r)) vector<T>(); }
    void dtor(void* r) override { at(r).~vector<T>(); }
    // Typed access to the vector in a record; the big-array test pushes samples and times through
    // it before the view is made.
    vector<T>& at(void* r) { return *static_cast<vector<T>*>(valueIn(r)); }
};

// A type of u32 fields rx, tx, t and base, a 64-bit field big, and the
// graph read from the text; one object.
struct GraphForm {
    // The five fields and the two arrays are added before the graph. A curve, time or offset name
    // the type lacks is only caught when the type realizes, as DescriptorFaults shows.
    explicit GraphForm(std::string const& graphText) : type(ctype()) {
        Parsed fields("[{type:'number', name:'rx', id:'u1'}, {type:'number', name:'tx', id:'u2'},"
                      " {type:'number', name:'t', id:'u3'}, {type:'number', name:'base', id:'u4'},"
                      " {type:'bignumber', name:'big', id:'q5'}]");
        readIntoType(fields.node, *type);
        samples = new ArraySlot<unsigned long long>("samples");
        times = new ArraySlot<unsigned int>("times");
        type->add(*samples);
        type->add(*times);
        Parsed parsed(graphText);
        // slotFromNode gives null for a graph without curves. In that case the type gets no graph
        // slot and `graph` stays null.
        graph = slotFromNode(parsed.node, nullptr);
        if (graph)
            type->add(*graph);
    }
    // The object was made by the type, so it is released first. It is only released when realize()
    // got far enough to create and addRef it.
    ~GraphForm() {
        if (object)
            object->release();
        type->release();
        delete type;
    }
    // When the type refuses, no object is made and false is returned. The destructor's null check
    // covers that case.
    bool realize() {
        if (!type->realize())
            return false;
        object = type->create();
        object->addRef();
        return true;
    }
    unsigned char* record() { return CType::recordOf(object); }
    // The name must be a slot of the type holding a u32. slot(name) is dereferenced with no check.
    unsigned int& u32(char const* name) {
        return *static_cast<unsigned int*>(type->slot(name)->valueIn(record()));
    }
    // The graph's view for the object (count 0).
    IView* view() {
        // A fresh Views with one place per slot of the type. The graph-box test builds its own so
        // it can read back the inner graphs' views.
        Views views(type->slotCount());
        // Returns null for a nonpublic graph, as NonpublicGraphHasNoView checks.
        return graph->createView(nullptr, record(), false, views);
    }
    static IGraphModel* modelOf(IView* view) {
        return static_cast<IGraphModel*>(standInOf(view)->value);
    }

    CType* type;
    // Stays null when the descriptor was refused at construction.
    Slot* graph = nullptr;
    ArraySlot<unsigned long long>* samples;
    ArraySlot<unsigned int>* times;
    IObject* object = nullptr;
};

// Pins the device clock for the test's scope and removes it on exit, so later tests see no pinned
// clock.
struct UptimePin {
    explicit UptimePin(unsigned int now) {
        g_uptime = now;
        setDeviceClock(pinnedUptime, nullptr);
    }
    ~UptimePin() { setDeviceClock(nullptr, nullptr); }
};

TEST(GraphSlot, EachReloadAddsOneSamplePerCurveAtTheUptime) {
    UptimePin pin(5000);
    GraphForm form("{type:'graph', name:'Traffic', curves:[{name:'rx'}, {name:'tx'}]}");
    ASSERT_TRUE(form.realize());
    Reference<IView> view(form.view());
    ASSERT_NE(view.get(), nullptr);
    // The legend lists each curve in order with its colour, and the first two colours of the cycle
    // go to rx and tx.
    EXPECT_EQ(standInOf(view)->caption, "rx: #0000ff;tx: #ff0000;");
    IGraphModel* model = GraphForm::modelOf(view);

    form.u32("rx") = 10;
    form.u32("tx") = 20;
    // The first reload samples rx=10 and tx=20 at uptime 5000.
    view->reload();
    g_uptime = 5001;
    form.u32("rx") = 11;
    // Only rx changed, yet both curves get a sample at 5001. tx repeats 20, so each reload adds
    // one sample per curve whether or not its field moved.
    view->reload();
    EXPECT_EQ(model->getValue(0, 5000), 10u);
    EXPECT_EQ(model->getValue(1, 5000), 20u);
    EXPECT_EQ(model->getValue(0, 5001), 11u);
    EXPECT_EQ(model->getValue(1, 5001), 20u);
}

TEST(GraphSlot, LegendColoursCycleThroughEightColours) {
    unsigned int const expected[] = {0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                     0xFFFF00, 0xFFFFFF, 0x000000, 0x0000FF};
    // k runs from 1 to 9, so expected[k - 1] pairs the ninth colour with the first. The cycle is
    // eight colours long.
    for (unsigned int k = 1; k <= 9; ++k) {
        Color c = graphCurveColour(k);
        // Packs the three channels as 0xRRGGBB to compare against the table.
        unsigned int rgb = (static_cast<unsigned int>(c.red()) << 16) |
                           (static_cast<unsigned int>(c.green()) << 8) | c.blue();
        EXPECT_EQ(rgb, expected[k - 1]) << k;
    }
}

TEST(GraphSlot, TimeSlotsAndWideCurves) {
    // A wide curve takes all 64 bits of its field; a narrow one the low 32;
    // both are placed at the time field's value, not the uptime.
    UptimePin pin(1);
    GraphForm form("{type:'graph', name:'G', curves:[{name:'big', ll:1, time:'t'},"
                   " {name:'big', time:'t'}]}");
    ASSERT_TRUE(form.realize());
    Reference<IView> view(form.view());
    ASSERT_NE(view.get(), nullptr);
    *static_cast<unsigned long long*>(form.type->slot("big")->valueIn(form.record())) =
        0x100000005ULL;
    // The uptime is pinned at 1, but both samples are expected at x=700, the value of t.
    form.u32("t") = 700;
    view->reload();
    IGraphModel* model = GraphForm::modelOf(view);
    EXPECT_EQ(model->getValue(0, 700), 0x100000005ULL);
    EXPECT_EQ(model->getValue(1, 700), 5u);
}

TEST(GraphSlot, BigArrayPlotsAtTheOffsetAndNoMoreThanTheTimes) {
    struct Case {
        std::vector<unsigned long long> samples;
        std::vector<unsigned int> times;
        unsigned int plotted;
    } const cases[] = {
        {{7, 8, 9}, {1, 2, 3}, 3},
        {{7, 8, 9, 10}, {1, 2, 3}, 3}, // more samples than times
        {{7}, {1, 2, 3}, 1},           // fewer samples than times
        {{}, {1, 2, 3}, 0},
    };
    for (Case const& c : cases) {
        // Tags failures with the case's sample count, since the loop runs the same assertions four
        // times.
        SCOPED_TRACE(c.samples.size());
        GraphForm form("{type:'graph', name:'G', bigarray:1, xoffset:'base',"
                       " curves:[{name:'samples', time:'times'}]}");
        ASSERT_TRUE(form.realize());
        for (unsigned long long s : c.samples)
            form.samples->at(form.record()).push_back(s);
        for (unsigned int t : c.times)
            form.times->at(form.record()).push_back(t);
        // With base 1000 and times 1, 2, 3, the plotted samples are expected at x = 1001, 1002 and
        // 1003.
        form.u32("base") = 1000;
        Reference<IView> view(form.view());
        ASSERT_NE(view.get(), nullptr);
        view->reload();
        IGraphModel* model = GraphForm::modelOf(view);
        Rect range = model->getRange();
        // The range's width equals the number of points plotted, which is the smaller of the
        // sample and time counts. Four samples against three times gives 3, one sample gives 1,
        // none gives 0.
        EXPECT_EQ(static_cast<unsigned int>(range.right - range.left), c.plotted);
        for (unsigned int j = 0; j < c.plotted; ++j)
            EXPECT_EQ(model->getValue(0, 1001 + j), c.samples[j]) << j;
    }
}

TEST(GraphSlot, ColourBarColumnNeedsAModelAndAMaximum) {
    struct Case {
        char const* graph;
        bool column;
        char const* levels;
    } const cases[] = {
        {"{type:'graph', name:'G', max:100, offset:3, model:{type:'numberlist', id:'U9'},"
         " curves:[{name:'rx'}], colors:[{level:10, color:'#FF8000'}, {level:90, color:'FF8000'},"
         " {color:'#12'}]}",
         true, "3;10#ff8000;90#000000;0#000000;"},
        {"{type:'graph', name:'G', model:{type:'numberlist', id:'U9'}, curves:[{name:'rx'}]}",
         false, ""},
        {"{type:'graph', name:'G', max:100, curves:[{name:'rx'}]}", false, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.graph);
        GraphForm form(c.graph);
        ASSERT_TRUE(form.realize());
        // createColumn gives null unless the graph has both a model and a max. The column's width
        // of 100 matches max.
        Reference<IColumn> column(form.graph->createColumn());
        ASSERT_EQ(column.get() != nullptr, c.column);
        if (c.column) {
            EXPECT_EQ(standInOf(column)->kind, "fieldColorBarColumn");
            EXPECT_EQ(standInOf(column)->caption, c.levels);
            EXPECT_EQ(standInOf(column)->width, 100u);
        }
        // The model graph still shows in forms.
        Reference<IView> view(form.view());
        EXPECT_NE(view.get(), nullptr);
    }
}

TEST(GraphSlot, DescriptorFaults) {
    // Without curves the graph is left out; a name the type lacks refuses
    // the type with an assertion line.
    {
        LogCapture log;
        // The refusal happens at construction here. No realize is needed for the graph to be null
        // and the log line to appear.
        GraphForm form("{type:'graph', name:'G', curves:[]}");
        EXPECT_EQ(form.graph, nullptr);
        EXPECT_TRUE(log.contains("without curves"));
    }
    char const* const refusing[] = {
        "{type:'graph', name:'G', curves:[{name:'nope'}]}",
        "{type:'graph', name:'G', curves:[{name:'rx', time:'nope'}]}",
        "{type:'graph', name:'G', bigarray:1, xoffset:'nope', curves:[{name:'samples', "
        "time:'times'}]}",
    };
    for (char const* text : refusing) {
        SCOPED_TRACE(text);
        LogCapture log;
        GraphForm form(text);
        // These graphs are made; the fault only shows when the type realizes.
        ASSERT_NE(form.graph, nullptr);
        // The return value is not needed; refused() is checked instead.
        form.type->realize();
        EXPECT_TRUE(form.type->refused());
        EXPECT_TRUE(log.contains("ASSERT in "));
    }
}

TEST(GraphSlot, CopiesBetweenSlotsLeaveTheRecordWhole) {
    // The graph holds no value: its axis convertor is not a slot convertor
    // that a copy would write through at the graph's (empty) place.
    GraphForm form("{type:'graph', name:'G', curves:[{name:'rx'}]}");
    ASSERT_TRUE(form.realize());
    EXPECT_EQ(form.graph->getConvertor(), nullptr);
    EXPECT_NE(static_cast<SGraph*>(form.graph)->axisConvertor(), nullptr);
    form.u32("rx") = 7;
    Reference<SlotConvertor> copier(slotConvertor());
    // Copies rx's 7 into the graph slot. The record must stay as it was, and the object still
    // reporting no id is the check.
    copier->convert(form.type->slot("rx"), form.record(), form.graph, form.record());
    EXPECT_FALSE(form.object->hasID());
}

TEST(GraphSlot, NonpublicGraphHasNoView) {
    GraphForm form("{type:'graph', name:'G', nonpublic:1, curves:[{name:'rx'}]}");
    ASSERT_TRUE(form.realize());
    // No Reference is needed because no view is made.
    EXPECT_EQ(form.view(), nullptr);
}

TEST(GraphSlot, CurveWithItsOwnValueSlotReadsItsField) {
    UptimePin pin(42);
    GraphForm form("{type:'graph', name:'G', curves:[{name:'own', value:{type:'number', "
                   "name:'own', id:'u6'}}]}");
    ASSERT_TRUE(form.realize());
    // A curve's own value slot becomes a field of the type, found by name once the type has
    // realized.
    Slot* own = form.type->slot("own");
    ASSERT_NE(own, nullptr);
    *static_cast<unsigned int*>(own->valueIn(form.record())) = 77;
    Reference<IView> view(form.view());
    view->reload();
    EXPECT_EQ(GraphForm::modelOf(view)->getValue(0, 42), 77u);
}

TEST(GraphBox, ReloadAndHideReachEveryGraph) {
    UptimePin pin(9);
    GraphForm form("{type:'graphbox', name:'Box', graphs:[{type:'graph', name:'A', "
                   "curves:[{name:'rx'}]}, {type:'graph', name:'B', curves:[{name:'tx'}]},"
                   " {type:'graph', name:'C', curves:[]}]}");
    ASSERT_TRUE(form.realize());
    form.u32("rx") = 3;
    form.u32("tx") = 4;
    Views views(form.type->slotCount());
    Reference<IView> box(form.graph->createView(nullptr, form.record(), false, views));
    ASSERT_NE(box.get(), nullptr);
    // The width counts the graphs the box holds, A and B.
    EXPECT_EQ(standInOf(box)->width, 2u);
    // The box registers itself at the graph slot's index, and each inner graph at its own slot's
    // index.
    EXPECT_EQ(views.at(form.graph->index()), box.get());
    IView* first = views.at(form.type->slot("A")->index());
    IView* second = views.at(form.type->slot("B")->index());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // One reload of the box samples both inner graphs at uptime 9.
    box->reload();
    EXPECT_EQ(GraphForm::modelOf(first)->getValue(0, 9), 3u);
    EXPECT_EQ(GraphForm::modelOf(second)->getValue(0, 9), 4u);
    // Hiding the box reaches the box and both inner graphs; each shows offset 0 afterwards.
    box->hide();
    EXPECT_EQ(standInOf(box)->offset, 0u);
    EXPECT_EQ(standInOf(first)->offset, 0u);
    EXPECT_EQ(standInOf(second)->offset, 0u);
    box->show();
    EXPECT_EQ(standInOf(second)->offset, 1u);
}

} // namespace
