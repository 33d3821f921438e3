// The MDI workspace and its panes: the area of the session window in which
// the inner windows live, each a captioned, movable, resizable pane that can
// be maximised inside the workspace. The workspace keeps the panes'
// stacking order and the active pane; its message filter (installed in the
// loop's MDI slot when the workspace is made) closes and cycles panes by key
// and lets a pane catch the mouse over its border even where a child covers
// it. At most one workspace exists in the process.
#pragma once

#include "uik/panes.h"

class IIcon;
struct tagMSG;

class IMDIWorkspace : public IWindow {
public:
    enum { ID = 106 };
    // Gives the pane the focus (unless it already holds it) and brings it
    // forward.
    virtual void activatePane(IWindow* pane) = 0;
    // Brings the pane forward and makes it active, without a focus change;
    // raises its native window even when it is not listed.
    virtual void bringToFront(IWindow* pane) = 0;
    // Forgets a pane that is going; the next one takes over when it was active.
    virtual void removePane(IWindow* pane) = 0;
    // Ctrl+Tab (forward) and Ctrl+Shift+Tab; nothing with fewer than two panes.
    virtual void cyclePanes(bool forward) = 0;
    // Destroys the active pane, if any.
    virtual void closeActivePane() = 0;
    // The active pane, or null.
    virtual IWindow* getActivePane() = 0;
    // The panes, topmost first.
    virtual unsigned int getPaneCount() = 0;
    virtual IWindow* getPane(unsigned int index) = 0;
};

class IMDIPane : public ISurroundedPane {
public:
    enum { ID = 104 };
    // A small window at the caption's left end (a reference is held).
    virtual void setCaptionWindow(IWindow* window) = 0;
    // Places the pane in the workspace's client area (normal or maximised).
    virtual void placeInArea(Rect const& area) = 0;
    virtual void invalidateCaption() = 0;
    // The border a press at the point would drag (see mdiHitTestBorder).
    virtual Point hitTestBorder(Point const& p) = 0;
    virtual IMDIWorkspace* getWorkspace() = 0;
    // The pane's bounds at its last layout, at 96 DPI.
    virtual Rect getBounds96() = 0;
    virtual int getCaptionHeight() = 0;
};

// The workspace, made the process-wide one; the caller adds it to its parent.
IMDIWorkspace* createMDIWorkspace();
// The process-wide workspace, or null.
IMDIWorkspace* getMDIWorkspace();
// A hidden pane with the title and a surrounded pane of those gaps as
// content; the icon is not shown.
IMDIPane* createMDIPane(string const& title, IIcon* icon, int hgap, int vgap);

// The loop's MDI filter: workspace keys, and the border capture.
bool processMDIMessage(tagMSG* msg);
