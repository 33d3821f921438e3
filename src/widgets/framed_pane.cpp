// The framed pane window (see framed_pane.h) over its arithmetic.
#include <windows.h>

#include "widgets/framed_pane.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "uik/pane_window.h"
#include "widgets/widget_metrics.h"

namespace {

// The heading as drawn, with a blank on each side cutting the line.
string spacedHeading(string const& heading) {
    // The blanks count toward the width getHeadingSize measures as well, so the opaque,
    // face-coloured text background in paint cuts the etched line a blank's width on either side
    // of the heading.
    string text(" ");
    text += heading;
    text += " ";
    return text;
}

} // namespace

// m_fieldTable stays null until setCenter gets a child that answers IFieldTable. The heading goes
// straight to IWindow::setText, so no invalidate is issued here.
IFramedPane::IFramedPane(string const& heading) : m_fieldTable(nullptr) {
    IWindow::setText(heading);
}

void IFramedPane::setCenter(IWindow* child) {
    if (!child)
        return;
    m_centre = child;
    add(child);
    // This is null when the new centre has no label column. cast then stops answering
    // IFieldTable::ID and the column methods get null, so an earlier centre's table is dropped as
    // well.
    m_fieldTable = static_cast<IFieldTable*>(child->cast(IFieldTable::ID));
}

void IFramedPane::setTop(IWindow* child) {
    if (!child)
        return;
    m_top = child;
    add(child);
}

void IFramedPane::setMargins(Insets const& margins) {
    m_layout.margins = margins;
}

Point IFramedPane::getHeadingSize() {
    int width = textExtent(this, getDefaultGUIFont(), spacedHeading(getText())).x;
    // The width is measured anew in the default GUI font on each call, so nothing cached goes
    // stale when the heading changes.
    return Point(width + 8, emsToPixels(1.1f));
}

Rect IFramedPane::getFrameRect() {
    // m_topSize is whatever the last computeSize or layout wrote, so the frame allows for the top
    // child only after one of them has run.
    return m_layout.frameRect(getClientAreaBounds(), getHeadingSize(), m_topSize);
}

void IFramedPane::realize(IWindow* parent) {
    createLightweight(parent);
}

void* IFramedPane::cast(unsigned int id) {
    if (id == IFramedPane::ID)
        return static_cast<IFramedPane*>(this);
    if (id == IStatic::ID)
        return static_cast<IStatic*>(this);
    // Answered only while the centre supplied a table, so label-column alignment passes over
    // framed panes around plain children.
    if (id == IFieldTable::ID)
        return m_fieldTable ? static_cast<IFieldTable*>(this) : nullptr;
    return IWindow::cast(id);
}

Point IFramedPane::computeSize(int width, int height) {
    // Stack wrappers around the children. A missing child is passed as null so the layout leaves
    // out its space, and m_topSize is refreshed along the way.
    WindowChild top(m_top, nullptr), centre(m_centre, nullptr);
    return m_layout.computeSize(getHeadingSize(), m_top ? &top : nullptr,
                                m_centre ? &centre : nullptr, width, height, m_topSize);
}

void IFramedPane::layout() {
    WindowChild top(m_top, nullptr), centre(m_centre, nullptr);
    m_layout.layout(getHeadingSize(), m_top ? &top : nullptr, m_centre ? &centre : nullptr,
                    getClientAreaBounds(), m_topSize);
}

void IFramedPane::paint(IDC* dc) {
    Rect r = getClientAreaBounds();
    dc->setBkMode(OPAQUE);
    dc->selectFont(getDefaultGUIFont());
    Reference<IBrush> face(createSolidBrush(SysColor(COLOR_BTNFACE)));
    dc->fillRect(r, face);
    Rect frame = getFrameRect();
    // The etched line runs along the frame's top, the middle of the heading band. The heading
    // drawn afterwards with an opaque face-coloured background cuts it.
    dc->drawEdge(frame, EDGE_ETCHED, BF_TOP);
    dc->setBkColor(SysColor(COLOR_BTNFACE));
    dc->setTextColor(m_foreground);
    int x = r.left + 6;
    if (m_top && m_top->isVisible()) {
        // Blanks out the two-pixel etched line behind the top child plus 3 pixels. The heading
        // then starts after that same width.
        dc->fillRect(Rect(Point(frame.left + 6, frame.top), Point(m_topSize.x + 3, 2)), face);
        x += m_topSize.x + 3;
    }
    dc->textOut(x, r.top - 1, spacedHeading(getText()));
}

void IFramedPane::setText(string const& text) {
    if (text == getText())
        return;
    IWindow::setText(text);
    invalidate(false);
}

void IFramedPane::setForeground(Color const& color) {
    m_foreground = color;
    invalidate(false);
}

unsigned int IFramedPane::minimumColumnWidth() {
    return m_layout.minimumColumnWidth(m_fieldTable);
}

void IFramedPane::setColumnWidth(unsigned int width) {
    m_layout.setColumnWidth(m_fieldTable, width);
}

IFramedPane* createFramedPane(string const& heading) {
    return new IFramedPane(heading);
}

namespace {

class FramedPaneEvent : public IFramedPaneEvent {
public:
    FramedPaneEvent(int kind, unsigned int value) : m_kind(kind), m_value(value) {}
    int getKind() override { return m_kind; }
    unsigned int getValue() override { return m_value; }

private:
    int m_kind;
    unsigned int m_value;
};

} // namespace

IBase* createFramedPaneEvent(int kind, unsigned int value) {
    return new FramedPaneEvent(kind, value);
}
