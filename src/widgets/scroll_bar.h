// The toolkit's own scroll bar: two arrow buttons, a track and a
// proportional thumb, turning presses, auto-repeat (after 200 ms, then every
// 50 ms) and thumb drags into scroll events for its listeners. The bar never
// scrolls anything itself and moves only through setPosition: its owners
// (the field pane, the drop-down list, the table) answer each event.
#pragma once

#include "uik/window.h"

class IIcon;

// Types: 0 first arrow (a step back), 1 second arrow (a step forward), 2 page
// back, 3 page forward, 4 thumb released (value: the bar's position), 5
// thumb moved (value: the position under the thumb). Owners may give more
// types meaning of their own (the field pane: 6 first row, 7 last row).
class IScrollEvent : public IBase {
public:
    enum Type { FirstArrow, SecondArrow, PageBack, PageForward, ThumbReleased, ThumbMoved };
    virtual int getType() = 0;
    virtual int getValue() = 0;
};

inline IScrollEvent* asScrollEvent(IBase* event) {
    return static_cast<IScrollEvent*>(event);
}

IBase* createScrollEvent(int type, int value);

class IScrollBar : public IWindow {
public:
    virtual void addListener(EventListener* listener) = 0;
    // Removes the first equal entry.
    virtual void removeListener(EventListener* listener) = 0;
    virtual int getPosition() = 0;
    virtual int getMinimum() = 0;
    // The last position + page - 1.
    virtual int getMaximum() = 0;
    virtual int getPage() = 0;
    // Clamped into the range; repaints the thumb; sends no event.
    virtual void setPosition(int position) = 0;
    // Page 0: nothing to scroll. With autoHide the bar hides while page is 0
    // and shows again with the next page above 0.
    virtual void setRange(int minimum, int maximum, int page, bool autoHide) = 0;
    // The point in the bar's frame: (across, along).
    virtual Point orient(Point const& pt) = 0;
    virtual IIcon* getFirstIcon() = 0;
    virtual IIcon* getSecondIcon() = 0;
};

// true: a vertical bar; false: a horizontal one.
IScrollBar* createScrollBar(bool vertical);
