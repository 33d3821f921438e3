// The scroll bar's range and geometry (see scroll_bar_model.h).
#include "widgets/scroll_bar_model.h"

ScrollBarModel::ScrollBarModel()
    : m_position(0), m_minimum(0), m_lastPosition(0), m_page(0), m_length(0), m_thickness(0) {}

bool ScrollBarModel::setPosition(int position) {
    int p = position < m_lastPosition ? position : m_lastPosition;
    if (p < m_minimum)
        p = m_minimum;
    if (p == m_position)
        return false;
    m_position = p;
    return true;
}

void ScrollBarModel::setRange(int minimum, int maximum, int page) {
    m_minimum = minimum;
    m_lastPosition = page > 0 ? maximum - page + 1 : 0;
    m_page = page;
    if (page == 0)
        m_position = 0;
    setPosition(m_position);
}

void ScrollBarModel::setGeometry(int length, int thickness) {
    m_length = length;
    m_thickness = thickness;
}

// The length the thumb can take: the track plus the pixel it shares with
// each arrow button.
int ScrollBarModel::usableLength() const {
    return m_length - 2 * m_thickness + 2;
}

int ScrollBarModel::thumbLength() const {
    int usable = usableLength();
    if (m_lastPosition <= 0)
        return usable;
    long long total = static_cast<long long>(m_lastPosition) + m_page;
    if (total <= 0)
        return usable;
    long long proportional = (static_cast<long long>(m_page) * usable + total / 2) / total;
    return proportional > MinThumb ? static_cast<int>(proportional) : MinThumb;
}

// A thumb that fills the usable length (or overfills it, on a bar too short
// for the minimum thumb) has no room to travel and stays at the start.
int ScrollBarModel::thumbOffset() const {
    int room = usableLength() - thumbLength();
    if (room <= 0 || m_lastPosition <= 0 || m_position <= 0)
        return 0;
    long long offset = static_cast<long long>(room) * m_position / m_lastPosition;
    return offset < room ? static_cast<int>(offset) : room;
}

ScrollBarModel::Span ScrollBarModel::part(Part which) const {
    int t = m_thickness;
    int trackEnd = m_length - t;
    int thumbStart = t - 1 + thumbOffset();
    int thumbEnd = thumbStart;
    int room = usableLength() - thumbOffset();
    int length = thumbLength();
    thumbEnd += length < room ? length : room;
    switch (which) {
    case FirstArrow:
        return Span{0, t};
    case SecondArrow:
        return Span{m_length - t, t};
    case TrackBefore:
        return Span{t, thumbStart > t ? thumbStart - t : 0};
    case TrackAfter:
        return Span{thumbEnd, trackEnd > thumbEnd ? trackEnd - thumbEnd : 0};
    case Thumb:
        return Span{thumbStart, thumbEnd > thumbStart ? thumbEnd - thumbStart : 0};
    default:
        return Span{0, 0};
    }
}

ScrollBarModel::Part ScrollBarModel::partAt(int b) const {
    Part const order[] = {FirstArrow, SecondArrow, Thumb, TrackBefore, TrackAfter};
    for (Part p : order) {
        if (part(p).contains(b))
            return p;
    }
    return None;
}

int ScrollBarModel::dragPosition(int b, int grabOffset) const {
    int span = (m_length - 2 * m_thickness) - thumbLength();
    // No room to travel: every drag gives the minimum.
    if (span <= 0)
        return m_minimum;
    long long d = static_cast<long long>(b) - grabOffset - m_thickness;
    long long p = (d * m_lastPosition + span / 2) / span;
    if (p > m_lastPosition)
        p = m_lastPosition;
    if (p < m_minimum)
        p = m_minimum;
    return static_cast<int>(p);
}
