// The field pane window (see field_pane.h) over its arithmetic. The child
// array holds the references; the row table holds plain pointers, and a
// window that leaves the pane leaves its row.
#include "widgets/field_pane.h"

#include "uik/dpi.h"
#include "uik/field_table.h"
#include "uik/pane_window.h"
#include "widgets/field_layout.h"
#include "widgets/scroll_bar.h"

namespace {

// label may be the SameLabel marker; holds looks only at field and trailing child, so a label
// window is never an insertion anchor.
struct Row {
    IWindow* label;
    IWindow* field;
    IWindow* third;
    bool holds(IWindow* w) const { return field == w || third == w; }
};

// Only a real label window is added as a child and wrapped for the arithmetic; the marker never
// is.
bool isLabelWindow(IWindow* label) {
    return label && label != SameLabel;
}

// The pane's scroll bar as the arithmetic sees it: showing it stops the top
// window from growing with the form, so a long form scrolls instead.
class BarAdapter : public IFieldScrollBar {
public:
    BarAdapter(IScrollBar* bar, IWindow* pane, IBoundsContext* context)
        : m_bar(bar), m_pane(pane), m_context(context) {}
    bool isVisible() override { return m_bar->isVisible(); }
    int getPosition() override { return m_bar->getPosition(); }
    int getMaximum() override { return m_bar->getMaximum(); }
    Point computeSize(int width, int height) override { return m_bar->computeSize(width, height); }
    // Placement goes through the bounds context of the current layout pass; computeSize builds the
    // adapter with a null context.
    void place(Rect const& bounds) override { m_bar->setBounds(m_context, bounds, 0); }
    void setPosition(int position) override { m_bar->setPosition(position); }
    void setRange(int minimum, int maximum, int page) override {
        m_bar->setRange(minimum, maximum, page, false);
    }
    // Hiding the bar lets the top window grow with the form again; with no top parent only the bar
    // changes.
    void show(bool shown) override {
        m_bar->setVisible(shown);
        if (IWindow* top = m_pane->getTopParent())
            top->blockAutoExpand(shown);
    }

private:
    IScrollBar* m_bar;
    IWindow* m_pane;
    IBoundsContext* m_context;
};

class FieldPane : public IFieldPane, public IFieldTable {
public:
    // Insets of one em, less a pixel on two sides; a scrollable pane adds its bar hidden as a
    // child, outside the row table, and listens to it through onScroll.
    explicit FieldPane(bool scrollable) {
        int e = emsToPixels(1.0f);
        m_layout.insets = Insets(e, e, e - 1, e - 1);
        if (scrollable) {
            m_bar = createScrollBar(true);
            m_barListener = createMemberListener(this, &FieldPane::onScroll);
            m_bar->addListener(m_barListener);
            m_bar->setVisible(false);
            add(m_bar);
        }
    }

    // IFieldPane
    void setInsets(Insets const& insets) override { m_layout.insets = insets; }
    void setFill(bool fill) override { m_layout.fill = fill; }
    // rowHolding answers -1 for a null or unknown anchor, which appends; otherwise the row goes
    // right after the anchor's row.
    void insertAfter(IWindow* label, IWindow* field, IWindow* third, IWindow* after) override {
        int i = rowHolding(after);
        insertRow(i < 0 ? m_rows.size() : static_cast<unsigned int>(i) + 1, label, field, third);
    }
    void insertWideAfter(IWindow* wide, IWindow* after) override {
        int i = rowHolding(after);
        insertWide(i < 0 ? m_rows.size() : static_cast<unsigned int>(i) + 1, wide);
    }
    void insertBefore(IWindow* label, IWindow* field, IWindow* third, IWindow* before) override {
        int i = rowHolding(before);
        insertRow(i < 0 ? m_rows.size() : static_cast<unsigned int>(i), label, field, third);
    }
    void insertWideBefore(IWindow* wide, IWindow* before) override {
        int i = rowHolding(before);
        insertWide(i < 0 ? m_rows.size() : static_cast<unsigned int>(i), wide);
    }
    // Only the first row with that field changes; the label is not made a child here.
    void setLabel(IWindow* field, IWindow* label) override {
        for (unsigned int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].field == field) {
                m_rows[i].label = label;
                return;
            }
        }
    }
    // A wide row before it answers null, as its field is null.
    IWindow* getPreviousField(IWindow* field) override {
        for (unsigned int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].field == field)
                return i > 0 ? m_rows[i - 1].field : nullptr;
        }
        return nullptr;
    }

    // IFieldTable
    unsigned int minimumColumnWidth() override {
        Children c(this, nullptr);
        return m_layout.minimumColumnWidth(c.rows);
    }
    void setColumnWidth(unsigned int width) override { m_layout.columnWidth = width; }

    // IWindow
    void realize(IWindow* parent) override { createLightweight(parent); }
    void* cast(unsigned int id) override {
        if (id == IFieldPane::ID)
            return static_cast<IFieldPane*>(this);
        if (id == IFieldTable::ID)
            return static_cast<IFieldTable*>(this);
        return IWindow::cast(id);
    }
    void remove(IWindow* child) override;
    void onChildFocus(IWindow* child) override;
    // Both cached widths were measured at the old scale; an enclosing pane sets columnWidth again
    // and the next computeSize recomputes trailingWidth.
    void dpiChanged() override {
        m_layout.columnWidth = 0;
        m_layout.trailingWidth = 0;
    }
    Point computeSize(int width, int height) override {
        Children c(this, nullptr);
        // The gap is recomputed from emsToPixels on each measurement and pass.
        m_layout.gap = emsToPixels(0.3f);
        BarAdapter bar(m_bar, this, nullptr);
        return m_layout.computeSize(c.rows, m_bar ? &bar : nullptr, width, height);
    }
    int getBaseline(int height) override {
        Children c(this, nullptr);
        return m_layout.getBaseline(c.rows, height);
    }
    // layoutRows answers false when the bar's position or visibility changed the row area, so one
    // more pass runs; there are at most two.
    void layout() override {
        if (isVisible() && !layoutRows(false))
            layoutRows(false);
    }

private:
    // The row table as the arithmetic's rows, for one question or one pass.
    struct Children {
        Children(FieldPane* pane, IBoundsContext* context) {
            // Three slots per row (label, field, trailing child at most) keep kids from
            // reallocating, so the pointers into kids stored in rows stay valid while rows is
            // used.
            kids.reserve(3 * pane->m_rows.size());
            for (unsigned int i = 0; i < pane->m_rows.size(); ++i) {
                Row const& row = pane->m_rows[i];
                FieldRow r;
                // The marker becomes the sameLabel flag and is never wrapped.
                r.sameLabel = row.label == SameLabel;
                r.label = isLabelWindow(row.label) ? wrap(row.label, context) : nullptr;
                r.field = row.field ? wrap(row.field, context) : nullptr;
                r.third = row.third ? wrap(row.third, context) : nullptr;
                rows.push_back(r);
            }
        }
        PaneChild* wrap(IWindow* w, IBoundsContext* context) {
            kids.push_back(WindowChild(w, context));
            return &kids[kids.size() - 1];
        }
        vector<WindowChild> kids;
        FieldRows rows;
    };

    bool layoutRows(bool keepPosition) {
        // One bounds context for the whole pass, shared by every child and the bar's placement.
        Reference<IBoundsContext> context(createBoundsContext());
        Children c(this, context);
        m_layout.gap = emsToPixels(0.3f);
        BarAdapter bar(m_bar, this, context);
        return m_layout.layoutRows(c.rows, m_bar ? &bar : nullptr, getClientAreaBounds(),
                                   keepPosition);
    }
    int rowHolding(IWindow* w) {
        if (!w)
            return -1;
        for (unsigned int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].holds(w))
                return static_cast<int>(i);
        }
        return -1;
    }
    void insertRow(unsigned int at, IWindow* label, IWindow* field, IWindow* third);
    void insertWide(unsigned int at, IWindow* wide) {
        // A row with only a trailing child is what FieldRow::isWide takes for a wide row.
        Row row = {nullptr, nullptr, wide};
        m_rows.insert(m_rows.begin() + at, row);
        add(wide);
    }
    void onScroll(IBase* event);

    vector<Row> m_rows;
    FieldLayout m_layout;
    Reference<IScrollBar> m_bar;
    Reference<EventListener> m_barListener;
};

void FieldPane::insertRow(unsigned int at, IWindow* label, IWindow* field, IWindow* third) {
    // The windows become children first; the marker is not a window and is skipped.
    if (isLabelWindow(label))
        add(label);
    if (field)
        add(field);
    if (third)
        add(third);
    // The new field and trailing child come before the row now at that
    // place in the child order, which is the focus order.
    if (at < m_rows.size()) {
        // The reference is the row now at that place, through its field or else its trailing
        // child; with neither, the new windows keep the order add gave them.
        IWindow* reference = m_rows[at].field ? m_rows[at].field : m_rows[at].third;
        if (reference) {
            if (field)
                field->setZOrder(reference->getZOrder());
            if (third)
                third->setZOrder(reference->getZOrder());
        }
    }
    Row row = {label, field, third};
    m_rows.insert(m_rows.begin() + at, row);
}

void FieldPane::remove(IWindow* child) {
    // With no children left the row table is simply emptied.
    if (getChildrenCount() == 0) {
        m_rows.clear();
        return;
    }
    IWindow::remove(child);
    for (unsigned int i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (row.label == child)
            row.label = nullptr;
        else if (row.field == child)
            row.field = nullptr;
        else if (row.third == child)
            row.third = nullptr;
        else
            continue;
        // Only the first row holding the child loses that slot; the row goes once it has no field,
        // no trailing child and no label window, so a row left with only the marker goes too.
        if (!row.field && !row.third && !isLabelWindow(row.label))
            m_rows.erase(m_rows.begin() + i);
        return;
    }
}

void FieldPane::onChildFocus(IWindow* child) {
    // Acts only for a focused child with empty bounds, which hideRow gives rows scrolled out of
    // view, and only while the bar shows.
    if (!child->getBounds().isEmpty() || !m_bar || !m_bar->isVisible())
        return;
    // k is the focused field's visible index, with visibility judged like
    // FieldLayout::isRowVisible; shownRows counts rows whose field or wide child has bounds. A
    // focused label or trailing child matches no row, so nothing scrolls.
    int k = -1, shownRows = 0, visibleIndex = 0;
    for (unsigned int i = 0; i < m_rows.size(); ++i) {
        Row const& row = m_rows[i];
        IWindow* main = row.field ? row.field : row.third;
        bool visible = row.field ? row.field->isVisible()
                                 : isLabelWindow(row.label) || row.label == SameLabel ||
                                       (row.third && row.third->isVisible());
        if (!visible)
            continue;
        if (row.field == child)
            k = visibleIndex;
        if (main && !main->getBounds().isEmpty())
            ++shownRows;
        ++visibleIndex;
    }
    if (k < 0)
        return;
    // The bar moves first; layout then lays out from it without keeping the position.
    m_bar->setPosition(FieldLayout::positionToShow(k, m_bar->getPosition(), shownRows));
    layout();
}

void FieldPane::onScroll(IBase* event) {
    IScrollEvent* scroll = asScrollEvent(event);
    int position = m_bar->getPosition();
    int target = FieldLayout::scrollTarget(scroll->getType(), scroll->getValue(), position,
                                           m_bar->getMaximum());
    // An event that moves nothing lays out nothing.
    if (target == position)
        return;
    m_bar->setPosition(target);
    // Both passes keep the position, so the scroll-back in FieldLayout::layoutRows does not undo
    // the scroll.
    if (!layoutRows(true))
        layoutRows(true);
}

} // namespace

IFieldPane* createFieldPane(bool scrollable) {
    return new FieldPane(scrollable);
}
