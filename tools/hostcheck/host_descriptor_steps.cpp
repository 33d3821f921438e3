// The descriptor harness's step script (see host_descriptor_steps.h). Steps
// find what they act on the way a user does: fields by their label, buttons
// by their text, boxes by their title, menu entries by their text.
#include <winsock2.h>
#include <windows.h>

#include "host_descriptor_steps.h"

#include "base/stream.h"
#include "data/object_map.h"
#include "views/field_state.h"
#include "uik/mdi.h"
#include "uik/tabs.h"
#include "uik/toolbar_button.h"
#include "uik/window.h"
#include "widgets/combo_box.h"
#include "widgets/table.h"
#include "widgets/text_edit.h"
#include "widgets/window_manager.h"

#include "common/check_runner.h"
#include "widget_gui.h"

#include <stdlib.h>

#include <memory>
#include <sstream>

namespace {

StepTargets g_targets;

IWindow* activePane() {
    return g_targets.workspace->getActivePane();
}

std::string textOf(IWindow* window) {
    return window->getText().c_str();
}

// The widget that follows the shown label of that title in the active
// window: an edit, a combo box (its own edit when it has one), else the
// first other window shown (a read-only value).
IWindow* fieldNamed(std::string const& title, bool editable) {
    IWindow* pane = activePane();
    if (!pane)
        return nullptr;
    vector<IWindow*> all;
    collect(pane, all);
    bool afterLabel = false;
    for (IWindow* window : all) {
        // Labels of editable rows answer the field state; read-only rows
        // show a plain caption.
        bool label = window->cast(IFieldStateTable::ID) ||
                     (!window->cast(ITextEdit::ID) && textOf(window) == title + ":");
        if (label && shownOnScreen(window)) {
            std::string text = textOf(window);
            afterLabel = text == title || text == title + ":";
            continue;
        }
        if (!afterLabel || !shownOnScreen(window))
            continue;
        if (window->cast(ITextEdit::ID))
            return window;
        if (IComboBox* combo = static_cast<IComboBox*>(window->cast(IComboBox::ID))) {
            ITextEdit* edit = combo->getTextEdit();
            IWindow* inner = edit ? static_cast<IWindow*>(edit->cast(IWindow::ID)) : nullptr;
            return inner ? inner : window;
        }
        if (!editable && !window->getText().empty())
            return window;
    }
    return nullptr;
}

IWindow* fieldNamed(std::string const& title) {
    return fieldNamed(title, true);
}

// The shown, enabled button with the text in the active window, else in
// any window of the workspace.
ToolbarButton* buttonNamed(std::string const& text) {
    // "#N" names an icon button by its id.
    int id = text.size() > 1 && text[0] == '#' ? atoi(text.c_str() + 1) : -1;
    vector<IWindow*> roots;
    if (IWindow* pane = activePane())
        roots.push_back(pane);
    roots.push_back(g_targets.workspace);
    for (IWindow* root : roots) {
        vector<IWindow*> all;
        collect(root, all);
        for (IWindow* window : all) {
            ToolbarButton* button = buttonOf(window);
            if (!button)
                continue;
            bool named = id >= 0 ? button->getId() == id
                                 : std::string(button->buttonText().c_str()) == text ||
                                       textOf(window) == text;
            if (named && window->isEnabled() && shownOnScreen(window))
                return button;
        }
    }
    return nullptr;
}

Table* activeTable() {
    IWindow* pane = activePane();
    if (!pane)
        return nullptr;
    vector<IWindow*> all;
    collect(pane, all);
    for (IWindow* window : all)
        if (Table* table = asTable(window))
            if (shownOnScreen(window))
                return table;
    return nullptr;
}

// The first owner column's text of an object of the table's rows.
std::string firstCell(Table* table, unsigned int key) {
    ColumnEntries const& entries = table->getColumns();
    IColumn* first =
        entries.size() > FIRST_OWNER_ENTRY ? entries[FIRST_OWNER_ENTRY]->column.get() : nullptr;
    IMapModel* rows = table->getSource();
    IObject* object = first && rows ? rows->find(key) : nullptr;
    return object ? first->toString(object).c_str() : "?";
}

// The selected rows the table shows, by their first cells, each followed
// by a blank, then "of" and the count of every selected key.
std::string selectedNames(Table* table) {
    vector<unsigned int> shown, comments, all;
    table->getShownSelection(shown, comments);
    std::string names;
    for (unsigned int key : shown)
        names += firstCell(table, key) + " ";
    return names + "of " + std::to_string(table->getKeptSelection(all));
}

// The rows' texts in the first owner column, in the order shown, each
// followed by a blank.
std::string rowNames(Table* table) {
    ColumnEntries const& entries = table->getColumns();
    IColumn* first =
        entries.size() > FIRST_OWNER_ENTRY ? entries[FIRST_OWNER_ENTRY]->column.get() : nullptr;
    IMapModel* rows = table->getSource();
    std::string names;
    for (unsigned int row = 0; first && rows && row < table->getRowCount(); ++row) {
        IObject* object = rows->find(table->getRowKey(row));
        names += std::string(object ? first->toString(object).c_str() : "?") + " ";
    }
    return names;
}

// The titles of the owner columns shown, each followed by a blank.
std::string shownColumns(Table* table) {
    ColumnEntries const& entries = table->getColumns();
    std::string titles;
    for (unsigned int i = FIRST_OWNER_ENTRY; i < entries.size(); ++i)
        if (entries[i]->visible && entries[i]->column)
            titles += std::string(entries[i]->title.c_str()) + " ";
    return titles;
}

// The shown tabbed pane of the active window that has a tab of that title.
ITabbedPane* tabsWith(std::string const& title) {
    IWindow* pane = activePane();
    if (!pane)
        return nullptr;
    vector<IWindow*> all;
    collect(pane, all);
    for (IWindow* window : all) {
        ITabbedPane* tabs = static_cast<ITabbedPane*>(window->cast(ITabbedPane::ID));
        if (tabs && shownOnScreen(window) && tabs->findTab(string(title.c_str())) >= 0)
            return tabs;
    }
    return nullptr;
}

void setKey(int vk, bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[vk] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// A press on the main line of the table's row; with the control key held
// it adds the row to the selection.
void pressRow(Table* table, unsigned int row, UINT down, UINT up, bool control) {
    int y = rowClickY(table, row);
    WPARAM keys = control ? MK_CONTROL : 0;
    setKey(VK_CONTROL, control);
    SendMessageA(table->getHandle(), down, keys, MAKELPARAM(40, y));
    SendMessageA(table->getHandle(), up, keys, MAKELPARAM(40, y));
    setKey(VK_CONTROL, false);
}

// The x, in the table's own window, of the middle of the owner column
// (from 0) as the table lays its shown columns out; for -1, a point right of
// the last shown column. -1 when the column is not shown or the point lies
// outside the table.
int cellClickX(Table* table, int column) {
    ColumnEntries const& entries = table->getColumns();
    // The row area starts 1 px in; the table has not been scrolled sideways.
    int left = 1;
    for (unsigned int i = 0; i < entries.size(); ++i) {
        if (!entries[i]->visible)
            continue;
        if (column >= 0 && i == FIRST_OWNER_ENTRY + static_cast<unsigned int>(column))
            return left + entries[i]->widthPx / 2;
        left += entries[i]->widthPx;
    }
    int outside = left + 10;
    return column < 0 && outside < table->getClientAreaBounds().width() - 2 ? outside : -1;
}

// A row dragged by the pointer as the user drags it: the press, a move past
// the drag distance (which starts the table's drag loop), then, from a
// thread timer that runs inside that loop, the pointer moved onto the
// target row, a few moves there and the release.
struct RowDrag {
    HWND source;
    POINT target;
    LPARAM targetInSource;
    int ticks;
    bool done;
};
RowDrag g_rowDrag;
UINT_PTR g_rowDragTimer = 0;

void setLeftButton(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_LBUTTON] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void CALLBACK driveRowDrag(HWND, UINT, UINT_PTR, DWORD) {
    if (g_rowDrag.done)
        return;
    HWND to = GetCapture() ? GetCapture() : g_rowDrag.source;
    if (++g_rowDrag.ticks == 1)
        SetCursorPos(g_rowDrag.target.x, g_rowDrag.target.y);
    if (g_rowDrag.ticks < 5) {
        PostMessageA(to, WM_MOUSEMOVE, MK_LBUTTON, g_rowDrag.targetInSource);
        return;
    }
    setLeftButton(false);
    PostMessageA(to, WM_LBUTTONUP, 0, g_rowDrag.targetInSource);
    g_rowDrag.done = true;
    KillTimer(nullptr, g_rowDragTimer);
    g_rowDragTimer = 0;
}

int rowMiddle(Table* table, unsigned int row) {
    return table->getHeaderHeight() + 1 + table->getRowTop(row) - table->getScrollPosition() +
           static_cast<int>(table->getRowHeightAt(row)) - table->getRowHeight() / 2;
}

// Drags row from onto the upper half of row to: the table puts it there.
void dragRow(Table* table, unsigned int from, unsigned int to) {
    HWND handle = table->getHandle();
    HWND top = handle;
    while (GetParent(top))
        top = GetParent(top);
    SetForegroundWindow(top);
    g_rowDrag.source = handle;
    g_rowDrag.target = {40, rowMiddle(table, to) - table->getRowHeight() / 4};
    g_rowDrag.targetInSource = MAKELPARAM(g_rowDrag.target.x, g_rowDrag.target.y);
    ClientToScreen(handle, &g_rowDrag.target);
    g_rowDrag.ticks = 0;
    g_rowDrag.done = false;
    int y = rowMiddle(table, from);
    POINT press = {40, y};
    ClientToScreen(handle, &press);
    SetCursorPos(press.x, press.y);
    setLeftButton(true);
    // The timer first: the move below may enter the drag loop at once.
    g_rowDragTimer = SetTimer(nullptr, 0, 60, driveRowDrag);
    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
    SendMessageA(handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, y > 20 ? y - 12 : y + 12));
}

// Logs the active window's tree: depth, what each window answers, its text.
void dumpTree(IWindow* window, int depth) {
    logStream << "tree " << depth << (window->cast(IFieldStateTable::ID) ? " label" : "")
              << (window->cast(ITextEdit::ID) ? " edit" : "")
              << (window->cast(IComboBox::ID) ? " combo" : "") << (asTable(window) ? " table" : "")
              << (buttonOf(window) ? " button" : "") << (shownOnScreen(window) ? "" : " hidden")
              << " '" << window->getText() << "'";
    if (ToolbarButton* button = buttonOf(window))
        logStream << " '" << button->buttonText() << "'";
    logStream << endl;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        dumpTree(child, depth + 1);
}

// --- choosing an entry of the next menu shown ---

std::string g_menuEntry;
UINT_PTR g_menuTimer = 0;
bool g_menuChosen = false;

// The position among the selectable entries of the menu; -1 when absent.
int entryPosition(HMENU menu, std::string const& text) {
    int selectable = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char name[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            continue;
        std::string entry = name;
        if (entry.substr(0, entry.find('\t')) == text)
            return selectable;
        ++selectable;
    }
    return -1;
}

void postKey(HWND to, int vk) {
    PostMessageA(to, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    PostMessageA(to, WM_KEYUP, static_cast<WPARAM>(vk), 0xC0000001);
}

// The submenu of the entry at that selectable position, or null.
HMENU submenuAt(HMENU menu, int selectable) {
    for (int i = 0, seen = 0; i < GetMenuItemCount(menu); ++i) {
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            continue;
        if (seen++ == selectable)
            return GetSubMenu(menu, i);
    }
    return nullptr;
}

// Runs inside the menu's own loop: finds the shown menu and walks to the
// entry with the keys; "ENTRY>INNER" opens the entry's submenu with the
// right arrow (which selects its first entry) and walks on to INNER there.
void CALLBACK chooseInMenu(HWND, UINT, UINT_PTR, DWORD) {
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup || !IsWindowVisible(popup))
        return;
    KillTimer(nullptr, g_menuTimer);
    g_menuTimer = 0;
    size_t split = g_menuEntry.find('>');
    std::string outer = g_menuEntry.substr(0, split);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
    int at = menu ? entryPosition(menu, outer) : -1;
    HMENU inner = at >= 0 && split != std::string::npos ? submenuAt(menu, at) : nullptr;
    int innerAt = inner ? entryPosition(inner, g_menuEntry.substr(split + 1)) : -1;
    if (at < 0 || (split != std::string::npos && innerAt < 0)) {
        logStream << "menu has no entry " << g_menuEntry.c_str() << endl;
        postKey(popup, VK_ESCAPE);
        return;
    }
    for (int i = 0; i <= at; ++i)
        postKey(popup, VK_DOWN);
    if (inner) {
        postKey(popup, VK_RIGHT);
        for (int i = 0; i < innerAt; ++i)
            postKey(popup, VK_DOWN);
    }
    postKey(popup, VK_RETURN);
    g_menuChosen = true;
}

void armMenuChoice(std::string const& entry) {
    g_menuEntry = entry;
    g_menuChosen = false;
    if (g_menuTimer)
        KillTimer(nullptr, g_menuTimer);
    g_menuTimer = SetTimer(nullptr, 0, 50, chooseInMenu);
}

// Types the text into an edit; a choice without an edit of its own takes
// its first letter, as a user picks an entry from the keyboard.
void enter(IWindow* field, std::string const& text) {
    if (field->cast(ITextEdit::ID)) {
        typeInto(field, text.c_str());
        return;
    }
    field->requestFocus();
    if (!text.empty())
        PostMessageA(field->getHandle(), WM_CHAR, static_cast<unsigned char>(text[0]), 1);
}

// --- the steps ---

// The virtual key of a key name; 0 for an unknown one.
int keyCode(std::string const& name) {
    static struct {
        char const* name;
        int vk;
    } const keys[] = {{"Enter", VK_RETURN}, {"Tab", VK_TAB},       {"Escape", VK_ESCAPE},
                      {"F5", VK_F5},        {"Insert", VK_INSERT}, {"Delete", VK_DELETE},
                      {"Up", VK_UP},        {"Down", VK_DOWN}};
    for (auto const& key : keys)
        if (name == key.name)
            return key.vk;
    return 0;
}

// Splits "NAME=VALUE"; false without '='.
bool splitPair(std::string const& text, std::string& name, std::string& value) {
    size_t at = text.find('=');
    if (at == std::string::npos)
        return false;
    name = text.substr(0, at);
    value = text.substr(at + 1);
    return true;
}

std::string trimmed(std::string const& text) {
    size_t from = text.find_first_not_of(" \t\r\n");
    size_t to = text.find_last_not_of(" \t\r\n");
    return from == std::string::npos ? "" : text.substr(from, to - from + 1);
}

void said(std::string const& step) {
    logStream << "step: " << step.c_str() << endl;
}

// A step that runs once the condition holds and then logs itself.
CheckStep step(std::string const& text, std::function<bool()> ready, std::function<void()> run) {
    return {ready, [text, run] {
                run();
                said(text);
            }};
}

bool addStep(std::string const& text, std::vector<CheckStep>& out, std::string& error) {
    std::string verb = text.substr(0, text.find(' '));
    std::string arg =
        text.find(' ') == std::string::npos ? "" : trimmed(text.substr(text.find(' ')));
    std::string name, value;
    if (verb == "open") {
        out.push_back(step(text, always, [arg] {
            // A doit without fields asks or runs instead of opening a window.
            IWindowProducer* producer = g_targets.producer(arg.empty() ? nullptr : arg.c_str());
            if (!producer)
                finishCheck(1, "failed: nothing opens " + string(arg.c_str()));
            else if (!openWindow(producer, nullptr))
                logStream << "opened no window" << endl;
        }));
    } else if (verb == "pick" && splitPair(arg, name, value) && !value.empty()) {
        // A choice picked from the keyboard: its first letter.
        out.push_back({[name] { return fieldNamed(name) != nullptr; },
                       [name, value] { typeInto(fieldNamed(name), value.substr(0, 1).c_str()); }});
        out.push_back(step(
            text, [name, value] { return editShows(fieldNamed(name), value.c_str()); }, [] {}));
    } else if ((verb == "edit" || verb == "expect") && splitPair(arg, name, value)) {
        if (verb == "edit")
            out.push_back({[name] { return fieldNamed(name) != nullptr; },
                           [name, value] { enter(fieldNamed(name), value); }});
        out.push_back(step(
            text,
            [name, value] {
                IWindow* field = fieldNamed(name, false);
                return field && field->getText() == value.c_str();
            },
            [] {}));
    } else if ((verb == "editat" || verb == "expectat") && splitPair(arg, name, value)) {
        // The shown edit of that position, for rows without a label of their own.
        unsigned int at = static_cast<unsigned int>(atoi(name.c_str()));
        if (verb == "editat")
            out.push_back(
                {[at] { return activePane() && editAt(activePane(), at, true); },
                 [at, value] { typeInto(editAt(activePane(), at, true), value.c_str()); }});
        out.push_back(step(
            text,
            [at, value] {
                return activePane() && editShows(editAt(activePane(), at, true), value.c_str());
            },
            [] {}));
    } else if (verb == "show" && !arg.empty()) {
        out.push_back(step(
            text, [arg] { return fieldNamed(arg, false) != nullptr; },
            [arg] {
                logStream << "field " << arg.c_str() << " shows "
                          << fieldNamed(arg, false)->getText() << endl;
            }));
    } else if (verb == "title" && !arg.empty()) {
        out.push_back(step(
            text, [arg] { return activePane() && textOf(activePane()) == arg; }, [] {}));
    } else if (verb == "readonly" && !arg.empty()) {
        out.push_back(step(
            text, [arg] { return fieldNamed(arg, false) != nullptr; },
            [arg] {
                IWindow* field = fieldNamed(arg, false);
                bool editable = field->cast(ITextEdit::ID) || field->cast(IComboBox::ID);
                logStream << "field " << arg.c_str() << (editable ? " editable" : " read-only")
                          << " shows " << field->getText() << endl;
            }));
    } else if (verb == "press" && !arg.empty()) {
        out.push_back(step(
            text, [arg] { return buttonNamed(arg) != nullptr; },
            [arg] { buttonNamed(arg)->click(); }));
    } else if (verb == "tab" && !arg.empty()) {
        out.push_back(step(
            text, [arg] { return tabsWith(arg) != nullptr; },
            [arg] {
                ITabbedPane* tabs = tabsWith(arg);
                tabs->select(tabs->findTab(string(arg.c_str())));
            }));
    } else if (verb == "button" && !arg.empty()) {
        out.push_back(step(
            text, [arg] { return buttonNamed(arg) != nullptr; }, [] {}));
    } else if (verb == "answer" && splitPair(arg, name, value)) {
        out.push_back(step(
            text, [name] { return messageBox(string(name.c_str())) != nullptr; },
            [name, value, text] {
                HWND__* box = messageBox(string(name.c_str()));
                logStream << "box " << name.c_str() << ": " << boxMessage(box).c_str() << endl;
                if (!pressBoxButton(box, value.c_str()))
                    finishCheck(1, "failed: no button " + string(value.c_str()));
            }));
    } else if (verb == "rows" && atoi(arg.c_str()) > 0) {
        unsigned int rows = static_cast<unsigned int>(atoi(arg.c_str()));
        out.push_back(step(
            text, [rows] { return activeTable() && activeTable()->getRowCount() >= rows; },
            [] { logStream << "table rows " << activeTable()->getRowCount() << endl; }));
    } else if (verb == "select" && !arg.empty()) {
        std::vector<unsigned int> rows;
        std::istringstream list(arg);
        for (std::string row; std::getline(list, row, ',');)
            rows.push_back(static_cast<unsigned int>(atoi(row.c_str())));
        out.push_back(step(
            text,
            [rows] {
                Table* table = activeTable();
                for (unsigned int row : rows)
                    if (!table || row >= table->getRowCount())
                        return false;
                return true;
            },
            [rows] {
                for (unsigned int i = 0; i < rows.size(); ++i)
                    pressRow(activeTable(), rows[i], WM_LBUTTONDOWN, WM_LBUTTONUP, i > 0);
            }));
    } else if (verb == "moverow" && splitPair(arg, name, value)) {
        // Drags a row of an ordered table by the mouse onto another row:
        // the table's own move, as a user reorders it.
        unsigned int from = static_cast<unsigned int>(atoi(name.c_str()));
        unsigned int to = static_cast<unsigned int>(atoi(value.c_str()));
        out.push_back(step(
            text,
            [from, to] {
                Table* table = activeTable();
                return table && from < table->getRowCount() && to < table->getRowCount();
            },
            [from, to] { dragRow(activeTable(), from, to); }));
    } else if (verb == "openrow" && !arg.empty()) {
        unsigned int row = static_cast<unsigned int>(atoi(arg.c_str()));
        out.push_back(step(
            text, [row] { return activeTable() && row < activeTable()->getRowCount(); },
            [row] {
                pressRow(activeTable(), row, WM_LBUTTONDOWN, WM_LBUTTONUP, false);
                pressRow(activeTable(), row, WM_LBUTTONDBLCLK, WM_LBUTTONUP, false);
            }));
    } else if (verb == "opencell" && splitPair(arg, name, value)) {
        unsigned int row = static_cast<unsigned int>(atoi(name.c_str()));
        int column = atoi(value.c_str());
        out.push_back(step(
            text, [row] { return activeTable() && row < activeTable()->getRowCount(); },
            [row, column] {
                Table* table = activeTable();
                int x = cellClickX(table, column);
                if (x < 0) {
                    finishCheck(1, "failed: no place to click for column " +
                                       string(std::to_string(column).c_str()));
                    return;
                }
                LPARAM at = MAKELPARAM(x, rowClickY(table, row));
                SendMessageA(table->getHandle(), WM_LBUTTONDOWN, 0, at);
                SendMessageA(table->getHandle(), WM_LBUTTONUP, 0, at);
                SendMessageA(table->getHandle(), WM_LBUTTONDBLCLK, 0, at);
                SendMessageA(table->getHandle(), WM_LBUTTONUP, 0, at);
            }));
    } else if (verb == "menu" && !arg.empty()) {
        out.push_back(step(
            text, [] { return activeTable() && activeTable()->hasSelection(); },
            [arg] {
                Table* table = activeTable();
                vector<unsigned int> keys;
                table->getSelectionInOrder(keys);
                unsigned int row = 0;
                while (row < table->getRowCount() && table->getRowKey(row) != keys[0])
                    ++row;
                armMenuChoice(arg);
                pressRow(table, row, WM_RBUTTONDOWN, WM_RBUTTONUP, false);
                if (!g_menuChosen)
                    finishCheck(1, "failed: no menu entry " + string(arg.c_str()));
            }));
    } else if (verb == "choose" && !arg.empty()) {
        // For the next menu a button opens.
        out.push_back(step(text, always, [arg] { armMenuChoice(arg); }));
    } else if (verb == "key" && keyCode(arg)) {
        int vk = keyCode(arg);
        out.push_back(step(text, always, [vk] {
            HWND focus = GetFocus();
            if (focus)
                postKey(focus, vk);
        }));
    } else if (verb == "device" && !arg.empty()) {
        out.push_back(step(text, always, [arg] { tellDevice(arg); }));
    } else if (verb == "wait" && atoi(arg.c_str()) > 0) {
        std::shared_ptr<int> left(new int(atoi(arg.c_str())));
        out.push_back(step(
            text, [left] { return --*left <= 0; }, [] {}));
    } else if (verb == "close" && arg.empty()) {
        out.push_back(step(
            text, [] { return activePane() != nullptr; },
            [] { g_targets.workspace->closeActivePane(); }));
    } else if (verb == "panes" && !arg.empty()) {
        unsigned int count = static_cast<unsigned int>(atoi(arg.c_str()));
        out.push_back(step(
            text, [count] { return g_targets.workspace->getPaneCount() == count; }, [] {}));
    } else if (verb == "order" && arg.empty()) {
        out.push_back(step(
            text, [] { return activeTable() != nullptr; },
            [] { logStream << "table order " << rowNames(activeTable()).c_str() << endl; }));
    } else if (verb == "selected" && arg.empty()) {
        out.push_back(step(
            text, [] { return activeTable() != nullptr; },
            [] {
                logStream << "table selected " << selectedNames(activeTable()).c_str() << endl;
            }));
    } else if (verb == "columns" && arg.empty()) {
        out.push_back(step(
            text, [] { return activeTable() != nullptr; },
            [] { logStream << "table columns " << shownColumns(activeTable()).c_str() << endl; }));
    } else if (verb == "closeall" && arg.empty()) {
        out.push_back(step(text, always, [] { closeAllWindows(); }));
    } else if (verb == "dump" && arg.empty()) {
        out.push_back(step(
            text, [] { return activePane() != nullptr; }, [] { dumpTree(activePane(), 0); }));
    } else if (verb == "size" && splitPair(arg, name, value)) {
        int width = atoi(name.c_str()), height = atoi(value.c_str());
        out.push_back(step(
            text, [] { return activePane() != nullptr; },
            [width, height] {
                activePane()->setBounds(nullptr, Rect(10, 10, 10 + width, 10 + height), 0);
            }));
    } else if (verb == "shot" && !arg.empty()) {
        out.push_back(step(text, always, [arg] {
            if (!g_targets.shots)
                return;
            RedrawWindow(g_targets.top, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            std::string path = std::string(g_targets.shots) + "/" + arg + ".png";
            if (!wgui::saveClientPNG(g_targets.top, path))
                finishCheck(1, "failed: the screenshot was not saved");
        }));
    } else if (verb == "save" && arg.empty()) {
        out.push_back(step(text, always, [] {
            if (!g_targets.save())
                finishCheck(1, "failed: the settings were not saved");
        }));
    } else {
        error = "a step not understood: " + text;
        return false;
    }
    return true;
}

} // namespace

bool parseDescriptorSteps(std::string const& script, StepTargets const& targets,
                          std::vector<CheckStep>& out, std::string& error) {
    g_targets = targets;
    std::istringstream steps(script);
    for (std::string text; std::getline(steps, text, ';');) {
        text = trimmed(text);
        if (!text.empty() && !addStep(text, out, error))
            return false;
    }
    return true;
}
