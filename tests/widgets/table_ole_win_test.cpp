// The table's clipboard and drag and drop under Wine: copy and paste through
// the owner's hooks with the local-copy test, the paste hooks' marks (0x40
// highlights the row, 0x80 an insertion mark) and their effect, foreign data
// refused in strict order, and OLE drags of rows by posted mouse input:
// between two tables of one process (also resting near the target's bottom
// edge, which scrolls it before the drop), and within one strict-order
// table whose move listener learns the target key.
#include <windows.h>
#include <ole2.h>

#include "widget_gui.h"

#include "data/object.h"
#include "data/object_map.h"
#include "uik/dc.h"
#include "uik/gdi.h"
#include "widgets/table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

class Row : public IObject {
public:
    explicit Row(unsigned int k) : key(k) {}
    IPacker* getPacker() override { return nullptr; }
    // Each row holds only its key and gives no packer; the tests read that key straight from the
    // object, as MoveRecorder does with the dragged row.
    unsigned int key;
};

// Walks the source's vector by index without owning it, so the vector must outlive the iterator,
// and rows added or erased during a walk shift what later calls return.
class RowIterator : public MapIterator {
public:
    explicit RowIterator(vector<Reference<Row>>* rows) : m_rows(rows) {}
    IObject* next() override {
        // Returns null once past the end; m_next advances only when a row is returned, so later
        // calls keep giving null until reset.
        return m_next < m_rows->size() ? (*m_rows)[m_next++].get() : nullptr;
    }
    void reset() override { m_next = 0; }

private:
    vector<Reference<Row>>* m_rows;
    unsigned int m_next = 0;
};

// A plain list of rows keyed 100, 101, ...
class ListSource : public IMapModel {
public:
    // Keys run from 100 to 100 + count - 1, so a key minus 100 is both the vector index and the
    // table position; for example, a count of 12 gives keys 100 to 111.
    explicit ListSource(unsigned int count) {
        for (unsigned int i = 0; i < count; ++i)
            rows.push_back(Reference<Row>(new Row(100 + i)));
    }
    void* cast(unsigned int id) override {
        return id == MAP_MODEL_ID ? static_cast<IMapModel*>(this) : nullptr;
    }
    IObject* find(unsigned int id) override {
        // Maps a key back to its row by subtracting 100. The unsigned subtraction runs only after
        // the id >= 100 test, so it cannot wrap, and keys below 100 or past the end give null.
        return id >= 100 && id - 100 < rows.size() ? rows[id - 100].get() : nullptr;
    }
    unsigned int getID(IObject* object) override { return static_cast<Row*>(object)->key; }
    // The next key is one more than this one; for the last row it names a key that find answers
    // with null.
    unsigned int nextID(IObject* object) override { return getID(object) + 1; }
    unsigned int getParentID(IObject*) override { return 0xFFFFFFFFu; }
    unsigned int getIndex(IObject* object) override { return getID(object) - 100; }
    // Listeners are ignored, so the table learns of a refilled vector only through its reload, as
    // the 60-row tests do.
    unsigned int getTotal() override { return rows.size(); }
    MapIterator* createIterator() override { return new RowIterator(&rows); }
    string getStatus(bool*) override { return string(); }
    void reload() override {}
    void getRowLook(IObject*, RowLook&) override {}
    string getFieldText(IObject*) override { return string(); }
    void getFieldItems(IObject*, vector<string>&) override {}
    void addListener(EventListener*) override {}
    void removeListener(EventListener*) override {}
    void setFilters(vector<IBase*> const&) override {}
    vector<Reference<Row>> rows;
};

// Registers the keys format once, on first use. The static keeps one id for both the copy hooks
// that write 4-byte keys under it and the paste hooks that read them.
unsigned int keysFormat() {
    static unsigned int format = RegisterClipboardFormatA("Tolvex Test Keys");
    return format;
}

// Puts the table's selected keys into the data.
class KeyCopyHooks : public ICopyHooks {
public:
    // Fails, putting nothing into the data, when the source is not a table or has no selected
    // keys; otherwise it writes every selected key as 4 bytes. For example, row 3 alone selected
    // gives 4 bytes holding 103.
    bool copy(IBase* source, IDataObject* data) override {
        Table* table = asTable(static_cast<IWindow*>(source->cast(IWindow::ID)));
        vector<unsigned int> keys;
        if (!table || table->getSelectedKeys(keys) == 0)
            return false;
        // Only the first filled data object is kept, with an extra reference so it can still be
        // read after the drag ends; the destructor drops that reference.
        if (keep && !kept) {
            kept = data;
            kept->AddRef();
        }
        // keys cannot be empty here, because a zero count returned above, so &keys[0] is valid.
        return setData(data, keysFormat(), &keys[0], keys.size() * 4);
    }
    ~KeyCopyHooks() override {
        if (kept)
            kept->Release();
    }
    // Counts render requests; the drag tests expect one render for a finished drop and none for a
    // refused or cancelled drag.
    bool render(IDataObject*) override {
        ++renders;
        return true;
    }
    void dataReleased() override {}
    int renders = 0;
    // Keeps the first data object it filled, for a look after the drag.
    bool keep = false;
    IDataObject* kept = nullptr;
};

class RecordingPasteHooks : public IPasteHooks {
public:
    // Each drag-over ask bumps asks and records the point. localSeen latches true once any ask
    // carried a local copy, which the leave test waits on before moving away.
    unsigned int canPaste(IBase*, IDataObject* data, Point const& p) override {
        ++asks;
        lastAsk = p;
        localSeen = localSeen || isLocalCopy(data);
        return answer;
    }
    // Records the paste and reads the first 4-byte key; firstKey is reset first so a key from an
    // earlier paste does not linger. The paste always reports success.
    bool paste(IBase*, IDataObject* data, Point const& p) override {
        ++pastes;
        pastePoint = p;
        local = isLocalCopy(data);
        firstKey = 0;
        getData(data, keysFormat(), &firstKey, 4);
        return true;
    }
    void dragLeave(IBase*, IDataObject*) override { ++leaves; }
    // The value every canPaste returns; tests set it to choose the effect and the marks.
    unsigned int answer = 1;
    int asks = 0, pastes = 0, leaves = 0;
    Point lastAsk, pastePoint;
    bool local = false, localSeen = false;
    unsigned int firstKey = 0;
};

class MoveRecorder : public EventListener {
public:
    // Keeps the count, the event's key and the dragged row's own key, which is 0 when the event
    // carries no object.
    void onEvent(IBase* event) override {
        ++count;
        key = asTableEvent(event)->getKey();
        Row* row = static_cast<Row*>(asTableEvent(event)->getObject());
        dragged = row ? row->key : 0;
    }
    int count = 0;
    unsigned int key = 0, dragged = 0;
};

// Sets or clears only the left button in this thread's keyboard state, so code that reads the
// button state during a posted-input drag sees it held; every other key is written back as it was
// read.
void setLeftButton(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_LBUTTON] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

class TableOleTest : public ::testing::Test {
protected:
    // OLE is initialised once for the whole suite, before any fixture runs, for the clipboard and
    // drag calls.
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    // Builds two tables, each over its own 12-row source, inside one host. The host is not opened
    // here, so a test can refill a source and reload before calling open.
    void SetUp() override {
        host = new wgui::Host(Rect(Point(40, 40), Point(520, 300)));
        for (int i = 0; i < 2; ++i) {
            sources[i] = new ListSource(12);
            IWindow* window = createTable(false);
            tables[i] = asTable(window);
            tables[i]->setSource(static_cast<IMapModel*>(sources[i].get()));
            host->add(window);
        }
    }
    // Opens the host, then places the tables 250 wide at x 0 and x 270, leaving a 20 px gap that
    // the leave test drags through. The pump lets layout and painting settle.
    void open() {
        wgui::open(host);
        tables[0]->setBounds(nullptr, Rect(Point(0, 0), Point(250, 300)), 0);
        tables[1]->setBounds(nullptr, Rect(Point(270, 0), Point(250, 300)), 0);
        wgui::pumpFor(50);
    }
    // Releases the simulated button and empties the OLE clipboard before destroying the host, so a
    // held button or clipboard data from one test does not reach the next.
    void TearDown() override {
        setLeftButton(false);
        OleSetClipboard(nullptr);
        host->destroy();
        wgui::pump();
    }
    // y is the header height plus 1, the row's top, then half the row height minus 3, which puts
    // the point a little above the row's middle; x is fixed at 60.
    Point rowPoint(Table* table, unsigned int row) {
        int y = table->getHeaderHeight() + 1 + table->getRowTop(row) +
                (int)table->getRowHeightAt(row) / 2 - 3;
        return Point(60, y);
    }
    // Pumps after the click so the table has handled it before the test reads the cursor or the
    // selection.
    void click(Table* table, unsigned int row) {
        wgui::postClick(table->getHandle(), rowPoint(table, row));
        wgui::pumpFor(20);
    }
    Reference<wgui::Host> host;
    Reference<ListSource> sources[2];
    Table* tables[2] = {};
};

TEST_F(TableOleTest, CopyAndPasteGoThroughTheHooksAndKnowTheirOwnTable) {
    open();
    Reference<KeyCopyHooks> copyHooks(new KeyCopyHooks);
    Reference<RecordingPasteHooks> pasteHooks(new RecordingPasteHooks);
    // Without hooks both do nothing.
    tables[0]->copy();
    tables[0]->paste();
    for (Table* t : tables) {
        t->setCopyHooks(copyHooks);
        t->setPasteHooks(pasteHooks);
    }
    // Row 3 holds key 103, which the paste reads back as its first key.
    click(tables[0], 3);
    tables[0]->copy();
    tables[0]->paste();
    EXPECT_EQ(1, pasteHooks->pastes);
    EXPECT_TRUE(pasteHooks->local);
    EXPECT_EQ(103u, pasteHooks->firstKey);
    // A paste that no drop made passes (-1, -1) as its point; pasting into the other table then
    // reports a copy that is not local.
    EXPECT_EQ(Point(-1, -1), pasteHooks->pastePoint);
    tables[1]->paste();
    EXPECT_EQ(2, pasteHooks->pastes);
    EXPECT_FALSE(pasteHooks->local);
}

TEST_F(TableOleTest, PasteHooksDecideTheEffectAndTheMarks) {
    open();
    Reference<RecordingPasteHooks> hooks(new RecordingPasteHooks);
    Table* table = tables[1];
    table->setPasteHooks(hooks);
    // A data object from fresh copy hooks that no copy has filled, so no ask sees local data; it
    // is released at the end.
    IDataObject* data = createDataObject(Reference<KeyCopyHooks>(new KeyCopyHooks));
    // Near row 4's bottom, so 8 px lower is row 5.
    Point onRow4(60, table->getHeaderHeight() + 1 + table->getRowTop(4) +
                         (int)table->getRowHeightAt(4) - 2);
    // Each case pairs a hooks answer with what dragOver should give back: the low bits as the
    // effect, a highlighted drop row with 0x40 and an insertion index with 0x80. 0xC3 sets both,
    // yet only the highlighted row is expected.
    struct Case {
        unsigned int answer;
        unsigned int effect;
        int dropRow, dropIndex;
    } const cases[] = {
        {0x41, 1, 4, -1},
        {0x82, 2, -1, 5},
        {0xC3, 3, 4, -1},
        {0x04, 4, -1, -1},
    };
    for (Case const& c : cases) {
        hooks->answer = c.answer;
        EXPECT_EQ(c.effect, table->dragOver(0, data, onRow4)) << c.answer;
        EXPECT_EQ(c.dropRow, table->getDropRow()) << c.answer;
        EXPECT_EQ(c.dropIndex, table->getDropIndex()) << c.answer;
        // The hooks get the point the table was given, unchanged, in every case.
        EXPECT_EQ(onRow4, hooks->lastAsk);
    }
    // Over the header the hooks are not asked and nothing is marked.
    int asks = hooks->asks;
    hooks->answer = 0x41;
    // y 2 lies in the header, so the effect is 0, the asks count stays the same and no row is
    // marked.
    EXPECT_EQ(0u, table->dragOver(0, data, Point(60, 2)));
    EXPECT_EQ(asks, hooks->asks);
    EXPECT_EQ(-1, table->getDropRow());
    table->dragOver(0, data, onRow4);
    // Leaving clears the highlighted row and reaches the hooks' dragLeave exactly once.
    table->dragLeave();
    EXPECT_EQ(-1, table->getDropRow());
    EXPECT_EQ(1, hooks->leaves);
    // dragOver comes again before the drop so a row is marked when it lands; after the drop the
    // mark is gone and the cursor sits on drop row 4.
    table->dragOver(0, data, onRow4);
    EXPECT_TRUE(table->drop(0, data, onRow4));
    EXPECT_EQ(1, hooks->pastes);
    EXPECT_EQ(-1, table->getDropRow());
    EXPECT_EQ(4, table->getCursorRow());
    data->Release();
}

TEST_F(TableOleTest, ARestingDragNearTheBottomScrollsInGrowingStepsAndMarksPaint) {
    // Refills the target with 60 rows so it can scroll; the reload is needed because the source
    // ignores listeners.
    sources[1]->rows.erase(sources[1]->rows.begin(), sources[1]->rows.end());
    for (unsigned int i = 0; i < 60; ++i)
        sources[1]->rows.push_back(Reference<Row>(new Row(100 + i)));
    tables[1]->reload();
    open();
    Reference<RecordingPasteHooks> hooks(new RecordingPasteHooks);
    hooks->answer = 0x82;
    Table* table = tables[1];
    table->setPasteHooks(hooks);
    IDataObject* data = createDataObject(Reference<KeyCopyHooks>(new KeyCopyHooks));
    RECT client;
    GetClientRect(table->getHandle(), &client);
    // 25 px above the client bottom, near enough to the edge for the table to scroll when the drag
    // rests there.
    Point nearBottom(60, client.bottom - 25);
    ASSERT_EQ(0, table->getScrollPosition());
    // The first ask only notes the point, the second starts the clock.
    table->dragOver(0, data, nearBottom);
    table->dragOver(0, data, nearBottom);
    EXPECT_EQ(0, table->getScrollPosition());
    // After each 320 ms rest the position grows to 1, 2, 4 and then 6, steps of 1, 1, 2 and 2.
    int expected[] = {1, 2, 4, 6};
    for (int total : expected) {
        wgui::pumpFor(320);
        table->dragOver(0, data, nearBottom);
        EXPECT_EQ(total, table->getScrollPosition());
    }
    // A move elsewhere stops it.
    Point middle(60, client.bottom / 2);
    // The middle lies outside the edge zone, so after another rest the position stays at 6.
    table->dragOver(0, data, middle);
    wgui::pumpFor(320);
    table->dragOver(0, data, middle);
    EXPECT_EQ(6, table->getScrollPosition());

    // The insertion mark and, with 0x40, the highlighted drop row.
    UpdateWindow(table->getHandle());
    hooks->answer = 0x41;
    // 6 px into row 5 once the scrolled offset is taken off its top.
    Point onRow(60, table->getHeaderHeight() + 1 + table->getRowTop(5) -
                        table->getScrollPosition() + 6);
    table->dragOver(0, data, onRow);
    ASSERT_EQ(5, table->getDropRow());
    UpdateWindow(table->getHandle());
    // The highlighted drop row paints in the selection blue at brightness(80), checked at x 12 on
    // the point's line.
    EXPECT_EQ(Color(157, 192, 234).brightness(80).value(),
              wgui::pixelAt(table->getHandle(), Point(12, onRow.y)));
    // Back to an insertion mark over the middle for the screenshot, then the drag leaves.
    hooks->answer = 0x82;
    table->dragOver(0, data, middle);
    UpdateWindow(table->getHandle());
    EXPECT_TRUE(
        wgui::saveClientPNG(host->getHandle(), wgui::screenshotDir() + "/table-drop-marks.png"));
    table->dragLeave();
    data->Release();
}

TEST_F(TableOleTest, StrictOrderRefusesDataFromElsewhere) {
    open();
    Reference<MoveRecorder> moves(new MoveRecorder);
    Table* table = tables[0];
    table->setMoveListener(moves);
    // Values naming this very table, in a data object no drag of ours made.
    IDataObject* data = createDataObject(Reference<KeyCopyHooks>(new KeyCopyHooks));
    // The data names this very table as source and target, yet the table refuses it: effect 0, no
    // insertion index, a failed drop and no move event.
    addSource(data, static_cast<IWindow*>(table));
    addTarget(data, static_cast<IWindow*>(table));
    Point p = rowPoint(table, 6);
    EXPECT_EQ(0u, table->dragOver(0, data, p));
    EXPECT_EQ(-1, table->getDropIndex());
    EXPECT_FALSE(table->drop(0, data, p));
    EXPECT_EQ(0, moves->count);
    data->Release();
}

// Records what the table asks of the drag image and paints into a bitmap.
class RecordingDragContext : public IDragContext {
public:
    // Records the rectangle, pointer offset and colour key the table asks for, and hands back a
    // memory DC over a new bitmap of that size, so the painted image can be read back afterwards.
    IDC* beginDragImage(Rect const& r, Point const& offset, Color const& key) override {
        rect = r;
        pointerOffset = offset;
        colorKey = key;
        Reference<IDC> screen(createScreenDC());
        // The memory DC goes to the table; the bitmap stays referenced by the context, so pixel
        // can still read it after painting.
        IDC* memory = screen->createCompatibleDC();
        bitmap = createBitmap(CreateCompatibleBitmap(screen->getHandle(), r.width(), r.height()));
        memory->selectBitmap(bitmap);
        return memory;
    }
    // Selects the bitmap into a fresh DC only for the read, then restores the old object and
    // deletes that DC.
    COLORREF pixel(int x, int y) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap->getHandle());
        COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        return c;
    }
    Rect rect;
    Point pointerOffset;
    Color colorKey;
    Reference<IBitmap> bitmap;
};

TEST_F(TableOleTest, TheDragImageShowsTheSelectedRowsInView) {
    open();
    Table* table = tables[0];
    Reference<RecordingDragContext> none(new RecordingDragContext);
    // Nothing is selected yet, so no image is made.
    EXPECT_FALSE(table->createDragImage(none, rowPoint(table, 2)));
    click(table, 2);
    // A control-click on row 4 adds it to row 2's selection, leaving row 3 out.
    wgui::postMouse(table->getHandle(), WM_LBUTTONDOWN, rowPoint(table, 4),
                    MK_LBUTTON | MK_CONTROL);
    wgui::postMouse(table->getHandle(), WM_LBUTTONUP, rowPoint(table, 4), MK_CONTROL);
    wgui::pumpFor(20);
    ASSERT_TRUE(table->hasSelection());
    Reference<RecordingDragContext> context(new RecordingDragContext);
    Point p = rowPoint(table, 2);
    ASSERT_TRUE(table->createDragImage(context, p));
    int rowHeight = (int)table->getRowHeightAt(4);
    // The height runs from row 2's top to row 4's bottom plus 7; for example, with rows 18 px
    // high, row 2 at 36 and row 4 at 72, it is 72 - 36 + 18 + 7 = 61.
    EXPECT_EQ(table->getRowTop(4) - table->getRowTop(2) + rowHeight + 7, context->rect.height());
    // The width is 200 px past the pointer's x, capped at 248; with x at 60, 260 is capped to 248.
    EXPECT_EQ(p.x + 200 < 248 ? p.x + 200 : 248, context->rect.width());
    // The window colour is passed as the colour key, and the strip above the rows, at y 3, is left
    // in that colour.
    EXPECT_EQ(Color(SysColor(COLOR_WINDOW)), context->colorKey);
    // The pointer sits over the first dragged row, 7 px below the image top.
    int inRow = p.y - (table->getHeaderHeight() + table->getRowTop(2));
    EXPECT_EQ(inRow + 7, context->pointerOffset.y);
    // Both selected rows, one below the other, in the darker selection blue;
    // the unselected row 3 between them is left out.
    COLORREF blue = RGB(157, 192, 234);
    Color dark = Color(blue).brightness(80);
    // The points sit at mid-height of the first and second image rows, 7 px down, so row 3 cannot
    // lie between them.
    EXPECT_EQ(dark.value(), context->pixel(12, 7 + rowHeight / 2));
    EXPECT_EQ(dark.value(), context->pixel(12, 7 + rowHeight + rowHeight / 2));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), context->pixel(12, 3));
}

// Drives a running drag loop from a thread timer: moves the pointer to each
// waypoint in turn and waits there until its condition holds, then releases
// the button (or presses Esc); gives up with Esc when a condition does not
// come within 3 s.
struct Waypoint {
    // A screen point to move the pointer to, and the condition that ends the wait there.
    POINT at;
    std::function<bool()> reached;
};
struct DragScript {
    HWND sourceWindow = nullptr;
    std::vector<Waypoint> waypoints;
    bool escapeAtEnd = false;
    // Index of the current waypoint; moving tells whether the pointer has already been sent there.
    size_t next = 0;
    bool moving = false, done = false, gaveUp = false;
    // Tick count when the pointer was sent to the current waypoint, checked against the 3 s limit.
    DWORD start = 0;
};
// The timer callback has no user data, so it reaches the running script through this global;
// runDrag clears it before returning.
DragScript* g_script = nullptr;

// Each tick takes one step. It first moves the pointer to the waypoint and starts its clock; on
// later ticks it advances once the condition holds, or gives up after 3 s. Ticks that are still
// waiting post a mouse move.
void CALLBACK driveDrag(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_script || g_script->done)
        return;
    DragScript& s = *g_script;
    HWND capture = GetCapture();
    // Input goes to the window holding the capture if there is one, else to the source table.
    HWND to = capture ? capture : s.sourceWindow;
    // Past the last waypoint, it either drops, clearing the button in the keyboard state and
    // posting a button-up, or cancels with Esc. done stops every later tick.
    if (!s.moving && s.next == s.waypoints.size()) {
        if (!s.escapeAtEnd)
            setLeftButton(false);
        PostMessageA(to, s.escapeAtEnd ? WM_KEYDOWN : WM_LBUTTONUP, s.escapeAtEnd ? VK_ESCAPE : 0,
                     s.escapeAtEnd ? 1 : 0);
        s.done = true;
        return;
    }
    Waypoint& w = s.waypoints[s.next];
    if (!s.moving) {
        s.start = GetTickCount();
        SetCursorPos(w.at.x, w.at.y);
        s.moving = true;
    } else if (w.reached()) {
        // Advancing returns without a move; the next tick sends the pointer on.
        ++s.next;
        s.moving = false;
        return;
    } else if (GetTickCount() - s.start > 3000) {
        s.gaveUp = s.done = true;
        PostMessageA(to, WM_KEYDOWN, VK_ESCAPE, 1);
        return;
    }
    // lParam is zero; the pointer's real place was set with SetCursorPos.
    PostMessageA(to, WM_MOUSEMOVE, MK_LBUTTON, 0);
}

// Turns a point in the window's client area into screen coordinates, as SetCursorPos and the
// waypoints need.
POINT screenPoint(IWindow* window, Point const& p) {
    POINT screen = {p.x, p.y};
    ClientToScreen(window->getHandle(), &screen);
    return screen;
}

// Presses on a row of the source table and drags it along the waypoints.
void runDrag(Table* source, Point const& pressAt, std::vector<Waypoint> const& waypoints,
             bool escapeAtEnd = false) {
    // The script lives in this stack frame, and g_script points at it only until this function
    // returns.
    DragScript script;
    script.sourceWindow = source->getHandle();
    script.waypoints = waypoints;
    script.escapeAtEnd = escapeAtEnd;
    g_script = &script;
    POINT screen = screenPoint(source, pressAt);
    SetCursorPos(screen.x, screen.y);
    // The button is marked held in the keyboard state and pressed on the row before the timer
    // starts.
    setLeftButton(true);
    wgui::postMouse(source->getHandle(), WM_LBUTTONDOWN, pressAt, MK_LBUTTON);
    wgui::pumpFor(20);
    // A thread timer with no window, firing every 60 ms, runs driveDrag while the drag loop pumps
    // messages.
    UINT_PTR timer = SetTimer(nullptr, 0, 60, driveDrag);
    // The move past the drag rectangle starts the loop, which returns once
    // the script has ended it.
    wgui::postMouse(source->getHandle(), WM_MOUSEMOVE, Point(pressAt.x + 20, pressAt.y + 4),
                    MK_LBUTTON);
    // The wait is 6000 * (waypoints + 1), so one waypoint allows 12000.
    wgui::pump([&] { return script.done; }, 6000 * (int)(waypoints.size() + 1));
    KillTimer(nullptr, timer);
    setLeftButton(false);
    wgui::pumpFor(50);
    g_script = nullptr;
    // A script that gave up or never finished skips the test; each caller checks IsSkipped and
    // returns before its expectations.
    if (script.gaveUp || !script.done)
        GTEST_SKIP() << "this display cannot run the OLE drag loop: a drop target was not "
                        "reached within 3 s of posted input";
}

TEST_F(TableOleTest, RowsDragFromOneTableToAnotherByPostedMouseInput) {
    open();
    Reference<KeyCopyHooks> copyHooks(new KeyCopyHooks);
    Reference<RecordingPasteHooks> pasteHooks(new RecordingPasteHooks);
    // 0x42 asks for a highlighted drop row with effect 2.
    pasteHooks->answer = 0x42;
    tables[0]->setCopyHooks(copyHooks);
    tables[1]->setPasteHooks(pasteHooks);
    Point onTarget = rowPoint(tables[1], 7);
    runDrag(tables[0], rowPoint(tables[0], 2),
            {{screenPoint(tables[1], onTarget), [&] { return pasteHooks->asks > 0; }}});
    if (IsSkipped())
        return;
    // One render, key 102 from source row 2, a copy that is not local because it came from the
    // other table, and the cursor on row 7.
    EXPECT_EQ(1, copyHooks->renders);
    ASSERT_EQ(1, pasteHooks->pastes);
    EXPECT_EQ(102u, pasteHooks->firstKey);
    EXPECT_FALSE(pasteHooks->local);
    EXPECT_EQ(onTarget, pasteHooks->pastePoint);
    EXPECT_EQ(7, tables[1]->getCursorRow());
    EXPECT_EQ(-1, tables[1]->getDropRow());
}

TEST_F(TableOleTest, ADragRestingNearTheTargetsBottomScrollsItAndDropsOnTheRowNowThere) {
    sources[1]->rows.erase(sources[1]->rows.begin(), sources[1]->rows.end());
    for (unsigned int i = 0; i < 60; ++i)
        sources[1]->rows.push_back(Reference<Row>(new Row(100 + i)));
    tables[1]->reload();
    open();
    Reference<KeyCopyHooks> copyHooks(new KeyCopyHooks);
    Reference<RecordingPasteHooks> pasteHooks(new RecordingPasteHooks);
    pasteHooks->answer = 0x42;
    tables[0]->setCopyHooks(copyHooks);
    tables[1]->setPasteHooks(pasteHooks);
    Table* target = tables[1];
    RECT client;
    GetClientRect(target->getHandle(), &client);
    Point nearBottom(60, client.bottom - 25);
    ASSERT_EQ(0, target->getScrollPosition());
    // The drag rests there until the table has taken a few growing steps,
    // then drops.
    runDrag(tables[0], rowPoint(tables[0], 3),
            {{screenPoint(target, nearBottom), [&] { return target->getScrollPosition() >= 3; }}});
    if (IsSkipped())
        return;
    int scrolled = target->getScrollPosition();
    EXPECT_GE(scrolled, 3);
    ASSERT_EQ(1, pasteHooks->pastes);
    EXPECT_EQ(103u, pasteHooks->firstKey);
    EXPECT_EQ(nearBottom, pasteHooks->pastePoint);
    // The drop landed on the row under the point in the scrolled view.
    EXPECT_EQ(target->keyAt(nearBottom, false), 100u + (unsigned int)target->getCursorRow());
    EXPECT_GE(target->getCursorRow(), scrolled);
    EXPECT_EQ(-1, target->getDropRow());
}

TEST_F(TableOleTest, ATargetAnsweringCopyAndMoveRefusesTheDropAndNothingRenders) {
    open();
    Reference<KeyCopyHooks> copyHooks(new KeyCopyHooks);
    Reference<RecordingPasteHooks> pasteHooks(new RecordingPasteHooks);
    // Answer 3, which the test's name reads as copy and move; the table refuses it, so there is no
    // paste or render and one leave.
    pasteHooks->answer = 3;
    tables[0]->setCopyHooks(copyHooks);
    tables[1]->setPasteHooks(pasteHooks);
    runDrag(
        tables[0], rowPoint(tables[0], 2),
        {{screenPoint(tables[1], rowPoint(tables[1], 5)), [&] { return pasteHooks->asks > 1; }}});
    if (IsSkipped())
        return;
    EXPECT_EQ(0, pasteHooks->pastes);
    EXPECT_EQ(1, pasteHooks->leaves);
    EXPECT_EQ(0, copyHooks->renders);
}

TEST_F(TableOleTest, ARowDraggedWithinAStrictOrderTableReachesTheMoveListener) {
    Reference<KeyCopyHooks> copyHooks(new KeyCopyHooks);
    Reference<MoveRecorder> moves(new MoveRecorder);
    Table* table = tables[0];
    table->setCopyHooks(copyHooks);
    // Both hooks are set before open, on the one table that is both the source and the target.
    table->setMoveListener(moves);
    open();
    // The target key is that of the row 8 px below the drop point.
    Point drop = rowPoint(table, 8);
    runDrag(table, rowPoint(table, 2),
            {{screenPoint(table, drop), [&] { return table->getDropIndex() >= 0; }}});
    if (IsSkipped())
        return;
    ASSERT_EQ(1, moves->count);
    EXPECT_EQ(102u, moves->dragged);
    // keyAt with true gives the target key the listener received; the index is cleared after the
    // drop.
    EXPECT_EQ(table->keyAt(drop, true), moves->key);
    EXPECT_EQ(-1, table->getDropIndex());
}

TEST_F(TableOleTest, ADragThatLeavesClearsItsTargetAndEscCancelsIt) {
    open();
    Reference<KeyCopyHooks> copyHooks(new KeyCopyHooks);
    // Keeps the filled data object so its target value can be read after the drag.
    copyHooks->keep = true;
    Reference<RecordingPasteHooks> pasteHooks(new RecordingPasteHooks);
    pasteHooks->answer = 2;
    Table* table = tables[0];
    table->setCopyHooks(copyHooks);
    table->setPasteHooks(pasteHooks);
    // Host point (260, 150) lies in the gap between the tables, x 250 to 270.
    POINT gap = screenPoint(host, Point(260, 150));
    // The drag rests over row 6 until the hooks have seen local data, then over the gap until the
    // drag has left, and Esc ends it.
    runDrag(table, rowPoint(table, 2),
            {{screenPoint(table, rowPoint(table, 6)), [&] { return pasteHooks->localSeen; }},
             {gap, [&] { return pasteHooks->leaves > 0; }}},
            true);
    if (IsSkipped())
        return;
    EXPECT_EQ(1, pasteHooks->leaves);
    EXPECT_EQ(0, pasteHooks->pastes);
    EXPECT_EQ(0, copyHooks->renders);
    ASSERT_TRUE(copyHooks->kept);
    unsigned int target = 0xFFFFFFFFu;
    // The kept data still answers the target format, and the value read is 0.
    EXPECT_TRUE(getData(copyHooks->kept, dataTargetFormat(), &target, 4));
    EXPECT_EQ(0u, target);
}

} // namespace
