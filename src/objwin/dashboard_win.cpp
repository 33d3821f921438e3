// The dashboard window (see dashboard.h): the registered applet kinds, the
// shown applet windows placed right to left (dashboard_strip.h), their
// context menus, drag reordering within the strip, the marker that names
// the applets left out for lack of room, and the "dboard" settings. One
// dashboard exists at a time; addToDashboard registers with it.
#include <windows.h>

#include "objwin/dashboard.h"

#include "objwin/dashboard_strip.h"
#include "values/convertor.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/menu.h"
#include "uik/ole.h"
#include "uik/pack.h"
#include "uik/settings_manager.h"
#include "uik/settings_message.h"
#include "uik/tooltip.h"

namespace {

// Height computeSize asks for while no applet is shown; once any is shown, the tallest applet's
// wanted height replaces it, even when smaller.
int const MIN_HEIGHT = 16;
// DROPEFFECT_MOVE.
unsigned int const MOVE_EFFECT = 2;
// Menu ids of the left-out marker's menu: the applet at list position p
// answers FIRST_LEFT_OUT + p.
unsigned int const FIRST_LEFT_OUT = 20000;
// Room around the marker's text.
int const MARKER_PADDING = 6;

// One registered applet kind. Its index in m_registered is the applet number used everywhere else:
// ShownApplet::applet, the menu id DASHBOARD_FIRST_APPLET + index, and the name list that restore
// matches saved records against.
struct RegisteredApplet {
    string name;
    Reference<IApplet> applet;
};

// A shown window and the registered index it came from. A vector of these is the strip order, and
// moves to position 0 are how the left-out menu brings an applet in.
struct ShownApplet {
    Reference<IWindow> window;
    unsigned int applet;
};

class Dashboard;
// Set by each constructor and cleared by a destructor only while it still points at that
// dashboard. A newer dashboard therefore takes over addToDashboard, and destroying an older one
// leaves the newer one in place.
Dashboard* g_dashboard = nullptr;

class Dashboard : public IDashboard, public IPersistent, public IPasteHooks, public ICopyHooks {
public:
    // -1 in m_dragSource and m_dropMarker means no drag is running and no insertion line is drawn.
    Dashboard() : m_dragSource(-1), m_dropMarker(-1), m_persistent(false) { g_dashboard = this; }
    // The flag keeps the destructor from unregistering a dashboard that was never realized and so
    // never registered.
    ~Dashboard() override {
        if (m_persistent)
            unregisterPersistent(this, this);
        if (g_dashboard == this)
            g_dashboard = nullptr;
    }

    // Appends without checking names, so the same name may be registered twice; the new applet's
    // number is the count of earlier registrations.
    void addApplet(IApplet* applet, string const& name) {
        RegisteredApplet entry;
        entry.name = name;
        entry.applet = applet;
        m_registered.push_back(entry);
    }

    // --- IDashboard ---
    IWindow* show(unsigned int index) override;
    void clear() override;
    unsigned int fillMenu(IMenu* menu, bool addPrefix) override;
    void enableMenu(IMenu* menu) override;
    // The menu opens under the applet's bottom-left corner; showMenu adds the "Add" submenu and
    // "Remove" for this applet.
    void popupMenu(IWindow* applet, IMenu* menu) override {
        Rect r = applet->getBounds();
        showMenu(applet, menu, Point(r.left, r.bottom));
    }
    void startDrag(IWindow* applet, Point const& p) override;

    // --- IWindow ---
    void destroyed() override {
        unregisterDropTarget(this);
        m_registered.clear();
        IWindow::destroyed();
    }
    void realize(IWindow* parent) override {
        createPane(parent);
        registerDropTarget(this, this);
        registerPersistent(this, this);
        m_persistent = true;
    }
    Point computeSize(int width, int height) override;
    void layout() override;
    // A right click on the strip itself offers only the "Add" items, at the click's x and the
    // strip's bottom edge.
    bool onRButtonUp(int, Point const& p) override {
        showMenu(nullptr, nullptr, Point(p.x, getClientAreaBounds().bottom));
        return true;
    }
    // Only a click inside the left-out marker is handled; any other click returns false as
    // unhandled.
    bool onLButtonUp(int, Point const& p) override {
        if (!m_marker.includes(p))
            return false;
        showLeftOutMenu();
        return true;
    }
    IWindow* getTooltipWindow(Point const& p) override;
    // The strip paints itself and its children in paintStrip, so WM_PAINT is answered here with
    // result 0 and not passed to the base.
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override {
        if (msg == WM_PAINT) {
            paintStrip();
            *result = 0;
            return true;
        }
        return IWindow::onMsg(msg, wParam, lParam, result);
    }

    // --- IPersistent ---
    void restore(IMessage* record) override;
    void store(IMessage* record, unsigned int tag) override;

    // --- IPasteHooks ---
    unsigned int canPaste(IBase*, IDataObject* data, Point const& p) override;
    bool paste(IBase*, IDataObject*, Point const&) override;
    // Removes the insertion line when the drag leaves, repainting only if one was drawn.
    void dragLeave(IBase*, IDataObject*) override {
        if (m_dropMarker < 0)
            return;
        m_dropMarker = -1;
        invalidate(true);
    }

    // --- ICopyHooks: the drag carries only the process's source marker ---
    bool copy(IBase*, IDataObject*) override { return true; }
    bool render(IDataObject*) override { return true; }
    void dataReleased() override {}

    // Removes the applet at list position p.
    void remove(unsigned int position);

private:
    bool isShown(unsigned int applet) const;
    void showMenu(IWindow* applet, IMenu* menu, Point const& p);
    int positionOf(IWindow* window);
    void spans(vector<Rect>& out);
    void paintStrip();
    // The applets that find no room: a marker at the strip's left end
    // ("+" and their count) names them in its tooltip, and its menu brings
    // one in at the right end.
    string markerText();
    int markerWidth();
    void paintMarker(IDC* dc);
    void showLeftOutMenu();
    string nameAt(unsigned int position);

    vector<RegisteredApplet> m_registered;
    vector<ShownApplet> m_shown;
    // Position in m_shown of the applet being dragged, valid only while startDrag runs doDragging;
    // paste moves it from here.
    int m_dragSource;
    // Insertion position under the pointer from stripInsertPosition; paintStrip draws a two-pixel
    // black line there.
    int m_dropMarker;
    // The left-out marker's place (empty while everything fits) and the
    // list positions it stands for.
    Rect m_marker;
    // Filled in ascending order by layout, from the places that stripLayout marked not visible.
    vector<unsigned int> m_leftOut;
    // Registered once realized.
    bool m_persistent;
};

// Feeds the strip layout with each shown window's own computeSize. It keeps a reference to
// m_shown, so it lives only inside layout.
class ShownMeasure : public StripMeasure {
public:
    explicit ShownMeasure(vector<ShownApplet> const& shown) : m_shown(shown) {}
    Point measure(unsigned int position, int width, int height) override {
        return m_shown[position].window->computeSize(width, height);
    }

private:
    vector<ShownApplet> const& m_shown;
};

// Returns null for an index out of range, an applet already shown, or a window the applet does not
// create. Otherwise the window joins the end of m_shown and the strip is laid out again.
IWindow* Dashboard::show(unsigned int index) {
    // A second window of the same applet would only repeat the first.
    if (index >= m_registered.size() || isShown(index))
        return nullptr;
    // Holds the applet while createWindow runs.
    Reference<IApplet> applet(m_registered[index].applet);
    IWindow* window = applet->createWindow(this);
    if (!window)
        return nullptr;
    ShownApplet entry;
    entry.window = window;
    entry.applet = index;
    m_shown.push_back(entry);
    add(window);
    layout();
    return window;
}

// Ignores positions past the end. Erasing first means the layout after destroy no longer sees the
// window; the local Reference keeps it alive through destroy. Example: removing position 1 of 3
// shifts the old position 2 to 1.
void Dashboard::remove(unsigned int position) {
    if (position >= m_shown.size())
        return;
    Reference<IWindow> window(m_shown[position].window);
    m_shown.erase(m_shown.begin() + position);
    window->destroy();
    layout();
}

// m_shown is emptied before any window is destroyed, so anything those destroys call back into
// sees no shown applets. The closing layout also drops the marker.
void Dashboard::clear() {
    vector<ShownApplet> shown;
    shown.swap(m_shown);
    for (ShownApplet const& entry : shown)
        entry.window->destroy();
    layout();
}

bool Dashboard::isShown(unsigned int applet) const {
    for (ShownApplet const& entry : m_shown)
        if (entry.applet == applet)
            return true;
    return false;
}

// Example: with prefix, the third registered applet named "Clock" becomes "Add Clock" under id
// DASHBOARD_FIRST_APPLET + 2. The returned count lets showMenu skip an empty menu.
unsigned int Dashboard::fillMenu(IMenu* menu, bool addPrefix) {
    for (unsigned int i = 0; i < m_registered.size(); ++i) {
        string label = addPrefix ? "Add " + m_registered[i].name : m_registered[i].name;
        menu->addItem(DASHBOARD_FIRST_APPLET + i, label, false);
    }
    enableMenu(menu);
    return m_registered.size();
}

// Shown applets are greyed out because show refuses a second window of the same applet.
void Dashboard::enableMenu(IMenu* menu) {
    for (unsigned int i = 0; i < m_registered.size(); ++i)
        menu->enable(DASHBOARD_FIRST_APPLET + i, !isShown(i));
}

// keep holds the dashboard through the menu's tracking, since a choice can remove or add windows.
// Ids above DASHBOARD_REMOVE go to show as applet indices, and show ignores any index outside the
// registered range.
void Dashboard::showMenu(IWindow* applet, IMenu* given, Point const& p) {
    Reference<Dashboard> keep(this);
    Reference<IMenu> menu(given ? given : createPopupMenu());
    if (!applet) {
        if (fillMenu(menu, true) == 0)
            return;
    } else {
        Reference<IMenu> add(createPopupMenu());
        if (fillMenu(add, false) > 0)
            menu->addItem(DASHBOARD_ADD_MENU, "Add", add);
        menu->addItem(DASHBOARD_REMOVE, "Remove", false);
    }
    unsigned int choice = menu->track(this, toScreen(p));
    if (choice == DASHBOARD_REMOVE) {
        // The position is looked up after tracking, since the list may have changed while the menu
        // was open.
        int position = applet ? positionOf(applet) : -1;
        if (position >= 0)
            remove(position);
    } else if (choice > DASHBOARD_REMOVE) {
        show(choice - DASHBOARD_FIRST_APPLET);
    }
}

// Linear search by window identity; -1 when the window is not in the strip.
int Dashboard::positionOf(IWindow* window) {
    for (unsigned int i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].window.get() == window)
            return i;
    }
    return -1;
}

// Bounds in strip order, as stripInsertPosition and stripMarkerX expect.
void Dashboard::spans(vector<Rect>& out) {
    out.clear();
    for (ShownApplet const& entry : m_shown)
        out.push_back(entry.window->getBounds());
}

// Example: applets wanting heights 20 and 24 with a given height of 18 give 24. A given height of
// 30 gives 30. A negative width becomes 0.
Point Dashboard::computeSize(int width, int height) {
    int h = MIN_HEIGHT;
    if (!m_shown.empty()) {
        h = 0;
        for (ShownApplet const& entry : m_shown) {
            int wanted = entry.window->computeSize(0, 0).y;
            if (wanted > h)
                h = wanted;
        }
    }
    return Point(width > 0 ? width : 0, height > h ? height : h);
}

// The old marker and left-out count are kept so the strip is repainted only when either changes.
// With nothing shown, the marker stays empty and no window is placed.
void Dashboard::layout() {
    Rect oldMarker = m_marker;
    unsigned int oldCount = m_leftOut.size();
    m_marker = Rect();
    m_leftOut.clear();
    vector<StripPlace> places;
    if (!m_shown.empty()) {
        ShownMeasure measure(m_shown);
        m_marker = layoutStripWithMarker(getClientAreaBounds(), m_shown.size(), measure,
                                         markerWidth(), places);
    }
    for (unsigned int i = 0; i < places.size(); ++i)
        if (!places[i].visible)
            m_leftOut.push_back(i);
    // The marker came, went, moved or counts otherwise: drawn afresh.
    if (m_marker != oldMarker || m_leftOut.size() != oldCount)
        invalidate(false);
    if (m_shown.empty())
        return;
    // All moves apply together when the context goes.
    Reference<IBoundsContext> context(createBoundsContext());
    for (unsigned int i = 0; i < places.size(); ++i) {
        IWindow* window = m_shown[i].window;
        // A left-out window is hidden, not moved, and keeps its last bounds.
        if (!places[i].visible) {
            window->setVisible(false);
            continue;
        }
        window->setVisible(true);
        window->setBounds(context, places[i].bounds, 0);
    }
}

// Paints in a fixed order: button-face background, child windows, the marker, then the insertion
// line on top. Without a paint DC nothing is drawn.
void Dashboard::paintStrip() {
    Reference<IDC> target(createPaintDC(this));
    if (!target)
        return;
    Rect r = getClientAreaBounds();
    target->fillRect(r, createSolidBrush(SysColor(COLOR_BTNFACE)));
    paintAll(target);
    paintMarker(target);
    if (m_dropMarker < 0)
        return;
    vector<Rect> shownSpans;
    spans(shownSpans);
    // The line is two pixels wide, at x and x + 1.
    int x = stripMarkerX(r, shownSpans, m_dropMarker);
    target->selectPen(createPen(Color(0, 0, 0)));
    target->drawLine(x, r.top, x, r.bottom);
    target->drawLine(x + 1, r.top, x + 1, r.bottom);
}

// Example: three applets left out give "+3".
string Dashboard::markerText() {
    return "+" + number2string(m_leftOut.size(), 10);
}

// Wide enough for the count of every shown applet, so that the marker does
// not change its width with the count.
int Dashboard::markerWidth() {
    // The window's DC once realized, the screen DC before; without either the marker gets no
    // width.
    Reference<IDC> dc(isRealized() ? createWindowDC(this) : createScreenDC());
    if (!dc)
        return 0;
    dc->selectFont(getDefaultGUIFont());
    // Example: 12 shown applets measure "+00" and add MARKER_PADDING, so the width holds for any
    // left-out count up to 12.
    string widest = "+" + string(number2string(m_shown.size(), 10).size(), '0');
    return dc->getTextSize(widest).x + MARKER_PADDING;
}

// Draws nothing while everything fits. The text is centred in m_marker, with light top and left
// edges and shadowed right and bottom edges.
void Dashboard::paintMarker(IDC* dc) {
    if (m_leftOut.empty())
        return;
    Rect r = m_marker;
    dc->selectFont(getDefaultGUIFont());
    dc->setTextColor(SysColor(COLOR_BTNTEXT));
    dc->setBkMode(TRANSPARENT);
    string text = markerText();
    Point size = dc->getTextSize(text);
    dc->textOut(r.left + (r.width() - size.x) / 2, r.top + (r.height() - size.y) / 2, text);
    // Raised like a button: it opens a menu.
    dc->selectPen(createPen(SysColor(COLOR_BTNHIGHLIGHT)));
    dc->drawLine(r.left, r.bottom - 1, r.left, r.top);
    dc->drawLine(r.left, r.top, r.right - 1, r.top);
    dc->selectPen(createPen(SysColor(COLOR_BTNSHADOW)));
    dc->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    dc->drawLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
}

// Gives an empty name for an applet number the registered list no longer holds, as after destroyed
// cleared it.
string Dashboard::nameAt(unsigned int position) {
    unsigned int applet = m_shown[position].applet;
    return applet < m_registered.size() ? m_registered[applet].name : string();
}

// The tooltip lists one left-out applet name per line, in strip order.
IWindow* Dashboard::getTooltipWindow(Point const& p) {
    if (m_leftOut.empty() || !m_marker.includes(p))
        return nullptr;
    string text = "Left out for lack of room:";
    for (unsigned int position : m_leftOut)
        text += "\n" + nameAt(position);
    return createTooltip(text);
}

// Example: with positions 4 and 5 left out, choosing 5 moves that applet to position 0 and shifts
// the others up by one. The following layout decides which applets are now left out.
void Dashboard::showLeftOutMenu() {
    if (m_leftOut.empty())
        return;
    Reference<Dashboard> keep(this);
    Reference<IMenu> menu(createPopupMenu());
    for (unsigned int position : m_leftOut)
        menu->addItem(FIRST_LEFT_OUT + position, nameAt(position), false);
    unsigned int choice = menu->track(this, toScreen(Point(m_marker.left, m_marker.bottom)));
    if (choice < FIRST_LEFT_OUT || choice - FIRST_LEFT_OUT >= m_shown.size())
        return;
    moveStripEntry(m_shown, (int)(choice - FIRST_LEFT_OUT), 0);
    layout();
}

// m_dragSource is set only for the duration of doDragging. Both it and any leftover insertion line
// are reset afterwards, whether the drag ended in a paste or not.
void Dashboard::startDrag(IWindow* applet, Point const& p) {
    Reference<Dashboard> keep(this);
    m_dragSource = positionOf(applet);
    if (m_dragSource >= 0)
        doDragging(static_cast<IWindow*>(this), this, p);
    m_dragSource = -1;
    if (m_dropMarker >= 0) {
        m_dropMarker = -1;
        invalidate(true);
    }
}

// Refuses drops from elsewhere and drags not begun by startDrag. When the insertion position
// changes, the strip is repainted at once so the line follows the pointer.
unsigned int Dashboard::canPaste(IBase*, IDataObject* data, Point const& p) {
    if (!isLocalCopy(data) || m_dragSource < 0)
        return 0;
    vector<Rect> shownSpans;
    spans(shownSpans);
    int position = stripInsertPosition(p.x, shownSpans);
    if (position != m_dropMarker) {
        m_dropMarker = position;
        invalidate(true);
        update();
    }
    return MOVE_EFFECT;
}

// With no insertion position or source, the drop is refused and the source is forgotten. Otherwise
// the dragged applet moves to the marked position and the strip is laid out again.
bool Dashboard::paste(IBase*, IDataObject*, Point const&) {
    if (m_dropMarker < 0 || m_dragSource < 0) {
        m_dragSource = -1;
        return false;
    }
    moveStripEntry(m_shown, m_dragSource, m_dropMarker);
    m_dropMarker = -1;
    invalidate(true);
    layout();
    return true;
}

// Shown position p reuses the settings id stored at p under "dboard". The list is cut to the shown
// count or padded with 0xFFFFFFFFu, and getSettings may write back the id it used. The name is
// saved so restore can match the record to a registered applet.
void Dashboard::store(IMessage* record, unsigned int tag) {
    vector<unsigned int> ids;
    unpackArray32(record->get("dboard"), ids);
    ids.resize(m_shown.size(), 0xFFFFFFFFu);
    for (unsigned int p = 0; p < m_shown.size(); ++p) {
        IMessage* applet = getSettings(ids[p], &ids[p], tag + 1);
        if (!applet)
            continue;
        applet->set("name", m_registered.size() > m_shown[p].applet
                                ? m_registered[m_shown[p].applet].name
                                : string());
        if (IPersistent* persistent = getPersistent(m_shown[p].window))
            persistent->store(applet, tag + 1);
    }
    record->set("dboard", packArray32(ids));
}

// Names go in registration order, so readSavedApplets can map saved names to applet numbers. An
// entry that show refuses, as a duplicate or out of range, restores nothing.
void Dashboard::restore(IMessage* record) {
    vector<string> names;
    for (RegisteredApplet const& entry : m_registered)
        names.push_back(entry.name);
    vector<SavedApplet> saved;
    readSavedApplets(record, names, saved);
    for (SavedApplet const& entry : saved) {
        Reference<IMessage> applet(entry.record);
        IWindow* window = show(entry.applet);
        IPersistent* persistent = window ? getPersistent(window) : nullptr;
        if (persistent)
            persistent->restore(applet);
    }
}

} // namespace

// The constructor makes the new dashboard the one addToDashboard registers with.
IDashboard* createDashboard() {
    return new Dashboard;
}

// Ignored when no dashboard exists or the applet is null.
void addToDashboard(IApplet* applet, string const& name) {
    if (g_dashboard && applet)
        g_dashboard->addApplet(applet, name);
}
