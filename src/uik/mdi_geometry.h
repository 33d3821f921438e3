// The arithmetic of the MDI workspace and its panes, apart from windows: the
// pane's caption, buttons and content area, the border hit test and its
// cursor, the frame added to the content's size, where a pane is placed in
// the workspace (normal or maximised), how far a drag may move it, the
// rectangle a border drag gives, and the workspace's stacking order. The
// window code feeds in sizes it measured and the DPI-scaled lengths.
#pragma once

#include "base/geometry.h"
#include "base/vector.h"

class IWindow;

// The frame around a pane's content: 3 pixels left and top, 4 right and
// bottom, plus the caption strip at the top.
enum { MDIFrameWidth = 7, MDIFrameHeight = 7 };
// A normal pane keeps this much of its caption right of the workspace's left
// edge while dragged.
enum { MDIMinVisibleLeft = 44 };

// The caption strip in the pane's client coordinates.
Rect mdiCaptionRect(Point const& clientSize, int captionHeight);
// The close button: a square of the side at the caption's right end.
Rect mdiCloseButtonRect(Rect const& caption, int side);
// The maximise button, left of the close button.
Rect mdiMaximizeButtonRect(Rect const& caption, int side);
// Where the content goes.
Rect mdiContentArea(Point const& clientSize, int captionHeight);

// The widths of the border bands: 0.4, 0.6 and 1.2 em in pixels.
struct MDIBorderBands {
    int narrow;
    int wide;
    int corner;
};

// The edge a press at p would drag: dx, dy each -1 (left, top), 1 (right,
// bottom) or 0; (0, 0) off the border and always for a maximised pane.
Point mdiHitTestBorder(Point const& clientSize, Rect const& caption, Rect const& closeButton,
                       Point const& p, MDIBorderBands const& bands, bool maximized);

enum MDICursor {
    MDICursorArrow,
    MDICursorSizeAll,
    MDICursorSizeNS,
    MDICursorSizeWE,
    MDICursorSizeNWSE,
    MDICursorSizeNESW
};
// The sizing cursor of a direction.
MDICursor mdiCursorFor(Point const& direction);

// The size asked of the content for a size asked of the pane: widths and
// heights of 1 to 16383 lose the frame (not below 0); 0, -1 and 16384 or
// more pass unchanged.
Point mdiContentRequest(int width, int height, int captionHeight);
// The pane's size for the content's answer: the frame added, capped at 16384.
Point mdiFrameSize(Point const& contentSize, int captionHeight);

// The area a maximised pane asks its size for: the workspace's client area
// extended by 2 left, 4 top, 3 right and 4 bottom.
Rect mdiMaximizedArea(Rect const& area);
// A maximised pane's bounds: at (-2, -3), the computed size cut to the
// extended area.
Rect mdiMaximizedBounds(Rect const& extendedArea, Point const& computed);
// A normal pane's bounds from its restore bounds: cut to the area's size,
// then its top edge raised to keep the caption above the area's bottom and
// its left edge moved to keep rightMargin pixels inside the right edge (the
// opposite edges stay).
Rect mdiNormalBounds(Rect const& restore, Rect const& area, int captionHeight, int rightMargin);

// How far a caption drag by the wanted step may move a pane of these bounds
// in a workspace of that client size: the top stays inside, the caption
// above the bottom, 44 pixels right of the left edge, rightMargin pixels left
// of the right edge.
Point mdiClampMove(Point const& wanted, Rect const& bounds, Point const& workspaceSize,
                   int captionHeight, int rightMargin);
// The bounds a border drag by delta gives from the bounds at its start.
Rect mdiResizedBounds(Rect const& start, Point const& edges, Point const& delta);

// The workspace's panes in stacking order, topmost first; holds no
// references (the workspace does).
class MDIStack {
public:
    unsigned int size() const { return m_panes.size(); }
    IWindow* at(unsigned int i) const { return m_panes[i]; }
    IWindow* front() const { return m_panes.empty() ? nullptr : m_panes[0]; }
    IWindow* back() const { return m_panes.empty() ? nullptr : m_panes.back(); }
    bool contains(IWindow* pane) const;

    // On top.
    void push(IWindow* pane);
    // To index 0, the others keeping their order; false when not listed.
    bool moveToFront(IWindow* pane);
    // False when not listed.
    bool erase(IWindow* pane);
    // The topmost pane other than this one, or null.
    IWindow* firstOtherThan(IWindow* pane) const;
    // The top pane to the bottom.
    void sendFrontToBack();

private:
    int indexOf(IWindow* pane) const;

    vector<IWindow*> m_panes;
};
