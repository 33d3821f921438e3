// The num bar's samples and bands (see num_bar_model.h).
#include "widgets/num_bar_model.h"

NumBarModel::NumBarModel(int offset, int fullScale, vector<unsigned int> const& levels,
                         vector<string> const& labels)
    : m_offset(offset), m_fullScale(fullScale), m_levels(levels), m_labels(labels) {}

void NumBarModel::addValue(unsigned int value) {
    m_samples.push_back(value);
    // Only the newest 100 are kept: the 101st sample pushes out the front one.
    if (m_samples.size() > MaxSamples)
        m_samples.erase(m_samples.begin());
}

// Values and levels are compared as signed sums, so an offset cannot wrap.
long long NumBarModel::shifted(unsigned int value) const {
    return static_cast<long long>(value) + m_offset;
}

unsigned int NumBarModel::bandOf(unsigned int value) const {
    // Example: levels {10, 20}, offset -5: value 12 shifts to 7, band 0; value 30 shifts to 25,
    // band 2.
    long long t = shifted(value);
    for (unsigned int i = 0; i < m_levels.size(); ++i) {
        if (t < static_cast<long long>(m_levels[i]))
            return i;
    }
    return m_levels.size();
}

unsigned int NumBarModel::colourIndex(unsigned int band, unsigned int colourCount) const {
    if (colourCount == 0)
        return 0;
    // Bands past the last colour reuse it: band 3 with 2 colours gets index 1.
    return band < colourCount ? band : colourCount - 1;
}

int NumBarModel::barHeight(unsigned int value, int areaHeight) const {
    if (value == Gap || m_fullScale <= 0)
        return 0;
    long long t = shifted(value);
    // A shifted value below zero is taken as zero, then raised to the 1-pixel minimum.
    if (t < 0)
        t = 0;
    if (t > m_fullScale)
        t = m_fullScale;
    // Example: full scale 100, area 20: value 50 gives 10 pixels, 200 is clamped to 100 and gives
    // 20, and 1 gives 0.2, raised to 1.
    long long h = static_cast<long long>(areaHeight) * t / m_fullScale;
    return h < 1 ? 1 : static_cast<int>(h);
}

string NumBarModel::tooltip(string const& caption) const {
    if (m_samples.empty())
        return caption;
    unsigned int band = bandOf(m_samples[m_samples.size() - 1]);
    string tip = caption;
    tip += " (";
    // A band without a label gives the caption followed by " ()".
    if (band < m_labels.size())
        tip += m_labels[band];
    tip += ")";
    return tip;
}
