// The file window over the simulated device's file table and transfer
// service (in process, over the secure session): the fixture set's "Files"
// table opened in a workspace with its buttons, rows dragged out (fill,
// deliver into a data object no window of ours takes, release; a second
// drag while one is in progress), local files dropped onto a row inside
// "flash/dir" and onto the main window, rows moved onto a folder, and
// Download, drag and move leaving selected rows that a filter hides.
// Screenshot files.png: folders, a selection and the progress box.
#include <windows.h>

#include <commctrl.h>

#include "widgets/widget_gui.h"

#include "app/file_drop_list.h"
#include "app/file_transfer.h"
#include "app/file_window.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "devsim/core/file_table_service.h"
#include "devsim/core/file_transfer_service.h"
#include "gen/container_map.h"
#include "gen/jsparser.h"
#include "gen/service.h"
#include "gen/slot_file.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "log_capture.h"
#include "gen/parse_helpers.h"
#include "uik/mdi.h"
#include "uik/ole.h"
#include "uik/ole_private_win.h"
#include "uik/toolbar.h"
#include "uik/toolbar_button.h"
#include "widgets/message_box.h"
#include "widgets/table.h"
#include "widgets/window_manager.h"
#include "../gen/state_link_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class WorkspaceHost : public IWindowHost {
public:
    explicit WorkspaceHost(IMDIWorkspace* workspace) : m_workspace(workspace) {}
    Rect getWorkArea() override {
        Rect c = m_workspace->getClientAreaBounds();
        return Rect(0, 0, c.width(), c.height());
    }
    IWindow* getWorkspace() override { return m_workspace; }
    void activate(IWindow* window) override { m_workspace->activatePane(window); }
    void lookupsDone() override {}

private:
    IMDIWorkspace* m_workspace;
};

IWindow* findDescendant(IWindow* window, unsigned int id) {
    if (window->cast(id))
        return window;
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        if (IWindow* found = findDescendant(child, id))
            return found;
    return nullptr;
}

std::vector<unsigned char> pattern(unsigned int size, unsigned int seed) {
    std::vector<unsigned char> bytes(size);
    unsigned int x = seed * 2654435761u + 1;
    for (unsigned char& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    return bytes;
}

bool exists(std::string const& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(std::string const& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void removeTree(std::string const& path) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string inside = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(inside);
            else
                DeleteFileA(inside.c_str());
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

// The paths of a data object's file-drop list.
std::vector<std::string> droppedPaths(IDataObject* data) {
    std::vector<std::string> out;
    STGMEDIUM medium;
    if (!getData(data, DROP_LIST_FORMAT, &medium))
        return out;
    DropList list;
    void const* bytes = GlobalLock(medium.hGlobal);
    readDropList(static_cast<unsigned char const*>(bytes), GlobalSize(medium.hGlobal), nullptr,
                 list);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    for (string const& p : list.paths)
        out.push_back(p.c_str());
    return out;
}

// A data object as another program's drop: a file-drop list and nothing of
// ours.
IDataObject* foreignDrop(std::vector<std::string> const& paths) {
    IDataObject* data = createDataObject(nullptr);
    vector<string> list;
    for (std::string const& p : paths)
        list.push_back(p.c_str());
    vector<unsigned char> block;
    writeDropList(list, block);
    setData(data, DROP_LIST_FORMAT, block.data(), block.size());
    return data;
}

// The first toolbar button under the window with this text.
ToolbarButton* buttonIn(IWindow* window, char const* text) {
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child)) {
        if (child->cast(IDefaultButton::ID)) {
            ToolbarButton* button = static_cast<ToolbarButton*>(child);
            if (!button->buttonText().compare(text))
                return button;
        }
        if (ToolbarButton* found = buttonIn(child, text))
            return found;
    }
    return nullptr;
}

// What the open-file dialog is given once it shows: the file name box's
// text, then OK.
std::string g_dialogAnswer;
bool g_dialogAnswered = false;

void CALLBACK answerUploadDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = wgui::findOwnWindow(nullptr, "Upload File");
    if (!dialog || !IsWindowVisible(dialog))
        return;
    KillTimer(nullptr, timer);
    // The explorer-style dialog's file name box (cmb13), or its older edit.
    HWND name = GetDlgItem(dialog, 0x47c);
    if (!name)
        name = GetDlgItem(dialog, 0x480);
    SetWindowTextA(name, g_dialogAnswer.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    g_dialogAnswered = true;
}

// The table's context menu, then the folder dialog: "Download" is chosen
// by keys, the folder set by the dialog's own selection message, then OK.
std::string g_downloadFolder;
int g_downloadStep = 0;

BOOL CALLBACK findFolderDialog(HWND w, LPARAM found) {
    char text[128] = "";
    if (IsWindowVisible(w)) {
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            GetWindowTextA(c, text, sizeof text);
            if (!strcmp(text, "Select Download Folder:")) {
                *reinterpret_cast<HWND*>(found) = w;
                return FALSE;
            }
        }
    }
    return TRUE;
}

BOOL CALLBACK findFolderTree(HWND w, LPARAM found) {
    char name[32] = "";
    GetClassNameA(w, name, sizeof name);
    if (strcmp(name, WC_TREEVIEWA) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

// The text of the folder the dialog's tree has selected.
std::string selectedFolder(HWND dialog) {
    HWND tree = nullptr;
    EnumChildWindows(dialog, findFolderTree, reinterpret_cast<LPARAM>(&tree));
    HTREEITEM item = tree ? TreeView_GetSelection(tree) : nullptr;
    if (!item)
        return std::string();
    char text[MAX_PATH] = "";
    TVITEMA query = {};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query));
    return text;
}

void CALLBACK chooseDownload(HWND, UINT, UINT_PTR timer, DWORD) {
    if (g_downloadStep == 0) {
        HWND popup = wgui::findOwnWindow("#32768", nullptr);
        HMENU menu = popup ? (HMENU)SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0) : nullptr;
        if (!menu)
            return;
        int steps = 0;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char label[64] = "";
            GetMenuStringA(menu, i, label, sizeof label, MF_BYPOSITION);
            if (!(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR))
                ++steps;
            if (!strcmp(label, "Download")) {
                for (int k = 0; k < steps; ++k)
                    PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
                PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
                g_downloadStep = 1;
                return;
            }
        }
        return;
    }
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findFolderDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;
    // BFFM_SETSELECTIONA, by its number: the shell's header and the
    // toolkit's both name a font class. A dialog still filling its tree
    // ignores it and answers with the folder it started on: ask again at the
    // next tick until the chosen folder is the one selected.
    SendMessageA(dialog, WM_USER + 102, TRUE, (LPARAM)g_downloadFolder.c_str());
    std::string wanted = g_downloadFolder.substr(g_downloadFolder.rfind('\\') + 1);
    if (selectedFolder(dialog) != wanted)
        return;
    KillTimer(nullptr, timer);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    g_downloadStep = 2;
}

linktest::DeviceLink* g_link = nullptr;

// Moves the device's traffic while a nested loop of the code under test
// runs (a drag's delivery).
void CALLBACK pumpLinkTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_link)
        g_link->pump();
}

class FileWindow : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        root = std::string(temp) + "tolvex-filewin-" + std::to_string(GetCurrentProcessId());
        removeTree(root);
        CreateDirectoryA(root.c_str(), nullptr);
        device = root + "\\device";
        local = root + "\\local";
        for (char const* folder :
             {"\\device", "\\device\\flash", "\\device\\flash\\dir", "\\device\\logs", "\\local"})
            CreateDirectoryA((root + folder).c_str(), nullptr);
        linktest::writeFile(device + "\\flash\\dir\\a.txt", pattern(10, 1));
        linktest::writeFile(device + "\\logs\\b.bin", pattern(70000, 2));
        linktest::writeFile(device + "\\top.txt", pattern(300, 3));

        // The clipboard and drops need OLE, as the program starts it.
        OleInitialize(nullptr);
        installMessageBoxes();
        top = new wgui::Host(Rect(Point(0, 0), Point(640, 420)));
        top->fillWithChild = true;
        workspace = createMDIWorkspace();
        top->add(workspace);
        wgui::open(top);
        host = new WorkspaceHost(workspace);
        // The window manager holds the host too: each lets go of its own hold.
        host->addRef();
        initWindowManager(host, nullptr);
        registerFileDropTarget(nullptr);
    }

    // The device, the login and the "Files" table's window.
    void connect(unsigned int silentFromPiece = 0, bool hostile = false) {
        link = newAdminLink();
        g_link = link;
        devsim::FileTableConfig tableConfig;
        tableConfig.folder = device;
        tableConfig.hostile = hostile;
        devsim::TransferConfig transfers;
        transfers.folder = device;
        transfers.silentFromPiece = silentFromPiece;
        transfers.changed = devsim::addFileTable(link->device, tableConfig);
        link->device.addService(new devsim::FileTransferService(transfers));
        logInAdmin(link);
        ASSERT_TRUE(getLogin()->isLoggedIn());

        text = readFile(std::string(TOLVEX_SOURCE_DIR) +
                        "/tests/fixtures/descriptors/model/services.jg") +
               " ";
        ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        for (JSNode* s = parser.result()->firstChild(); s; s = s->next)
            if (JSNode* name = s->child("name"))
                if (name->is("Files"))
                    filesNode = s;
        ASSERT_NE(filesNode, nullptr);
        map = static_cast<CMap*>(mapContainerFromNode(filesNode->child("c")->firstChild()));
        ASSERT_TRUE(map->realize());
        map->init();
        map->start();
        IBase* made = map->createWindow(false);
        frame = made ? static_cast<IWindow*>(made->cast(IWindow::ID)) : nullptr;
        ASSERT_NE(frame, nullptr);
        openWindow(frame, "table");
        frame->setBounds(nullptr, Rect(Point(4, 4), Point(600, 380)), 0);
        IWindow* found = findDescendant(frame, Table::ID);
        ASSERT_NE(found, nullptr);
        table = static_cast<Table*>(found->cast(Table::ID));
        unsigned int rows = hostile ? 15 : 6;
        waitFor([&] { return table->getRowCount() == rows; });
        ASSERT_EQ(table->getRowCount(), rows);
    }

    void TearDown() override {
        KillTimer(nullptr, timer);
        closeAllWindows();
        wgui::pumpFor(20);
        if (map && map->getModel())
            map->getModel()->close();
        if (map) {
            map->release();
            delete map;
        }
        unregisterFileDropTarget();
        stopWindowManager();
        top->destroy();
        wgui::pumpFor(20);
        top = nullptr;
        host->release();
        g_link = nullptr;
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        for (HWND box = wgui::findOwnWindow("dalmarth_mbox", nullptr); box;
             box = wgui::findOwnWindow("dalmarth_mbox", nullptr))
            DestroyWindow(box);
        removeTree(root);
        OleUninitialize();
    }

    template <class Done> bool waitFor(Done done, int ms = 5000) {
        return wgui::pump(
            [&] {
                link->pump();
                return done();
            },
            ms);
    }

    unsigned int idOf(char const* name) {
        vector<unsigned int> ids;
        map->getModel()->getIDs(ids);
        Reference<IFileRows> rows(createFileMapRows());
        for (unsigned int id : ids) {
            FileRow row;
            if (rows->find(id, row) && !row.name.compare(name))
                return id;
        }
        return NO_FILE_ROW;
    }

    // A client point of the table over the row with the id.
    Point pointOn(unsigned int id) {
        Rect bounds = static_cast<IWindow*>(table)->getBounds();
        for (int y = 0; y < bounds.height(); y += 2)
            if (table->keyAt(Point(40, y), false) == id)
                return Point(40, y);
        ADD_FAILURE() << "no row on screen for " << id;
        return Point(-1, -1);
    }

    // Clicks the rows in turn, Ctrl held for all but the first.
    void select(std::vector<char const*> const& names) {
        HWND h = static_cast<IWindow*>(table)->getHandle();
        for (unsigned int i = 0; i < names.size(); ++i) {
            unsigned int keys = MK_LBUTTON | (i ? MK_CONTROL : 0);
            wgui::setModifiers(i != 0, false);
            Point p = pointOn(idOf(names[i]));
            wgui::postMouse(h, WM_LBUTTONDOWN, p, keys);
            wgui::postMouse(h, WM_LBUTTONUP, p, keys & ~MK_LBUTTON);
            wgui::pumpFor(30);
        }
        wgui::setModifiers(false, false);
        vector<unsigned int> selected;
        table->getSelectedKeys(selected);
        ASSERT_EQ(names.size(), selected.size());
    }

    void pumpLinkWhileNested() { timer = SetTimer(nullptr, 0, 2, pumpLinkTimer); }

    // The selected rows copied as our own drag would carry them, offered
    // back to the same table (a move); null when nothing was copied.
    IDataObject* copiedForTheTable() {
        pumpLinkWhileNested();
        table->copy();
        IDataObject* data = ole::clipboardObject;
        if (data)
            addTarget(data, table);
        return data;
    }

    // "Download" chosen in the menu of the named row, into the folder; true
    // once the folder dialog was answered.
    bool downloadFromMenuOf(char const* name, std::string const& into) {
        g_downloadFolder = into;
        g_downloadStep = 0;
        UINT_PTR answer = SetTimer(nullptr, 0, 100, chooseDownload);
        int row = -1;
        for (unsigned int r = 0; r < table->getRowCount(); ++r)
            if (table->getRowKey(r) == idOf(name))
                row = (int)r;
        table->showContextMenu(row, pointOn(idOf(name)));
        bool answered = waitFor([&] { return g_downloadStep == 2; });
        KillTimer(nullptr, answer);
        return answered;
    }

    std::string root, device, local;
    Reference<wgui::Host> top;
    IMDIWorkspace* workspace = nullptr;
    WorkspaceHost* host = nullptr;
    Reference<linktest::DeviceLink> link;
    std::string text;
    JSParser parser;
    JSNode* filesNode = nullptr;
    CMap* map = nullptr;
    IWindow* frame = nullptr;
    Table* table = nullptr;
    UINT_PTR timer = 0;
};

TEST_F(FileWindow, DragOutFillsPlaceholdersDeliversThemAndReleasesThem) {
    ASSERT_NO_FATAL_FAILURE(connect());
    select({"logs", "top.txt"});
    Reference<ICopyHooks> hooks(createFileDragSource());
    IDataObject* data = createDataObject(hooks);
    ASSERT_TRUE(hooks->copy(table, data));
    // Fill: a fresh temporary folder with an empty folder (its file an empty
    // placeholder) and an empty file, offered as exactly these two paths.
    std::vector<std::string> paths = droppedPaths(data);
    ASSERT_EQ(2u, paths.size());
    std::string folder = paths[0].substr(0, paths[0].rfind('\\'));
    EXPECT_EQ(folder + "\\logs", paths[0]);
    EXPECT_EQ(folder + "\\top.txt", paths[1]);
    EXPECT_TRUE(isFolder(paths[0]));
    EXPECT_TRUE(linktest::readFile(paths[0] + "\\b.bin").empty());
    EXPECT_TRUE(exists(paths[1]) && linktest::readFile(paths[1]).empty());

    {
        // A second drag while the first one's job lives is refused.
        LogCapture log;
        IDataObject* second = createDataObject(hooks);
        EXPECT_FALSE(hooks->copy(table, second));
        EXPECT_TRUE(log.contains("already in progress"));
        second->Release();
    }

    // Deliver to a target that is no window of ours: the placeholders are
    // filled from the device before the drop completes.
    pumpLinkWhileNested();
    EXPECT_TRUE(hooks->render(data));
    EXPECT_EQ(linktest::readFile(device + "\\logs\\b.bin"),
              linktest::readFile(paths[0] + "\\b.bin"));
    EXPECT_EQ(linktest::readFile(device + "\\top.txt"), linktest::readFile(paths[1]));

    // Release: the placeholders and their folders go with the data.
    data->Release();
    EXPECT_FALSE(exists(paths[0]));
    EXPECT_FALSE(exists(paths[1]));
    EXPECT_FALSE(exists(folder));
    IDataObject* again = createDataObject(hooks);
    EXPECT_TRUE(hooks->copy(table, again));
    again->Release();
}

TEST_F(FileWindow, DroppedFilesUploadIntoTheFolderUnderThePointer) {
    ASSERT_NO_FATAL_FAILURE(connect());
    linktest::writeFile(local + "\\new.bin", pattern(40000, 4));
    Reference<IPasteHooks> drop(createFileDropHooks(table));
    IDataObject* data = foreignDrop({local + "\\new.bin"});
    IDataObject* empty = createDataObject(nullptr);
    Point onFile = pointOn(idOf("flash/dir/a.txt"));
    Point onFolder = pointOn(idOf("flash/dir"));
    // Another program's files: copy, with the row's mark; no files: none.
    EXPECT_EQ(0x81u, drop->canPaste(table, data, onFile));
    EXPECT_EQ(0x41u, drop->canPaste(table, data, onFolder));
    EXPECT_EQ(0u, drop->canPaste(table, empty, onFile));
    EXPECT_FALSE(drop->paste(table, empty, onFile));
    empty->Release();

    // Onto a file inside flash/dir: uploaded as flash/dir/new.bin, and the
    // device's table tells the window of the new row.
    ASSERT_TRUE(drop->paste(table, data, onFile));
    data->Release();
    ASSERT_TRUE(waitFor([&] { return table->getRowCount() == 7; }));
    EXPECT_EQ(linktest::readFile(local + "\\new.bin"),
              linktest::readFile(device + "\\flash\\dir\\new.bin"));
    EXPECT_NE(NO_FILE_ROW, idOf("flash/dir/new.bin"));
}

TEST_F(FileWindow, ADropOnTheMainWindowOpensFilesAndUploadsToTheTop) {
    ASSERT_NO_FATAL_FAILURE(connect());
    Reference<IPasteHooks> drop(createFileDropHooks(nullptr));
    // Rows of a file table of ours let go over the main window are no drop.
    select({"top.txt"});
    pumpLinkWhileNested();
    table->copy();
    IDataObject* ours = ole::clipboardObject;
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(0u, drop->canPaste(nullptr, ours, Point(10, 10)));
    EXPECT_FALSE(drop->paste(nullptr, ours, Point(10, 10)));
    wgui::putClipboard("done");
    // The set's "Files" service, as the program has it after login.
    unsigned int services = serviceCount();
    // (Not initialized: that would add launcher entries, and this test has
    // no main window; the window opens all the same.)
    CService files(filesNode);
    closeAllWindows();
    wgui::pumpFor(30);
    ASSERT_EQ(0u, getWindowManager()->trackedCount());

    linktest::writeFile(local + "\\main.txt", pattern(500, 5));
    IDataObject* data = foreignDrop({local + "\\main.txt"});
    EXPECT_EQ(1u, drop->canPaste(nullptr, data, Point(10, 10)));
    ASSERT_TRUE(drop->paste(nullptr, data, Point(10, 10)));
    data->Release();
    EXPECT_EQ(1u, getWindowManager()->trackedCount());
    ASSERT_TRUE(waitFor([&] { return exists(device + "\\main.txt"); }));
    EXPECT_EQ(linktest::readFile(local + "\\main.txt"), linktest::readFile(device + "\\main.txt"));

    closeAllWindows();
    wgui::pumpFor(30);
    dropServicesAfter(services);
}

TEST_F(FileWindow, RowsDraggedWithinTheTableMoveOntoAFolder) {
    ASSERT_NO_FATAL_FAILURE(connect());
    select({"top.txt", "logs"});
    // Our own copy pasted back onto the same table is a move.
    IDataObject* data = copiedForTheTable();
    ASSERT_NE(data, nullptr);
    Reference<IPasteHooks> drop(createFileDropHooks(table));
    Point onFlash = pointOn(idOf("flash"));
    EXPECT_EQ(0x42u, drop->canPaste(table, data, onFlash));
    ASSERT_TRUE(drop->paste(table, data, onFlash));
    ASSERT_TRUE(waitFor([&] { return exists(device + "\\flash\\logs\\b.bin"); }));
    ASSERT_TRUE(waitFor([&] { return exists(device + "\\flash\\top.txt"); }));
    EXPECT_FALSE(exists(device + "\\top.txt"));
    // The rows keep their ids under their new names.
    ASSERT_TRUE(waitFor([&] { return idOf("flash/logs/b.bin") != NO_FILE_ROW; }));
    EXPECT_NE(NO_FILE_ROW, idOf("flash/top.txt"));

    // A folder never moves into a folder inside it.
    select({"flash"});
    data = copiedForTheTable();
    LogCapture log;
    ASSERT_TRUE(drop->paste(table, data, pointOn(idOf("flash/dir"))));
    EXPECT_FALSE(log.contains("moving file row"));
    wgui::putClipboard("done");
}

TEST_F(FileWindow, UploadButtonSendsTheFilesChosenInTheDialogToTheTop) {
    ASSERT_NO_FATAL_FAILURE(connect());
    for (char const* name : {"a.bin", "b.bin", "c.bin"})
        linktest::writeFile(local + "\\" + name, pattern(33000 + name[0], name[0]));
    ToolbarButton* upload = buttonIn(frame, "Upload...");
    ASSERT_NE(upload, nullptr);
    // The dialog opens in the current folder.
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    SetCurrentDirectoryA(local.c_str());
    g_dialogAnswer = "\"a.bin\" \"b.bin\" \"c.bin\"";
    g_dialogAnswered = false;
    UINT_PTR answer = SetTimer(nullptr, 0, 100, answerUploadDialog);
    upload->click();
    KillTimer(nullptr, answer);
    SetCurrentDirectoryA(before);
    ASSERT_TRUE(g_dialogAnswered);
    ASSERT_TRUE(waitFor([&] { return table->getRowCount() == 9; }));
    for (char const* name : {"a.bin", "b.bin", "c.bin"}) {
        EXPECT_EQ(linktest::readFile(local + "\\" + name), linktest::readFile(device + "\\" + name))
            << name;
        EXPECT_NE(NO_FILE_ROW, idOf(name)) << name;
    }
}

TEST_F(FileWindow, DownloadCommandCopiesTheSelectionIntoTheChosenFolder) {
    ASSERT_NO_FATAL_FAILURE(connect());
    // A folder row and its own file, selected both: the file comes once.
    select({"logs", "logs/b.bin", "top.txt"});
    std::string into = root + "\\into";
    CreateDirectoryA(into.c_str(), nullptr);
    ASSERT_TRUE(downloadFromMenuOf("top.txt", into));
    ASSERT_TRUE(
        waitFor([&] { return exists(into + "\\top.txt") && exists(into + "\\logs\\b.bin"); }));
    EXPECT_EQ(linktest::readFile(device + "\\logs\\b.bin"),
              linktest::readFile(into + "\\logs\\b.bin"));
    EXPECT_EQ(linktest::readFile(device + "\\top.txt"), linktest::readFile(into + "\\top.txt"));
    std::vector<std::string> lines = link->deviceLog();
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](std::string const& l) {
                  return l.compare(0, 34, "transfer download open logs/b.bin ") == 0;
              }));
}

unsigned int g_hiddenRow = NO_FILE_ROW;

bool hidesTheRow(IObject* row, void*, void*) {
    return row->getID() != g_hiddenRow;
}

// Two rows selected, then one hidden by a filter: Download, a drag out and
// a move onto a folder take the row the user sees only.
TEST_F(FileWindow, SelectionReadersTakeOnlyTheRowsShown) {
    ASSERT_NO_FATAL_FAILURE(connect());
    select({"top.txt", "logs"});
    g_hiddenRow = idOf("logs");
    table->setAcceptFunction(hidesTheRow, nullptr, nullptr);
    table->reload();
    wgui::pumpFor(30);
    vector<unsigned int> kept;
    ASSERT_EQ(2u, table->getKeptSelection(kept));
    std::string into = root + "\\into";
    CreateDirectoryA(into.c_str(), nullptr);
    struct Case {
        char const* reader;
        std::function<void()> act;
        std::function<bool()> done;
        std::function<bool()> leftAlone;
    } const cases[] = {
        {"Download", [&] { EXPECT_TRUE(downloadFromMenuOf("top.txt", into)); },
         [&] { return exists(into + "\\top.txt"); }, [&] { return !exists(into + "\\logs"); }},
        {"drag",
         [&] {
             Reference<ICopyHooks> hooks(createFileDragSource());
             IDataObject* data = createDataObject(hooks);
             EXPECT_TRUE(hooks->copy(table, data));
             std::vector<std::string> paths = droppedPaths(data);
             ASSERT_EQ(1u, paths.size());
             EXPECT_EQ("top.txt", paths[0].substr(paths[0].rfind('\\') + 1));
             data->Release();
         },
         [] { return true; }, [] { return true; }},
        {"move",
         [&] {
             IDataObject* data = copiedForTheTable();
             ASSERT_NE(data, nullptr);
             Reference<IPasteHooks> drop(createFileDropHooks(table));
             EXPECT_TRUE(drop->paste(table, data, pointOn(idOf("flash"))));
             wgui::putClipboard("done");
         },
         [&] { return exists(device + "\\flash\\top.txt"); },
         [&] { return exists(device + "\\logs\\b.bin") && !exists(device + "\\flash\\logs"); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.reader);
        c.act();
        EXPECT_TRUE(waitFor(c.done));
        wgui::pumpFor(100);
        link->pump();
        EXPECT_TRUE(c.leftAlone()) << "a hidden row was taken";
    }
}

TEST_F(FileWindow, HostileRowsOfTheDeviceWriteNothingOutsideTheFolder) {
    ASSERT_NO_FATAL_FAILURE(connect(0, true));
    std::string into = root + "\\into";
    CreateDirectoryA(into.c_str(), nullptr);
    Reference<DownloadJob> job(createDownloadJob(createFileMapRows()));
    vector<unsigned int> ids;
    ids.push_back(idOf("hostile"));
    ids.push_back(idOf("hostile/self"));
    vector<string> top;
    LogCapture log;
    job->prepareDownload(ids, top, into.c_str());
    job->start();
    HWND box = nullptr;
    waitFor([&] { return (box = wgui::findOwnWindow("dalmarth_mbox", nullptr)) != nullptr; });
    ASSERT_NE(box, nullptr);
    // Every hostile name skipped and named in one box; a folder that is
    // its own container is made once and ends.
    std::vector<std::string> said = log.lines();
    EXPECT_EQ(7, (int)std::count_if(said.begin(), said.end(), [](std::string const& l) {
                  return l.compare(0, 16, "skipped file row") == 0;
              }));
    EXPECT_TRUE(isFolder(into + "\\hostile"));
    EXPECT_TRUE(isFolder(into + "\\self"));
    WIN32_FIND_DATAA found;
    int entries = 0;
    HANDLE find = FindFirstFileA((root + "\\*").c_str(), &found);
    do
        entries += found.cFileName[0] != '.';
    while (FindNextFileA(find, &found));
    FindClose(find);
    EXPECT_EQ(3, entries) << "device, local and into, nothing else";
    find = FindFirstFileA((into + "\\hostile\\*").c_str(), &found);
    entries = 0;
    do
        entries += found.cFileName[0] != '.';
    while (FindNextFileA(find, &found));
    FindClose(find);
    EXPECT_EQ(0, entries);
    DestroyWindow(box);
}

TEST_F(FileWindow, ScreenshotWithFoldersSelectionAndProgress) {
    ASSERT_NO_FATAL_FAILURE(connect(1));
    select({"flash", "flash/dir/a.txt"});
    linktest::writeFile(local + "\\big.bin", pattern(100000, 6));
    Reference<IPasteHooks> drop(createFileDropHooks(table));
    IDataObject* data = foreignDrop({local + "\\big.bin"});
    ASSERT_TRUE(drop->paste(table, data, pointOn(idOf("logs"))));
    data->Release();
    HWND box = nullptr;
    waitFor(
        [&] { return (box = wgui::findOwnWindow("dalmarth_mbox", "Uploading Files")) != nullptr; });
    ASSERT_NE(box, nullptr);
    // The box over the window's lower right corner, both in the picture.
    RECT b, t;
    GetWindowRect(box, &b);
    GetWindowRect(top->getHandle(), &t);
    SetWindowPos(box, HWND_TOPMOST, t.right - (b.right - b.left) - 20,
                 t.bottom - (b.bottom - b.top) - 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(top->getHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wgui::pumpFor(100);
    EXPECT_TRUE(wgui::saveScreenPNG(Rect(t.left, t.top, t.right, t.bottom),
                                    wgui::screenshotDir() + "/files.png"));
    wgui::postKey(box, VK_ESCAPE);
    waitFor([&] { return !IsWindow(box); });
}

} // namespace
