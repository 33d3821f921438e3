// MDI arithmetic (see mdi_geometry.h). Pure: every length that depends on
// the DPI or the font comes in as an argument.
#include "uik/mdi_geometry.h"

#include "uik/placement.h"

namespace {

int minOf(int a, int b) {
    return a < b ? a : b;
}
int maxOf(int a, int b) {
    return a > b ? a : b;
}

// -1 in the band at the low edge, 1 in the band at the high edge, else 0.
int bandHit(int v, int low, int high, int band) {
    // Example with low 0, high 100 and band 5: v from 0 to 4 gives -1, v from 95 to 99 gives 1,
    // and v 100 or more gives 0. When the band is wider than half the span, both tests can match,
    // and the low edge wins because it is tested first.
    if (low <= v && v < low + band)
        return -1;
    if (high - band <= v && v < high)
        return 1;
    return 0;
}

int contentRequest(int size, int frame) {
    // Only real sizes lose the frame. Example: 200 with a frame of 7 asks 193, and 5 asks 0 after
    // the clamp. The values 0, -1 and MaximumWindowSize or more reach the content unchanged.
    if (size >= 1 && size < MaximumWindowSize)
        return maxOf(size - frame, 0);
    return size;
}

} // namespace

Rect mdiCaptionRect(Point const& clientSize, int captionHeight) {
    // The second Point is a size. Example: a client 300 wide with a caption height of 20 gives a
    // strip from (2, 2) that is 296 wide and 20 tall, so its right edge is at 298.
    return Rect(Point(2, 2), Point(clientSize.x - 4, captionHeight));
}

Rect mdiCloseButtonRect(Rect const& caption, int side) {
    // The square sits 3 pixels in from the caption's right edge and is centred vertically.
    // Example: caption right 298, top 2, height 20 and side 15 give the origin (280, 4).
    Point origin(caption.right - side - 3, caption.top + (caption.height() - side) / 2);
    return Rect(origin, Point(side, side));
}

Rect mdiMaximizeButtonRect(Rect const& caption, int side) {
    // One side plus a 2-pixel gap further left. With the numbers above, it starts at x 263.
    return mdiCloseButtonRect(caption, side).moveBy(-(side + 2), 0);
}

Rect mdiContentArea(Point const& clientSize, int captionHeight) {
    // The four-int form takes edges. The frame is 3 pixels on the left and top and 4 on the right
    // and bottom, which together make MDIFrameWidth and MDIFrameHeight of 7. Example: 300 by 200
    // with a caption of 20 gives (3, 23) to (296, 196).
    return Rect(3, 3 + captionHeight, clientSize.x - 4, clientSize.y - 4);
}

Point mdiHitTestBorder(Point const& clientSize, Rect const& caption, Rect const& closeButton,
                       Point const& p, MDIBorderBands const& bands, bool maximized) {
    if (maximized)
        return Point(0, 0);
    int across = bands.narrow; // the bands at the left and right edges
    int down = bands.wide;     // the bands at the top and bottom edges
    // Over the caption the top band narrows, which leaves most of the caption free for dragging.
    // The side bands widen there, except over the close button, which keeps the narrow band.
    if (caption.includes(p)) {
        down = bands.narrow;
        if (!closeButton.includes(p))
            across = bands.wide;
    }
    Point hit(bandHit(p.x, 0, clientSize.x, across), bandHit(p.y, 0, clientSize.y, down));
    if (hit.x == 0 && hit.y == 0)
        return hit;
    // Near a corner the wider bands make the hit diagonal.
    if (hit.x == 0)
        hit.x = bandHit(p.x, 0, clientSize.x, bands.corner);
    if (hit.y == 0)
        hit.y = bandHit(p.y, 0, clientSize.y, bands.corner);
    return hit;
}

MDICursor mdiCursorFor(Point const& d) {
    if (d.x != 0 && d.y == 0)
        return MDICursorSizeWE;
    // Equal signs, (1, 1) or (-1, -1), mean the main diagonal. Mixed signs mean the other
    // diagonal.
    if (d.x != 0)
        return d.x == d.y ? MDICursorSizeNWSE : MDICursorSizeNESW;
    if (d.y != 0)
        return MDICursorSizeNS;
    return MDICursorArrow;
}

Point mdiContentRequest(int width, int height, int captionHeight) {
    return Point(contentRequest(width, MDIFrameWidth),
                 contentRequest(height, captionHeight + MDIFrameHeight));
}

Point mdiFrameSize(Point const& contentSize, int captionHeight) {
    return Point(minOf(contentSize.x + MDIFrameWidth, MaximumWindowSize),
                 minOf(contentSize.y + captionHeight + MDIFrameHeight, MaximumWindowSize));
}

Rect mdiMaximizedArea(Rect const& area) {
    Rect extended = area;
    return extended.extend(Insets(2, 4, 3, 4));
}

Rect mdiMaximizedBounds(Rect const& extendedArea, Point const& computed) {
    // The origin (-2, -3) puts the outline outside the workspace's client area. Example: an
    // extended width of 306 and a computed width of 400 give 306.
    return Rect(Point(-2, -3), Point(minOf(computed.x, extendedArea.width()),
                                     minOf(computed.y, extendedArea.height())));
}

Rect mdiNormalBounds(Rect const& restore, Rect const& area, int captionHeight, int rightMargin) {
    Rect r(Point(restore.left, restore.top),
           Point(minOf(restore.width(), area.width()), minOf(restore.height(), area.height())));
    // Example: with an area bottom of 500, a caption of 20 and a restore top of 490, the top
    // becomes 480. The height was already cut, so the bottom moves up with it.
    r.top = minOf(r.top, area.bottom - captionHeight);
    r.left = minOf(r.left, area.right - rightMargin);
    return r;
}

Point mdiClampMove(Point const& wanted, Rect const& bounds, Point const& workspaceSize,
                   int captionHeight, int rightMargin) {
    // Example: with a top of 10 and a wanted dy of -30, the result is max(-30, -10) = -10, so the
    // top stops at 0.
    int dy = maxOf(wanted.y, -bounds.top);
    dy = minOf(dy, workspaceSize.y - (captionHeight + bounds.top));
    // The right edge may not go further left than MDIMinVisibleLeft.
    int dx = maxOf(wanted.x, MDIMinVisibleLeft - bounds.right);
    dx = minOf(dx, workspaceSize.x - bounds.left - rightMargin);
    return Point(dx, dy);
}

Rect mdiResizedBounds(Rect const& start, Point const& edges, Point const& delta) {
    // Only the edges that the press picked move. A 0 direction leaves both edges of that axis as
    // they were.
    Rect r = start;
    if (edges.x < 0)
        r.left += delta.x;
    else if (edges.x > 0)
        r.right += delta.x;
    if (edges.y < 0)
        r.top += delta.y;
    else if (edges.y > 0)
        r.bottom += delta.y;
    return r;
}

int MDIStack::indexOf(IWindow* pane) const {
    // A linear search that answers the first match. All the members below that look up a pane act
    // on that first entry only.
    for (unsigned int i = 0; i < m_panes.size(); ++i)
        if (m_panes[i] == pane)
            return static_cast<int>(i);
    return -1;
}

bool MDIStack::contains(IWindow* pane) const {
    return indexOf(pane) >= 0;
}

void MDIStack::push(IWindow* pane) {
    // A new pane goes on top. No check is made for an entry already present.
    m_panes.insert(m_panes.begin(), pane);
}

bool MDIStack::moveToFront(IWindow* pane) {
    int i = indexOf(pane);
    if (i < 0)
        return false;
    m_panes.erase(m_panes.begin() + i);
    m_panes.insert(m_panes.begin(), pane);
    return true;
}

bool MDIStack::erase(IWindow* pane) {
    int i = indexOf(pane);
    if (i < 0)
        return false;
    m_panes.erase(m_panes.begin() + i);
    return true;
}

IWindow* MDIStack::firstOtherThan(IWindow* pane) const {
    for (unsigned int i = 0; i < m_panes.size(); ++i)
        if (m_panes[i] != pane)
            return m_panes[i];
    return nullptr;
}

void MDIStack::sendFrontToBack() {
    // Cycling: [A, B, C] becomes [B, C, A]. Fewer than two panes leaves the list unchanged.
    if (m_panes.size() < 2)
        return;
    IWindow* top = m_panes[0];
    m_panes.erase(m_panes.begin());
    m_panes.push_back(top);
}
