// Graph models: the samples a graph window draws, the time range they cover,
// and the texts of values and times. The sliding model keeps the newest
// seconds of samples fed to it; the array model reads a table of rows that
// its caller owns and fills. Times are device uptimes in seconds; their texts
// come from the device clock, the wall clock and the local zone of
// fields/device_clock.h, so tests can pin all three.
#pragma once

#include "base/geometry.h"
#include "base/reference.h"
#include "base/string.h"

class IConvertor;

// The sample value that stands for "no value" (a gap in the curve).
const unsigned long long GRAPH_NO_VALUE = ~0ULL;
// The fewest seconds a sliding model keeps, whatever window it is given.
const unsigned int GRAPH_MIN_WINDOW = 300;

class IGraphModel : public virtual IBase {
public:
    virtual unsigned int getCurveCount() = 0;
    // left = time of the first sample, right = left + number of samples.
    virtual Rect getRange() = 0;
    // The value drawn at the top of the graph.
    virtual unsigned long long getMaxValue() = 0;
    // The number of samples the graph can show.
    virtual void setWindow(unsigned int samples) = 0;
    // A curve's sample at a time inside the range.
    virtual unsigned long long getValue(unsigned int curve, unsigned int time) = 0;
    virtual string formatValue(unsigned long long value) = 0;
    virtual string formatTime(unsigned int time) = 0;
    virtual void setValue(unsigned int curve, unsigned int time, unsigned long long value) = 0;
};

// A sliding model of that many empty curves, window 300; takes one reference
// on the convertor, which reads unsigned 64-bit values.
IGraphModel* createSlidingGraphModel(unsigned int curves, IConvertor* convertor);
// The same over plain 64-bit numbers followed by the unit text.
IGraphModel* createSlidingGraphModel(unsigned int curves, string const& unit);
// The same with bit-rate texts.
IGraphModel* createDataRateGraphModel(unsigned int curves);
// A model over the caller's vector<unsigned int> of rows of (curves + 1)
// words: the row's uptime, then one value per curve. offset is added to every
// value read; a fixed maximum of 0 lets the model pick one.
IGraphModel* createArrayGraphModel(void* rows, unsigned int curves, IConvertor* convertor,
                                   unsigned int offset, unsigned int fixedMaximum);
