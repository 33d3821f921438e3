// The sliding and array graph models. The sliding model keeps every curve the
// same length, sample i of each at time base + i, and never more than the
// effective window (at least 300 s): new samples slide it forward, a time
// before its base (the device restarted) or a jump of a whole window starts
// it afresh.
#include "widgets/graph_model.h"

#include "base/vector.h"
#include "values/device_clock.h"
#include "values/number_convertors.h"
#include "values/size_convertors.h"
#include "values/time_text.h"
#include "values/wrapper_convertors.h"

namespace {

// The wall-clock moment of a device uptime.
long long momentOfUptime(unsigned int uptime) {
    // Subtracting the device's current uptime from the wall clock gives the moment it started, and
    // adding the sample's uptime gives the sample's moment. Example: wall clock 10000, uptime 600
    // and sample 550 give 9950.
    return wallClockNow() - static_cast<long long>(deviceUptime()) + uptime;
}

class SlidingGraphModel : public IGraphModel {
public:
    // m_curves starts as that many empty vectors. makeRoomFor resizes all of them together, so
    // length() can read curve 0 alone.
    SlidingGraphModel(unsigned int curves, IConvertor* convertor)
        : m_curves(curves), m_base(0), m_window(GRAPH_MIN_WINDOW), m_convertor(convertor) {}

    unsigned int getCurveCount() override { return m_curves.size(); }

    Rect getRange() override {
        return Rect(static_cast<int>(m_base), 0, static_cast<int>(m_base + length()), 0);
    }

    // Gaps are skipped. With no samples the maximum is 0, and graphDrawsBars then refuses to draw
    // bars.
    unsigned long long getMaxValue() override {
        unsigned long long maximum = 0;
        for (unsigned int c = 0; c < m_curves.size(); ++c)
            for (unsigned int i = 0; i < m_curves[c].size(); ++i)
                if (m_curves[c][i] != GRAPH_NO_VALUE && m_curves[c][i] > maximum)
                    maximum = m_curves[c][i];
        return maximum;
    }

    // Trims the oldest samples at once. A window under GRAPH_MIN_WINDOW still keeps 300, so
    // setWindow(100) on 300 samples drops none.
    void setWindow(unsigned int samples) override {
        m_window = samples;
        unsigned int keep = effectiveWindow();
        if (length() > keep)
            dropFront(length() - keep);
    }

    unsigned long long getValue(unsigned int curve, unsigned int time) override {
        // A time before m_base wraps to a huge index and fails the length test, so it reads as a
        // gap instead of past the end.
        unsigned int index = time - m_base;
        if (curve >= m_curves.size() || index >= length())
            return GRAPH_NO_VALUE;
        return m_curves[curve][index];
    }

    string formatValue(unsigned long long value) override {
        return m_convertor ? m_convertor->toString(&value) : string();
    }

    string formatTime(unsigned int time) override {
        long long moment = momentOfUptime(time);
        BrokenTime broken;
        // Converted to local time, and a moment that cannot be broken down gives empty text. The
        // time of day goes on as seconds since midnight, so 14:05:09 gives 50709.
        if (!breakDown(moment + localZoneOffset(moment), broken))
            return string();
        return timeOfDayText(broken.hour * 3600 + broken.minute * 60 + broken.second);
    }

    void setValue(unsigned int curve, unsigned int time, unsigned long long value) override {
        // makeRoomFor may move m_base or clear every curve, so the index is taken only afterwards.
        // A curve number out of range still advances the window.
        makeRoomFor(time);
        if (curve < m_curves.size())
            m_curves[curve][time - m_base] = value;
    }

private:
    unsigned int length() const { return m_curves.empty() ? 0 : m_curves[0].size(); }
    unsigned int effectiveWindow() const {
        return m_window > GRAPH_MIN_WINDOW ? m_window : GRAPH_MIN_WINDOW;
    }

    void dropFront(unsigned int count) {
        for (unsigned int c = 0; c < m_curves.size(); ++c)
            m_curves[c].erase(m_curves[c].begin(), m_curves[c].begin() + count);
        m_base += count;
    }

    void makeRoomFor(unsigned int time) {
        if (length() == 0)
            m_base = time;
        unsigned int offset = time - m_base;
        unsigned int window = effectiveWindow();
        // Worked case with window 300, base 1000 and 300 samples: time 1300 gives offset 300, and
        // 301 − 300 = 1 < 300, so one sample is dropped, the base becomes 1001 and the new sample
        // lands at index 299. Time 1700 gives 401 ≥ 300 and starts afresh.
        if (offset >= window) {
            // This test also means offset + 1 − window is below length(), so dropFront never
            // erases more than the curves hold.
            if (offset + 1 - length() < window) {
                dropFront(offset + 1 - window);
                offset = window - 1;
            } else {
                // Back in time (wrapped to a huge offset) or a whole window ahead.
                m_base = time;
                for (unsigned int c = 0; c < m_curves.size(); ++c)
                    m_curves[c].clear();
                offset = 0;
            }
        }
        // Slots between the last sample and this one are filled with GRAPH_NO_VALUE, so skipped
        // seconds show as gaps.
        if (offset >= length())
            for (unsigned int c = 0; c < m_curves.size(); ++c)
                m_curves[c].resize(offset + 1, GRAPH_NO_VALUE);
        // Reapplies the clamp so no curve holds more than the effective window.
        setWindow(m_window);
    }

    vector<vector<unsigned long long>> m_curves;
    unsigned int m_base;
    unsigned int m_window;
    Reference<IConvertor> m_convertor;
};

// The smallest of 32, 64, 128... not below the value.
unsigned long long roundedMaximum(unsigned long long largest) {
    unsigned long long maximum = 32;
    // Stops at 2^63, the last doubling that cannot overflow, and any larger value gets the full
    // 64-bit maximum. Examples: 100 gives 128 and 0 gives 32.
    while (maximum < largest && maximum <= (~0ULL >> 1))
        maximum <<= 1;
    return maximum < largest ? ~0ULL : maximum;
}

class ArrayGraphModel : public IGraphModel {
public:
    ArrayGraphModel(vector<unsigned int>* rows, unsigned int curves, IConvertor* convertor,
                    unsigned int offset, unsigned int fixedMaximum)
        : m_rows(rows), m_curves(curves), m_convertor(convertor), m_offset(offset),
          m_fixedMaximum(fixedMaximum) {}

    unsigned int getCurveCount() override { return m_curves; }

    Rect getRange() override { return Rect(0, 0, static_cast<int>(rowCount()), 0); }

    unsigned long long getMaxValue() override {
        // A non-zero fixed maximum wins. Otherwise the largest offset value over all whole rows is
        // used, rounded up.
        if (m_fixedMaximum != 0)
            return m_fixedMaximum;
        unsigned long long largest = 0;
        unsigned int rows = rowCount();
        for (unsigned int row = 0; row < rows; ++row)
            for (unsigned int c = 0; c < m_curves; ++c)
                if (getValue(c, row) > largest)
                    largest = getValue(c, row);
        return roundedMaximum(largest);
    }

    // The caller fills the rows, so the window and setValue are ignored.
    void setWindow(unsigned int) override {}

    unsigned long long getValue(unsigned int curve, unsigned int row) override {
        if (curve >= m_curves || row >= rowCount())
            return GRAPH_NO_VALUE;
        // Word 0 of a row is its uptime and curve c sits at word c + 1. With 2 curves (row width
        // 3), row 1 curve 1 is word 5.
        unsigned int stored = (*m_rows)[row * rowWidth() + curve + 1];
        // The offset is added in 32 bits and wraps there, so a value read inside the range never
        // equals GRAPH_NO_VALUE.
        return static_cast<unsigned int>(stored + m_offset);
    }

    string formatValue(unsigned long long value) override {
        // Undoes the offset so the convertor sees the word as stored, as an unsigned int.
        unsigned int stored = static_cast<unsigned int>(value) - m_offset;
        return m_convertor ? m_convertor->toString(&stored) : string();
    }

    string formatTime(unsigned int row) override {
        if (row >= rowCount())
            return string();
        return momentText(momentOfUptime((*m_rows)[row * rowWidth()]), false, false);
    }

    void setValue(unsigned int, unsigned int, unsigned long long) override {}

private:
    unsigned int rowWidth() const { return m_curves + 1; }
    // Null rows give no rows, and a trailing partial row is ignored.
    unsigned int rowCount() const { return m_rows ? m_rows->size() / rowWidth() : 0; }

    vector<unsigned int>* m_rows;
    unsigned int m_curves;
    Reference<IConvertor> m_convertor;
    unsigned int m_offset;
    unsigned int m_fixedMaximum;
};

} // namespace

IGraphModel* createSlidingGraphModel(unsigned int curves, IConvertor* convertor) {
    return new SlidingGraphModel(curves, convertor);
}

IGraphModel* createSlidingGraphModel(unsigned int curves, string const& unit) {
    return createSlidingGraphModel(curves, postfixConvertor(bigNumberConvertor(0, ~0ULL, 0), unit));
}

IGraphModel* createDataRateGraphModel(unsigned int curves) {
    return createSlidingGraphModel(curves, bigBitrateConvertor());
}

IGraphModel* createArrayGraphModel(void* rows, unsigned int curves, IConvertor* convertor,
                                   unsigned int offset, unsigned int fixedMaximum) {
    // The model keeps this raw pointer without owning it, so the vector must stay valid for as
    // long as the model reads it.
    return new ArrayGraphModel(static_cast<vector<unsigned int>*>(rows), curves, convertor, offset,
                               fixedMaximum);
}
