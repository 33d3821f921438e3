// The scroll bar window (see scroll_bar.h) over its model. All geometry is
// worked out in the bar's own frame, (across, along): the vertical bar takes
// window points as they are, the horizontal one swaps x and y.
#include <windows.h>

#include "widgets/scroll_bar.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/timer.h"
#include "widgets/listener_list.h"
#include "widgets/scroll_bar_model.h"
#include "widgets/self_hold.h"

namespace {

// m_timer holds this while no timer runs. A press on an arrow or other non-thumb part waits
// FirstDelayMs, then repeats every RepeatMs.
unsigned int const NoTimer = 0xFFFFFFFFu;
unsigned int const FirstDelayMs = 200;
unsigned int const RepeatMs = 50;
// Bitmap resources of the arrows: vertical up and down, horizontal left and right.
int const VerticalArrows[2] = {334, 335};
int const HorizontalArrows[2] = {336, 337};

class ScrollEvent : public IScrollEvent {
public:
    ScrollEvent(int type, int value) : m_type(type), m_value(value) {}
    int getType() override { return m_type; }
    int getValue() override { return m_value; }

private:
    int m_type;
    int m_value;
};

IIcon* arrowIcon(int id) {
    return loadIconFromBitmap(getInstanceHandle(), id, 0);
}

// A press sets m_pressed to the part pressed, m_grabOffset to where in it, and m_timer to the
// repeat timer; mouse moves and the timer use them, and the release clears them.
class ScrollBar : public IScrollBar {
public:
    ScrollBar()
        : m_thickness(dpiScale(16)), m_autoHide(false), m_pressed(ScrollBarModel::None),
          m_grabOffset(0), m_timer(NoTimer),
          m_timerListener(createMemberListener(this, &ScrollBar::onTimer)) {}

    void addListener(EventListener* listener) override { m_listeners.add(listener); }
    void removeListener(EventListener* listener) override { m_listeners.remove(listener); }
    int getPosition() override { return m_model.position(); }
    int getMinimum() override { return m_model.minimum(); }
    int getMaximum() override { return m_model.maximum(); }
    int getPage() override { return m_model.page(); }
    void setPosition(int position) override;
    void setRange(int minimum, int maximum, int page, bool autoHide) override;
    // The identity for the vertical bar; the horizontal subclass swaps x and y, and orienting
    // twice gives back the original point, so one call maps both ways.
    Point orient(Point const& pt) override { return pt; }
    IIcon* getFirstIcon() override {
        // Loaded once on first use and shared by all vertical bars; the horizontal class keeps its
        // own statics.
        static Reference<IIcon> icon(arrowIcon(VerticalArrows[0]));
        return icon;
    }
    IIcon* getSecondIcon() override {
        static Reference<IIcon> icon(arrowIcon(VerticalArrows[1]));
        return icon;
    }

    void realize(IWindow* parent) override { createLightweight(parent); }
    // Stopping the timer here keeps a pending tick from firing for a bar that is gone; the
    // destructor does the same.
    void destroyed() override { stopTimer(); }
    void dpiChanged() override { m_thickness = dpiScale(16); }
    Point computeSize(int width, int height) override {
        Point along = orient(Point(width, height));
        // Along the bar at least twice the thickness, room for both arrows: thickness 16 with 20
        // offered gives 32.
        int length = along.y > 2 * m_thickness ? along.y : 2 * m_thickness;
        return orient(Point(m_thickness, length));
    }
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override { return onLButtonDown(keys, pt); }
    bool onMouseMove(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;

    ~ScrollBar() override { stopTimer(); }

private:
    // Only the identity orientation maps (1, 0) to x = 1.
    bool isVertical() { return orient(Point(1, 0)).x == 1; }
    // The model's geometry for the current bounds; the bar's start in
    // window coordinates, along the bar.
    int prepareGeometry() {
        // The model is told the current length and thickness before any part is asked for, since
        // parts depend on them; every caller that needs parts calls this first.
        Rect c = getClientAreaBounds();
        Point size = orient(Point(c.width(), c.height()));
        m_model.setGeometry(size.y, m_thickness);
        return orient(Point(c.left, c.top)).y;
    }
    // A part's rectangle in window coordinates.
    Rect partRect(ScrollBarModel::Part part) {
        int start = prepareGeometry();
        Rect c = getClientAreaBounds();
        int across = orient(Point(c.left, c.top)).x;
        ScrollBarModel::Span span = m_model.part(part);
        // The span's start and length along the bar and the thickness across are turned back into
        // window coordinates.
        Point origin = orient(Point(across, start + span.start));
        Point size = orient(Point(m_thickness, span.length));
        return Rect(origin, size);
    }
    void invalidatePart(ScrollBarModel::Part part) {
        if (isRealized())
            invalidate(partRect(part), false);
    }
    void paintArrow(IDC* dc, ScrollBarModel::Part part, IIcon* icon);
    void fire(int part, int value) {
        // The holder keeps the bar alive while listeners run; each event is built by a
        // capture-less callback from args on the stack.
        Reference<IWindow> self(holdWhileCalling<IWindow>(this));
        struct Args {
            // The event type is the part's value less one.
            int type, value;
        } args = {part - 1, value};
        m_listeners.fire(
            [](void* context) -> IBase* {
                Args* a = static_cast<Args*>(context);
                return createScrollEvent(a->type, a->value);
            },
            &args);
    }
    void startTimer(unsigned int ms, void* tag, bool repeat) {
        m_timer = addTimer(ms, m_timerListener, tag, repeat);
    }
    void stopTimer() {
        if (m_timer != NoTimer)
            removeTimerByID(m_timer);
        m_timer = NoTimer;
    }
    void onTimer(IBase* event);

    ScrollBarModel m_model;
    int m_thickness;
    bool m_autoHide;
    ListenerList m_listeners;
    ScrollBarModel::Part m_pressed;
    int m_grabOffset;
    unsigned int m_timer;
    Reference<EventListener> m_timerListener;
};

class HorizontalScrollBar : public ScrollBar {
public:
    Point orient(Point const& pt) override { return Point(pt.y, pt.x); }
    IIcon* getFirstIcon() override {
        static Reference<IIcon> icon(arrowIcon(HorizontalArrows[0]));
        return icon;
    }
    IIcon* getSecondIcon() override {
        static Reference<IIcon> icon(arrowIcon(HorizontalArrows[1]));
        return icon;
    }
};

void ScrollBar::setPosition(int position) {
    // The old thumb rectangle is taken before the model moves, so both the old and the new place
    // are repainted.
    Rect before = isRealized() ? partRect(ScrollBarModel::Thumb) : Rect();
    m_model.setPosition(position);
    if (!isRealized())
        return;
    invalidate(before, false);
    invalidatePart(ScrollBarModel::Thumb);
}

void ScrollBar::setRange(int minimum, int maximum, int page, bool autoHide) {
    m_model.setRange(minimum, maximum, page);
    // m_autoHide is still the old setting here: a bar auto-hidden before is shown again when the
    // new page is above 0. Then, under the new setting, a page of 0 hides it.
    if (page > 0 && m_autoHide)
        setVisible(true);
    m_autoHide = autoHide;
    if (autoHide && page == 0)
        setVisible(false);
    // Sets the model's own position again to repaint the thumb; then the whole bar is repainted.
    setPosition(m_model.position());
    if (isRealized())
        invalidate(false);
}

void ScrollBar::paintArrow(IDC* dc, ScrollBarModel::Part part, IIcon* icon) {
    Rect r = partRect(part);
    Reference<IPen> shadow(createPen(SysColor(COLOR_BTNSHADOW)));
    Reference<IPen> light(createPen(SysColor(COLOR_BTNHIGHLIGHT)));
    Reference<IPen> dark(createPen(SysColor(COLOR_BTNFACE).brightness(90)));
    // A pressed arrow swaps the light and dark edges so it looks sunken.
    bool pressed = m_pressed == part;
    dc->selectPen(shadow);
    dc->drawRect(r);
    Rect inner = r;
    inner.narrow(Insets(1, 1, 1, 1));
    dc->selectPen(pressed ? dark : light);
    dc->drawTopLeftEdges(inner);
    dc->selectPen(pressed ? light : dark);
    dc->drawBottomRightEdges(inner);
    int size = dpiScale(16);
    // Centres the icon in the arrow box: with thickness 16 and icon 16, o is (16 + 1 - 16) / 2 =
    // 0.
    int o = (m_thickness + 1 - size) / 2;
    dc->drawIcon(r.left + o, r.top + o, icon, size);
}

void ScrollBar::paint(IDC* dc) {
    Rect c = getClientAreaBounds();
    Color face = SysColor(COLOR_BTNFACE);
    Reference<IBrush> faceBrush(createSolidBrush(face));
    Reference<IPen> shadow(createPen(SysColor(COLOR_BTNSHADOW)));
    dc->fillRect(c, faceBrush);
    dc->selectPen(shadow);
    dc->drawRect(c);
    paintArrow(dc, ScrollBarModel::FirstArrow, getFirstIcon());
    paintArrow(dc, ScrollBarModel::SecondArrow, getSecondIcon());

    prepareGeometry();
    // The track runs from the end of the first arrow, one thickness in, to the start of the
    // second.
    ScrollBarModel::Span trackSpan = {m_thickness, m_model.part(ScrollBarModel::SecondArrow).start -
                                                       m_thickness};
    int start = orient(Point(c.left, c.top)).y;
    int across = orient(Point(c.left, c.top)).x;
    Rect track(orient(Point(across, start + trackSpan.start)),
               orient(Point(m_thickness, trackSpan.length)));
    track.narrow(isVertical() ? Insets(1, 0, 2, 0) : Insets(0, 1, 0, 1));
    dc->fillRect(track, Reference<IBrush>(createSolidBrush(face.brightness(90))));

    Rect thumb = partRect(ScrollBarModel::Thumb);
    dc->fillRect(thumb, faceBrush);
    dc->selectPen(shadow);
    dc->drawRect(thumb);
    // The thumb gets raised edges except while it is dragged, when it stays flat.
    if (m_pressed != ScrollBarModel::Thumb) {
        Rect inner = thumb;
        inner.narrow(Insets(1, 1, 1, 1));
        dc->selectPen(Reference<IPen>(createPen(SysColor(COLOR_BTNHIGHLIGHT))));
        dc->drawTopLeftEdges(inner);
        dc->selectPen(Reference<IPen>(createPen(face.brightness(90))));
        dc->drawBottomRightEdges(inner);
    }
}

bool ScrollBar::onLButtonDown(int, Point const& pt) {
    int start = prepareGeometry();
    int along = orient(pt).y - start;
    ScrollBarModel::Part part = m_model.partAt(along);
    if (part == ScrollBarModel::None)
        return false;
    m_pressed = part;
    // m_grabOffset is the press's distance from the part's start; thumb drags pass it to
    // dragPosition.
    m_grabOffset = along - m_model.part(part).start;
    if (part == ScrollBarModel::FirstArrow || part == ScrollBarModel::SecondArrow ||
        part == ScrollBarModel::Thumb)
        invalidatePart(part);
    // The cursor is captured so moves and the release arrive even outside the bar.
    captureCursor();
    // Arrows and other parts fire nothing on the press itself: a one-shot timer fires after
    // FirstDelayMs, and the release fires if still over the part.
    if (part != ScrollBarModel::Thumb) {
        stopTimer();
        startTimer(FirstDelayMs, nullptr, false);
    }
    return false;
}

void ScrollBar::onTimer(IBase* event) {
    // The first, one-shot timer has a null tag: it starts the repeating timer, tagged with this,
    // and each tick fires the pressed part with value 0.
    if (!asTimerEvent(event)->getTag())
        startTimer(RepeatMs, this, true);
    if (m_pressed != ScrollBarModel::None)
        fire(m_pressed, 0);
}

bool ScrollBar::onMouseMove(int, Point const& pt) {
    if (m_pressed == ScrollBarModel::None)
        return true;
    int start = prepareGeometry();
    int along = orient(pt).y - start;
    if (m_pressed == ScrollBarModel::Thumb) {
        // Thumb + 1 makes the drag event's type the thumb's own value, one above the type of the
        // release event.
        fire(ScrollBarModel::Thumb + 1, m_model.dragPosition(along, m_grabOffset));
        return true;
    }
    // Leaving the pressed part stops the repeat; coming back starts it again after the first
    // delay.
    bool inside = m_model.part(m_pressed).contains(along) && getClientAreaBounds().includes(pt);
    if (inside && m_timer == NoTimer)
        startTimer(FirstDelayMs, nullptr, false);
    else if (!inside)
        stopTimer();
    return true;
}

bool ScrollBar::onLButtonUp(int, Point const& pt) {
    stopTimer();
    if (m_pressed == ScrollBarModel::None)
        return true;
    ScrollBarModel::Part part = m_pressed;
    // The press is cleared before repainting so the part is drawn released.
    m_pressed = ScrollBarModel::None;
    if (part == ScrollBarModel::FirstArrow || part == ScrollBarModel::SecondArrow ||
        part == ScrollBarModel::Thumb)
        invalidatePart(part);
    releaseCursor();
    int start = prepareGeometry();
    // A thumb release reports the model's position; an arrow or other part fires only when the
    // cursor is still over the part pressed.
    if (part == ScrollBarModel::Thumb)
        fire(part, m_model.position());
    else if (m_model.part(part).contains(orient(pt).y - start) &&
             getClientAreaBounds().includes(pt))
        fire(part, 0);
    return true;
}

} // namespace

IBase* createScrollEvent(int type, int value) {
    return new ScrollEvent(type, value);
}

IScrollBar* createScrollBar(bool vertical) {
    if (vertical)
        return new ScrollBar;
    return new HorizontalScrollBar;
}
