// The num bar's history and level bands apart from its window: the last 100
// samples (a gap is all bits set), which band a value falls in, the bar
// heights, and the tooltip text. Levels, labels and colours come from the
// device's descriptors: a full scale of 0 or less draws no bars, and a label
// or colour missing for a band reads as an empty label and the last colour.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class NumBarModel {
public:
    enum { MaxSamples = 100 };
    static unsigned int const Gap = 0xFFFFFFFFu;

    NumBarModel(int offset, int fullScale, vector<unsigned int> const& levels,
                vector<string> const& labels);

    // Appends a sample, dropping the oldest beyond 100.
    void addValue(unsigned int value);
    vector<unsigned int> const& samples() const { return m_samples; }

    // The index of the first level with value + offset < level; the number
    // of levels when the value reaches every level.
    unsigned int bandOf(unsigned int value) const;
    // The colour index of the band, for a list of colourCount colours: the
    // band's own, or the last colour (0 for a list of one or none).
    unsigned int colourIndex(unsigned int band, unsigned int colourCount) const;
    // The bar height for a sample in an area that high: at least 1 pixel;
    // 0 (no bar) for a gap or a full scale of 0 or less.
    int barHeight(unsigned int value, int areaHeight) const;
    // The caption, with " (" label ")" of the newest sample's band.
    string tooltip(string const& caption) const;

private:
    long long shifted(unsigned int value) const;

    int m_offset;
    int m_fullScale;
    vector<unsigned int> m_levels;
    vector<string> m_labels;
    vector<unsigned int> m_samples;
};
