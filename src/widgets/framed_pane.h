// The framed pane: the toolkit's group box, a heading on an etched line with
// one centre child (usually a field pane) below it and an optional small top
// child beside the heading. Forms build every titled group of fields with
// createFramedPane(heading) and setCenter(pane). It answers cast ids 107
// (itself), 6 (IStatic: the heading and its colour) and, while its centre
// has one, 109 (IFieldTable), through which label columns of framed groups
// line up. Views of other layers derive their own framed panes from it.
#pragma once

#include "uik/field_table.h"
#include "uik/window.h"
#include "widgets/framed_layout.h"
#include "widgets/static_face.h"

class IFramedPane : public IWindow, public IFieldTable, public IStatic {
public:
    enum { ID = 107 };
    explicit IFramedPane(string const& heading);

    // Adds the child and takes it as the centre (and its label-column
    // face); an earlier centre stays a child but is no longer laid out.
    // Null does nothing.
    void setCenter(IWindow* child);
    // Adds the child beside the heading. Null does nothing.
    void setTop(IWindow* child);
    // Pixels, not scaled with the DPI; set before the first layout.
    void setMargins(Insets const& margins);
    // (width of " " + heading + " " + 8, emsToPixels(1.1)), measured anew.
    Point getHeadingSize();
    // The client area with its top at the middle of the heading band.
    Rect getFrameRect();

    void realize(IWindow* parent) override;
    void paint(IDC* dc) override;
    void* cast(unsigned int id) override;
    void layout() override;
    Point computeSize(int width, int height) override;
    // The heading; the layout is not redone.
    void setText(string const& text) override;
    void setForeground(Color const& color) override;
    unsigned int minimumColumnWidth() override;
    void setColumnWidth(unsigned int width) override;

private:
    FramedLayout m_layout;
    Color m_foreground;
    Reference<IWindow> m_centre;
    Reference<IWindow> m_top;
    IFieldTable* m_fieldTable;
    Point m_topSize;
};

IFramedPane* createFramedPane(string const& heading);

// The event a framed pane derived by another layer hands its listeners when
// it tells them of a change: a kind and a 32-bit value.
class IFramedPaneEvent : public IBase {
public:
    virtual int getKind() = 0;
    virtual unsigned int getValue() = 0;
};

IBase* createFramedPaneEvent(int kind, unsigned int value);
