// The file table's buttons, drag source and drop hooks, and the main
// window's drop target (see file_window.h).
#include <windows.h>

#include <ole2.h>

#include "app/file_window.h"

#include "app/file_drop_list.h"
#include "app/file_drop_rules.h"
#include "app/file_window_dialogs.h"
#include "app/file_transfer.h"
#include "base/stream.h"
#include "data/map_registry.h"
#include "data/object.h"
#include "data/object_map.h"
#include "gen/service.h"
#include "gen/slot.h"
#include "gen/slot_file.h"
#include "gen/slot_ref.h"
#include "objwin/table_pane.h"
#include "uik/app.h"
#include "uik/modal_loop.h"
#include "uik/ole.h"
#include "uik/toolbar.h"
#include "data/error_text.h"
#include "widgets/table.h"
#include "widgets/window_manager.h"

namespace {

unsigned int const FILE_TABLE_PATH[2] = {72, 0xFFFFFFFFu};
char const* const UPLOAD_FAILED = "Could not upload file";

HWND ownerWindow() {
    IWindow* main = getMainWindow();
    return main ? main->getHandle() : nullptr;
}

// A job without a file to send still runs: its end names the files it
// could not read, which the user would otherwise never hear of.
void startUpload(string const& prefix, vector<string> const& paths, bool* started) {
    Reference<UploadJob> job(createUploadJob());
    bool any = job->prepareUpload(prefix, paths);
    job->start();
    if (started)
        *started = any;
}

// The device's file table, while a table shows it.
ObjectMap* fileMap() {
    return getObjectMap(FILE_TABLE_PATH);
}

// ------------------------------------------------------------ the pane

class UploadButton : public EventListener {
public:
    void onEvent(IBase*) override {
        vector<string> paths;
        if (chooseUploadFiles(ownerWindow(), paths))
            startUpload(string(), paths, nullptr);
    }
};

// The pane's command on the selected rows it shows; the pane holds it, so it
// holds the pane by a plain pointer.
class DownloadCommand : public EventListener {
public:
    explicit DownloadCommand(ITablePane* pane) : m_pane(pane) {}
    void onEvent(IBase*) override {
        string folder = chooseDownloadFolder(ownerWindow());
        if (folder.empty())
            return;
        Table* table = asTable(m_pane->getTable());
        if (!table)
            return;
        vector<unsigned int> ids;
        table->getSelectedKeys(ids);
        Reference<DownloadJob> job(createDownloadJob(createFileMapRows()));
        vector<string> top;
        job->prepareDownload(ids, top, folder);
        job->start();
    }

private:
    ITablePane* m_pane;
};

// ---------------------------------------------------------- drag source

class FileDragSource : public ICopyHooks {
public:
    // Fill: placeholders for the selected rows in a fresh temporary folder,
    // offered as a file-drop list.
    bool copy(IBase* source, IDataObject* data) override {
        if (m_job) {
            logStream << "already in progress" << endl;
            return false;
        }
        Table* table = source ? static_cast<Table*>(source->cast(Table::ID)) : nullptr;
        if (!table)
            return false;
        // Copy and drag take the selected rows the user sees.
        vector<unsigned int> ids, comments;
        table->getShownSelection(ids, comments);
        Reference<DownloadJob> job(createDownloadJob(createFileMapRows()));
        vector<string> top;
        job->prepareDownload(ids, top, string());
        if (top.empty()) {
            job->removeTempFiles();
            return false;
        }
        vector<unsigned char> block;
        writeDropList(top, block);
        if (!setData(data, DROP_LIST_FORMAT, block.data(), block.size())) {
            job->removeTempFiles();
            return false;
        }
        m_job = job;
        m_table = static_cast<IWindow*>(table);
        return true;
    }

    // Deliver: the data goes to another program, so the placeholders are
    // filled before it takes them. True only when every file completed.
    bool render(IDataObject* data) override {
        if (isLocalCopy(data))
            return true;
        Reference<DownloadJob> job(m_job);
        if (!job)
            return false;
        Reference<IWindow> hold(m_table);
        job->start();
        ModalLoop modal;
        while (m_job == job && job->isRunning())
            processNextMessage();
        bool done = m_job == job && job->allCompleted();
        logStream << "drag delivered " << job->completedFiles() << " files"
                  << (done ? "" : ", not all") << endl;
        return done;
    }

    // Release: the placeholders go with the data.
    void dataReleased() override {
        Reference<DownloadJob> job(m_job);
        m_job = nullptr;
        m_table = nullptr;
        if (job)
            job->removeTempFiles();
    }

private:
    Reference<DownloadJob> m_job;
    // The table the drag left; not counted (the table holds these hooks).
    IWindow* m_table = nullptr;
};

// ----------------------------------------------------------- drop hooks

// The path in the ANSI code page; false when a character has no place
// there, with the path as the code page shows it ('?' for each) to name it.
bool wideToNarrow(unsigned short const* units, unsigned int count, string& path) {
    wchar_t const* wide = reinterpret_cast<wchar_t const*>(units);
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, (int)count, nullptr, 0, nullptr,
                                &lossy);
    if (n <= 0)
        return false;
    vector<char> narrow(n, 0);
    lossy = FALSE;
    n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, (int)count, narrow.data(), n,
                            nullptr, &lossy);
    if (n <= 0)
        return false;
    path = string(narrow.data(), (unsigned int)n);
    return !lossy;
}

void readDroppedFiles(IDataObject* data, DropList& list) {
    STGMEDIUM medium;
    if (!getData(data, DROP_LIST_FORMAT, &medium)) {
        list.malformed = true;
        return;
    }
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        SIZE_T size = GlobalSize(medium.hGlobal);
        void const* bytes = GlobalLock(medium.hGlobal);
        if (bytes) {
            readDropList(static_cast<unsigned char const*>(bytes),
                         size > 0x7FFFFFFF ? 0x7FFFFFFFu : (unsigned int)size, wideToNarrow, list);
            GlobalUnlock(medium.hGlobal);
        } else
            list.malformed = true;
    } else
        list.malformed = true;
    ReleaseStgMedium(&medium);
}

void reportSkipped(DropList const& list) {
    if (list.malformed)
        logStream << "dropped file list is malformed" << endl;
    if (list.skipped.empty())
        return;
    string text = "Skipped dropped paths that cannot be uploaded:";
    for (string const& path : list.skipped) {
        logStream << "skipped dropped path " << path << endl;
        text += " " + path;
    }
    showError(UPLOAD_FAILED, text);
}

void openFilesWindow() {
    DescriptorService* files = getService(nullptr, "Files");
    if (!files) {
        logStream << "no \"Files\" service" << endl;
        return;
    }
    openWindow(files, nullptr);
}

class FileDropHooks : public IPasteHooks {
public:
    // The table holds these hooks: it is not counted here.
    explicit FileDropHooks(Table* table)
        : m_table(table), m_rows(createFileMapRows()), m_container("container") {}

    unsigned int canPaste(IBase*, IDataObject* data, Point const& p) override {
        unsigned int row = m_table ? m_table->keyAt(p, false) : NO_FILE_ROW;
        return fileDropFeedback(hasData(data, DROP_LIST_FORMAT), fromThisProcess(data), m_table,
                                dropRowKind(m_rows, row));
    }

    bool paste(IBase*, IDataObject* data, Point const& p) override {
        if (fromThisProcess(data))
            return m_table && moveSelection(m_table->keyAt(p, false));
        string prefix = m_table ? fileDropPrefix(m_rows, m_table->keyAt(p, false)) : string();
        DropList list;
        readDroppedFiles(data, list);
        reportSkipped(list);
        if (!list.paths.empty() && !m_table)
            openFilesWindow();
        bool started = false;
        startUpload(prefix, list.paths, &started);
        return started;
    }

    void dragLeave(IBase*, IDataObject*) override {}

private:
    // A copy onto its own table; for the main window any drag of ours (a
    // file table's rows let go over the workspace are not uploaded again).
    bool fromThisProcess(IDataObject* data) {
        return m_table ? isLocalCopy(data) : isOwnData(data);
    }

    // The selected rows shown (those dragged) go into the folder of the row
    // under the pointer; each through the map's write, which the device
    // stores.
    bool moveSelection(unsigned int rowUnder) {
        unsigned int folder = fileMoveTarget(m_rows, rowUnder);
        vector<unsigned int> ids;
        m_table->getSelectedKeys(ids);
        ObjectMap* map = fileMap();
        for (unsigned int id : ids) {
            IObject* object = map ? map->find(id) : nullptr;
            if (!object || !fileMoveAllowed(m_rows, id, folder))
                continue;
            unsigned int* container = containerField(object);
            if (!container)
                continue;
            *container = folder;
            logStream << "moving file row " << id << " into " << folder << endl;
            if (IObjectOwner* owner = object->getOwner())
                owner->commit(object, nullptr);
        }
        return true;
    }

    // The row's "container" when its type holds it as a 32-bit number.
    unsigned int* containerField(IObject* object) {
        return static_cast<unsigned int*>(typedFieldPtr(m_container, object, mbr_type_generic(4)));
    }

    Table* m_table;
    Reference<IFileRows> m_rows;
    ASlotRef m_container;
};

// The main window's hooks, from application start to the window's end.
Reference<IPasteHooks> g_mainWindowDrop;
IWindow* g_mainWindow = nullptr;

} // namespace

ICopyHooks* createFileDragSource() {
    return new FileDragSource;
}

IPasteHooks* createFileDropHooks(Table* table) {
    return new FileDropHooks(table);
}

void fileTableButtons(ITablePane* pane) {
    if (!pane)
        return;
    Table* table = asTable(pane->getTable());
    pane->setCopyHooks(Reference<ICopyHooks>(createFileDragSource()));
    pane->setPasteHooks(Reference<IPasteHooks>(createFileDropHooks(table)));
    if (IToolbar* bar = static_cast<IToolbar*>(pane->cast(IToolbar::ID))) {
        bar->addSeparator(-1);
        bar->addButton(-1, "Upload...", Reference<EventListener>(new UploadButton).get());
    }
    pane->addMenuItem("Download", Reference<EventListener>(new DownloadCommand(pane)).get(), true);
}

void registerFileDropTarget(IWindow* mainWindow) {
    setFileTableButtons(fileTableButtons);
    g_mainWindowDrop = createFileDropHooks(nullptr);
    g_mainWindow = mainWindow;
    if (mainWindow)
        registerDropTarget(mainWindow, g_mainWindowDrop);
}

void unregisterFileDropTarget() {
    if (g_mainWindow)
        unregisterDropTarget(g_mainWindow);
    g_mainWindow = nullptr;
    g_mainWindowDrop = nullptr;
    setFileTableButtons(nullptr);
}
