// The scroll bar's arithmetic apart from its window: the range (minimum,
// last position, page, position) and the geometry of its parts along the bar
// (arrow buttons, track, proportional thumb) with hit testing and the
// position under a dragged thumb. Coordinates run along the bar from its
// start; the window turns its points into that frame for either orientation.
#pragma once

class ScrollBarModel {
public:
    enum Part { None, FirstArrow, SecondArrow, TrackBefore, TrackAfter, Thumb };
    // The thumb never gets shorter than this, at every DPI.
    enum { MinThumb = 12 };

    // A span [start, start + length) along the bar.
    struct Span {
        int start;
        int length;
        bool contains(int b) const { return b >= start && b < start + length; }
    };

    ScrollBarModel();

    int position() const { return m_position; }
    int minimum() const { return m_minimum; }
    int lastPosition() const { return m_lastPosition; }
    int page() const { return m_page; }
    // last position + page - 1.
    int maximum() const { return m_lastPosition + m_page - 1; }

    // Clamps into [minimum, last position]; the minimum wins when the range
    // is empty. Answers whether the position changed.
    bool setPosition(int position);
    // Stores the range; page 0 (nothing to scroll) also puts the position
    // to 0. Then clamps the position.
    void setRange(int minimum, int maximum, int page);

    // Geometry of a bar `length` pixels long and `thickness` thick.
    void setGeometry(int length, int thickness);
    Span part(Part part) const;
    // The part under a point along the bar; the arrows win on the pixels
    // they share with the thumb.
    Part partAt(int b) const;
    // The position under the thumb dragged so that its start lies grabOffset
    // pixels before b.
    int dragPosition(int b, int grabOffset) const;

private:
    int usableLength() const;
    int thumbLength() const;
    int thumbOffset() const;

    int m_position;
    int m_minimum;
    int m_lastPosition;
    int m_page;
    int m_length;
    int m_thickness;
};
