// Upload and download jobs over the device's file service (see
// file_transfer.h). Each job sends one request at a time through the global
// endpoint and goes on in the reply's listener; a one-shot timer shows the
// progress box when the job still runs 300 ms after its start.
#include <windows.h>

#include "app/file_transfer.h"

#include "app/file_transfer_progress.h"
#include "app/local_names.h"
#include "app/short_download.h"
#include "base/files.h"
#include "base/keys.h"
#include "base/stream.h"
#include "link/fetch_sink.h"
#include "link/handler.h"
#include "link/looper.h"
#include "uik/settings_files.h"
#include "uik/timer.h"
#include "data/error_text.h"
#include "widgets/message_box.h"

namespace {

unsigned int const NO_TRANSFER = 0xFFFFFFFFu;
unsigned int const NO_TIMER = 0xFFFFFFFFu;
unsigned int const PROGRESS_DELAY_MS = 300;
unsigned int const TEXT_INTERVAL_MS = 100;
char const* const UPLOAD_FAILED = "Could not upload file";
char const* const DOWNLOAD_FAILED = "Could not download file";
char const* const DOWNLOAD_SHORT = "Download Incomplete";
char const* const DOWNLOAD_TEMP_PREFIX = "tl";
// How many short-copy names beside a whole file a download tries.
unsigned int const SHORT_COPY_TRIES = 100;

// The system's text for an error code, without its line end.
string systemErrorText(DWORD code) {
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
        --n;
    if (n == 0)
        return "system error " + toString(static_cast<unsigned int>(code));
    return string(text, n);
}

// Why a local path could not be opened: a name with '?' is one that held
// characters the ANSI code page lacks (the system put '?' in their place,
// and no file name holds one); otherwise the system's text for the error.
string unreadableReason(string const& path, DWORD error) {
    if (path.find('?') != string::npos)
        return "its name has characters that the system's code page cannot hold";
    return systemErrorText(error);
}

// The file name of a local path, without its folder.
string lastComponent(string const& path) {
    unsigned int at = path.find_last_of("\\/");
    return at == string::npos ? path : path.substr(at + 1);
}

bool exists(string const& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void sendAbort(unsigned int transfer) {
    if (transfer == NO_TRANSFER)
        return;
    kx::message abort;
    abort.setU32(kx::STD_ID, transfer);
    getGlobalHandler()->command(FILE_CMD_CLOSE, FILE_SERVICE_PATH, abort);
}

// What both directions' jobs answer to at the end of a session.
class RunningJob : public virtual IBase {
public:
    virtual void cancel() = 0;
    // Where the current file stands; empty between files.
    virtual string whereNow() = 0;
};

// The running jobs, so that the end of a session can cancel them: a job left
// running would leave its temporary file, and the device its transfer.
vector<RunningJob*>& runningJobs() {
    static vector<RunningJob*>& jobs = *new vector<RunningJob*>;
    return jobs;
}

void addRunning(RunningJob* job) {
    runningJobs().push_back(job);
}

// Where the downloads that a lost link ended stood: they end at once (a
// drag's delivery waits for its job), and the notice of the loss, which
// comes later, still names them.
vector<string>& cutByLostLink() {
    static vector<string>& cut = *new vector<string>;
    return cut;
}

void removeRunning(RunningJob* job) {
    vector<RunningJob*>& jobs = runningJobs();
    for (unsigned int i = 0; i < jobs.size(); ++i)
        if (jobs[i] == job) {
            jobs.erase(jobs.begin() + i);
            return;
        }
}

// The delayed progress box of a job, shared by both directions.
class ProgressBox {
public:
    ProgressBox() : m_timer(NO_TIMER), m_box(nullptr) {}

    void arm(EventListener* show) { m_timer = addTimer(PROGRESS_DELAY_MS, show, nullptr, false); }
    // The delay passed but the box is not wanted yet: it is opened later.
    void postpone() { m_timer = NO_TIMER; }
    void open(string const& title, string const& text, EventListener* cancel) {
        m_timer = NO_TIMER;
        m_box = showProgressBox(title, text, cancel);
    }
    // The text changes with every piece; the box repaints at most every
    // 100 ms, so that drawing never slows the transfer down.
    bool wantsText() const { return m_box && GetTickCount() - m_shown >= TEXT_INTERVAL_MS; }
    void setText(string const& text) {
        if (!m_box)
            return;
        m_box->setText(text);
        m_shown = GetTickCount();
    }
    // The box closed itself (its Cancel): it must not be closed again.
    void forget() { m_box = nullptr; }
    void close() {
        if (m_timer != NO_TIMER)
            removeTimerByID(m_timer);
        m_timer = NO_TIMER;
        if (m_box)
            m_box->close();
        m_box = nullptr;
    }

private:
    unsigned int m_timer;
    IMessageBox* m_box;
    DWORD m_shown = 0;
};

// ---------------------------------------------------------------- upload

struct UploadEntry {
    string name;
    string path;
    unsigned int size = 0;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

class UploadJobImpl : public UploadJob, public RunningJob {
public:
    UploadJobImpl()
        : m_transfer(NO_TRANSFER), m_index(0), m_total(0), m_sent(0), m_running(false) {}
    ~UploadJobImpl() override { end(); }

    bool prepareUpload(string const& prefix, vector<string> const& paths) override {
        for (string const& path : paths)
            prepareOne(prefix, path);
        return !m_entries.empty();
    }

    void start() override {
        if (m_running)
            return;
        // A reply may end the job before start returns.
        Reference<IBase> hold(this);
        m_running = true;
        m_self = this;
        addRunning(this);
        if (m_entries.empty()) {
            stop();
            return;
        }
        m_listener = createMemberListener(this, &UploadJobImpl::onReply);
        m_boxListener = createMemberListener(this, &UploadJobImpl::onShowBox);
        m_cancelListener = createMemberListener(this, &UploadJobImpl::onCancel);
        m_box.arm(m_boxListener);
        m_index = 0;
        m_rate.restart(GetTickCount());
        openCurrent();
    }

    void cancel() override {
        if (!m_running)
            return;
        Reference<IBase> hold(this);
        sendAbort(m_transfer);
        m_transfer = NO_TRANSFER;
        stop();
    }

    void setDoneListener(EventListener* listener) override { m_done = listener; }
    unsigned int completedFiles() override { return m_completed; }

private:
    void prepareOne(string const& prefix, string const& path) {
        char full[MAX_PATH + 1];
        char* filePart = nullptr;
        DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, &filePart);
        if (n == 0 || n >= sizeof full || !filePart || !*filePart)
            return;
        string name = prefix + filePart;
        HANDLE handle = CreateFileA(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD openError = handle == INVALID_HANDLE_VALUE ? GetLastError() : NO_ERROR;
        if (handle != INVALID_HANDLE_VALUE) {
            DWORD high = 0;
            DWORD size = GetFileSize(handle, &high);
            if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
                size = 0;
            if (high != 0) {
                // Sizes are 32-bit on the wire.
                logStream << "file too large: " << full << endl;
                CloseHandle(handle);
                return;
            }
            UploadEntry entry;
            entry.name = name;
            entry.path = string(full);
            entry.size = size;
            entry.handle = handle;
            m_entries.push_back(entry);
            m_total += size;
            return;
        }
        // Not a readable file: a folder when it can be listed.
        vector<string> inside;
        if (!listFolder(string(full), inside)) {
            string why = unreadableReason(string(full), openError);
            logStream << "cannot read <" << full << ">: " << why << endl;
            m_unreadable.push_back(string(full) + " (" + why + ")");
            return;
        }
        kx::message create;
        create.setString(FILE_NAME, name);
        getGlobalHandler()->command(FILE_CMD_CREATE_FOLDER, FILE_SERVICE_PATH, create);
        prepareUpload(name + "/", inside);
    }

    // The entries of a folder, without "." and "..". Links and other
    // reparse points are not followed, and paths past the limit are left
    // out: a walk always ends.
    static bool listFolder(string const& folder, vector<string>& inside) {
        WIN32_FIND_DATAA found;
        string pattern = folder + "\\*";
        HANDLE find = FindFirstFileA(pattern.c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return false;
        do {
            string name(found.cFileName);
            if (!name.compare(".") || !name.compare(".."))
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue;
            string path = folder + "\\" + name;
            if (path.length() > LOCAL_PATH_LIMIT)
                continue;
            inside.push_back(path);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        return true;
    }

    UploadEntry& current() { return m_entries[m_index]; }

    // What the device confirmed of the current file: a piece sent is
    // counted once its answer came.
    string whereNow() override {
        if (m_index >= m_entries.size())
            return string();
        unsigned int confirmed = m_cursor.offset();
        if (m_step == STEP_PIECE)
            confirmed -= m_buffer.size();
        return cutTransferText(true, current().name, confirmed, current().size);
    }

    void openCurrent() {
        m_cursor = PieceCursor(current().size);
        m_transfer = NO_TRANSFER;
        m_step = STEP_OPEN;
        kx::message open;
        open.setString(FILE_NAME, current().name);
        getGlobalHandler()->request(FILE_CMD_OPEN_UPLOAD, FILE_SERVICE_PATH, open, m_listener, 0);
    }

    void sendPiece() {
        unsigned int wanted = m_cursor.wanted();
        m_buffer.resize(wanted);
        unsigned int got = 0;
        while (got < wanted) {
            DWORD read = 0;
            if (!ReadFile(current().handle, m_buffer.data() + got, wanted - got, &read, nullptr) ||
                read == 0)
                break;
            got += read;
        }
        if (!m_cursor.take(got)) {
            // A read error or a file that shrank since it was measured: the
            // device drops what it has, and the job goes on.
            sendAbort(m_transfer);
            m_transfer = NO_TRANSFER;
            showError(UPLOAD_FAILED, current().path + ": read failed at " +
                                         toString(m_cursor.offset() + got) + " of " +
                                         toString(m_cursor.size()) + " bytes");
            nextFile();
            return;
        }
        m_buffer.resize(got);
        m_sent += got;
        kx::message piece;
        piece.setU32(kx::STD_ID, m_transfer);
        piece.setRaw(FILE_PIECE_DATA, m_buffer);
        piece.setBool(FILE_PIECE_LAST, m_cursor.reachedEnd());
        m_step = STEP_PIECE;
        getGlobalHandler()->request(FILE_CMD_UPLOAD_PIECE, FILE_SERVICE_PATH, piece, m_listener, 0);
    }

    void onReply(IBase* event) {
        Reference<IBase> hold(this);
        kx::message reply = asMessageEvent(event)->getMessage();
        string text;
        if (m_step == STEP_OPEN) {
            if (isError(reply, nullptr, &text)) {
                logStream << "open error: " << current().name << " " << text << endl;
                showError(UPLOAD_FAILED, reply);
                nextFile();
                return;
            }
            if (!reply.hasU32(kx::STD_ID)) {
                logStream << "open error: " << current().name << " gave no transfer id" << endl;
                showError(UPLOAD_FAILED, current().name + ": the device gave no transfer id");
                nextFile();
                return;
            }
            m_transfer = reply.getU32(kx::STD_ID, NO_TRANSFER);
            sendPiece();
            return;
        }
        if (isError(reply, nullptr, nullptr)) {
            sendAbort(m_transfer);
            m_transfer = NO_TRANSFER;
            showError(UPLOAD_FAILED, reply);
            nextFile();
            return;
        }
        if (m_box.wantsText())
            m_box.setText(progress());
        if (m_cursor.done()) {
            ++m_completed;
            nextFile();
        } else
            sendPiece();
    }

    void nextFile() {
        m_transfer = NO_TRANSFER;
        if (++m_index < m_entries.size())
            openCurrent();
        else
            stop();
    }

    string progress() {
        m_rate.update(GetTickCount(), m_sent);
        return progressText(true, m_index < m_entries.size() ? current().name : string(), m_sent,
                            m_total, m_rate.rate);
    }

    void onShowBox(IBase*) { m_box.open("Uploading Files", progress(), m_cancelListener); }
    void onCancel(IBase*) {
        m_box.forget();
        cancel();
    }

    // Ends the run, tells the owner and lets the job go.
    void stop() {
        end();
        reportUnreadable();
        Reference<EventListener> done(m_done);
        if (done)
            done->onEvent(nullptr);
        m_self = nullptr;
    }

    void end() {
        if (m_running)
            removeRunning(this);
        m_running = false;
        m_box.close();
        if (m_listener)
            if (ILooper* looper = findLooper())
                looper->getGlobalHandler()->cancelRequest(m_listener);
        for (UploadEntry& entry : m_entries)
            if (entry.handle != INVALID_HANDLE_VALUE) {
                CloseHandle(entry.handle);
                entry.handle = INVALID_HANDLE_VALUE;
            }
    }

    // Local paths that could be neither read nor listed, each with why, in
    // one box.
    void reportUnreadable() {
        if (m_unreadable.empty())
            return;
        string text = "Skipped files that cannot be read:";
        for (string const& path : m_unreadable)
            text += " " + path;
        m_unreadable.clear();
        showError(UPLOAD_FAILED, text);
    }

    enum Step { STEP_OPEN, STEP_PIECE };

    vector<UploadEntry> m_entries;
    vector<string> m_unreadable;
    unsigned int m_transfer;
    unsigned int m_index;
    unsigned int m_total;
    unsigned int m_sent;
    unsigned int m_completed = 0;
    bool m_running;
    Step m_step = STEP_OPEN;
    PieceCursor m_cursor;
    Reference<EventListener> m_done;
    RateSample m_rate;
    ProgressBox m_box;
    vector<unsigned char> m_buffer;
    Reference<IBase> m_self;
    Reference<EventListener> m_listener;
    Reference<EventListener> m_boxListener;
    Reference<EventListener> m_cancelListener;
};

// -------------------------------------------------------------- download

struct DownloadEntry {
    string name;
    string path;
    unsigned int size = 0;
};

class DownloadJobImpl : public DownloadJob, public RunningJob {
public:
    explicit DownloadJobImpl(IFileRows* rows)
        : m_rows(rows), m_transfer(NO_TRANSFER), m_file(INVALID_HANDLE_VALUE), m_index(0),
          m_total(0), m_received(0), m_completed(0), m_running(false), m_question(nullptr) {}
    ~DownloadJobImpl() override { finish(); }

    void prepareDownload(vector<unsigned int> const& ids, vector<string>& topPaths,
                         string const& folder) override {
        bool placeholders = folder.empty();
        string into = folder;
        if (placeholders) {
            if (!makeTempFolder(into))
                return;
            m_tempFolder = into;
            m_placeholders = true;
        }
        // One pass over the table: a folder's rows are then found at once.
        FileChildren children;
        if (m_rows)
            m_rows->indexChildren(children);
        prepareLevel(children, ids, placeholders ? &topPaths : nullptr, into);
    }

    void start() override {
        if (m_running)
            return;
        Reference<IBase> hold(this);
        m_completed = 0;
        m_received = 0;
        m_index = 0;
        m_rate.restart(GetTickCount());
        if (m_entries.empty()) {
            reportRefused();
            tellDone();
            return;
        }
        m_running = true;
        m_self = this;
        addRunning(this);
        // The job's own endpoint: its requests end when the link does, so
        // a drag's delivery, which waits for the job, never waits on a
        // link that is gone.
        m_endpoint = createHandler(nullptr, NO_HANDLER_ID);
        m_endpoint->endRequestsWithLink();
        m_listener = createMemberListener(this, &DownloadJobImpl::onReply);
        m_boxListener = createMemberListener(this, &DownloadJobImpl::onShowBox);
        m_cancelListener = createMemberListener(this, &DownloadJobImpl::onCancel);
        m_answerListener = createMemberListener(this, &DownloadJobImpl::onReplaceAnswer);
        m_box.arm(m_boxListener);
        openCurrent(false);
    }

    void cancel() override {
        if (!m_running)
            return;
        Reference<IBase> hold(this);
        finish();
    }

    bool isRunning() override { return m_running; }
    unsigned int completedFiles() override { return m_completed; }
    bool allCompleted() override {
        return !m_running && !m_entries.empty() && m_completed == m_entries.size();
    }

    void removeTempFiles() override {
        // Only a drag's placeholders are the job's own: a download into a
        // chosen folder keeps what it wrote.
        if (!m_placeholders)
            return;
        Reference<IBase> hold(this);
        finish();
        for (DownloadEntry const& entry : m_entries)
            DeleteFileA(entry.path.c_str());
        // Folders of placeholder folders, deepest first.
        for (unsigned int i = m_folders.size(); i > 0; --i)
            RemoveDirectoryA(m_folders[i - 1].c_str());
        if (!m_tempFolder.empty())
            RemoveDirectoryA(m_tempFolder.c_str());
        m_entries.clear();
        m_folders.clear();
        m_taken.clear();
    }

    void setDoneListener(EventListener* listener) override { m_done = listener; }

private:
    // GetTempFileNameA's fresh name, turned from a file into a folder.
    static bool makeTempFolder(string& folder) {
        char temp[MAX_PATH + 1];
        char name[MAX_PATH + 1];
        DWORD n = GetTempPathA(MAX_PATH, temp);
        if (n == 0 || n > MAX_PATH || !GetTempFileNameA(temp, "tl", 0, name)) {
            logStream << "could not make a temporary folder" << endl;
            return false;
        }
        DeleteFileA(name);
        if (!CreateDirectoryA(name, nullptr)) {
            logStream << "could not make a temporary folder" << endl;
            return false;
        }
        folder = string(name);
        return true;
    }

    bool take(unsigned int id) { return m_taken.insertUnique(id).inserted; }

    static void childrenOf(FileChildren const& children, unsigned int folder,
                           vector<unsigned int>& ids) {
        for (FileChildren::iterator it = children.lower_bound(folder);
             it != children.end() && it->first == folder; ++it)
            ids.push_back(it->second);
    }

    void prepareLevel(FileChildren const& children, vector<unsigned int> const& ids,
                      vector<string>* topPaths, string const& folder) {
        for (unsigned int id : ids) {
            FileRow row;
            if (!m_rows || !m_rows->find(id, row) || !take(id))
                continue;
            string path;
            LocalNameFault fault = buildLocalPath(folder, row.basename, path);
            if (fault != LOCAL_NAME_OK) {
                logStream << "skipped file row " << id << ": " << localNameFaultText(fault) << endl;
                m_refused.push_back(row.name.empty() ? "<" + toString(id) + ">" : row.name);
                continue;
            }
            // A copy: the vector's push_back takes a string's block, and
            // the path is still needed here.
            if (topPaths)
                topPaths->push_back(string(path));
            if (row.type == FILE_ROW_FOLDER) {
                if (!CreateDirectoryA(path.c_str(), nullptr) &&
                    GetLastError() != ERROR_ALREADY_EXISTS)
                    logStream << "could not create folder <" << path << ">" << endl;
                else if (m_placeholders)
                    m_folders.push_back(string(path));
                vector<unsigned int> inside;
                childrenOf(children, id, inside);
                prepareLevel(children, inside, nullptr, path);
                continue;
            }
            if (m_placeholders) {
                HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
                if (h != INVALID_HANDLE_VALUE)
                    CloseHandle(h);
            }
            DownloadEntry entry;
            entry.name = row.name;
            entry.path = path;
            entry.size = row.size;
            m_entries.push_back(entry);
            m_total += row.size;
        }
    }

    DownloadEntry& current() { return m_entries[m_index]; }

    // What was written of the current file (its temporary file goes with
    // the cancel).
    string whereNow() override {
        if (m_index >= m_entries.size())
            return string();
        return cutTransferText(false, current().name, m_fileReceived, current().size);
    }

    // Starts the current file. An existing file outside the drag's own
    // placeholders is replaced only after the user says so.
    void openCurrent(bool agreed) {
        string const& path = current().path;
        if (!m_placeholders && !agreed && exists(path)) {
            m_question = showQuestionBox("Download", path + " already exists. Replace it?",
                                         m_answerListener);
            return;
        }
        string folder = cutAfterLastSeparator(path);
        if (!m_placeholders)
            removeLeftoversOnce(folder);
        m_tempPath = makeTempFileIn(folder, DOWNLOAD_TEMP_PREFIX);
        if (m_tempPath.empty()) {
            localFailure("could not open local file <" + path + ">", GetLastError());
            return;
        }
        // It shares reading with the hold that keeps other copies' clean-up
        // off it.
        m_file = CreateFileA(m_tempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_file == INVALID_HANDLE_VALUE) {
            DWORD code = GetLastError();
            removeTempFile(m_tempPath);
            m_tempPath = string();
            localFailure("could not open local file <" + path + ">", code);
            return;
        }
        m_transfer = NO_TRANSFER;
        m_step = STEP_OPEN;
        m_fileReceived = 0;
        kx::message open;
        open.setString(FILE_NAME, current().name);
        m_endpoint->request(FILE_CMD_OPEN_DOWNLOAD, FILE_SERVICE_PATH, open, m_listener, 0);
    }

    // Downloads killed on their way left their temporary files in the
    // folder; those that nobody holds go, once a job. The folder is the
    // user's: only the downloads' own names go.
    void removeLeftoversOnce(string const& folder) {
        for (string const& done : m_cleanedFolders)
            if (done == folder)
                return;
        m_cleanedFolders.push_back(string(folder));
        unsigned int removed = removeStaleTempFiles(folder, DOWNLOAD_TEMP_PREFIX);
        if (removed)
            logStream << "removed " << removed << " temporary files left by earlier downloads from "
                      << folder << endl;
    }

    void onReplaceAnswer(IBase* event) {
        Reference<IBase> hold(this);
        m_question = nullptr;
        if (!m_running)
            return;
        if (asMessageBoxEvent(event)->getValue() == 1) {
            openCurrent(true);
        } else {
            logStream << "kept existing file <" << current().path << ">" << endl;
            nextFile();
        }
        // A job that goes on without another question shows its progress.
        if (m_running && m_boxDue && !m_question)
            openBox();
    }

    void askPiece() {
        kx::message piece;
        piece.setU32(kx::STD_ID, m_transfer);
        piece.setU32(FILE_PIECE_WANTED, FILE_PIECE_SIZE);
        m_step = STEP_PIECE;
        m_endpoint->request(FILE_CMD_READ, FILE_SERVICE_PATH, piece, m_listener, 0);
    }

    void onReply(IBase* event) {
        Reference<IBase> hold(this);
        kx::message reply = asMessageEvent(event)->getMessage();
        if (isLinkLostReply(reply)) {
            endWithLink();
            return;
        }
        if (m_step == STEP_OPEN) {
            if (isError(reply, nullptr, nullptr)) {
                dropCurrent();
                showError(DOWNLOAD_FAILED, reply);
                nextFile();
                return;
            }
            if (!reply.hasU32(kx::STD_ID)) {
                deviceFailure("the device gave no transfer id");
                return;
            }
            m_transfer = reply.getU32(kx::STD_ID, NO_TRANSFER);
            askPiece();
            return;
        }
        string text;
        if (isError(reply, nullptr, &text)) {
            logStream << "write error: " << text << endl;
            dropCurrent();
            showError(DOWNLOAD_FAILED, reply);
            nextFile();
            return;
        }
        bool last = reply.getBool(FILE_PIECE_LAST, false);
        if (!reply.hasValue(FILE_PIECE_DATA.key()) && !last) {
            deviceFailure("a piece without data");
            return;
        }
        vector<unsigned char> const& data = reply.getRawRef(FILE_PIECE_DATA);
        if (data.size() > FILE_PIECE_SIZE) {
            deviceFailure("a piece larger than asked");
            return;
        }
        if (data.empty() && !last) {
            deviceFailure("an empty piece");
            return;
        }
        // The row's listed size bounds the file: a device that never sets
        // its last flag would otherwise fill the disk.
        if (data.size() > current().size - m_fileReceived) {
            deviceFailure(SINK_TOO_LONG);
            return;
        }
        if (!writeAll(data))
            return;
        m_fileReceived += data.size();
        m_received += data.size();
        if (m_box.wantsText())
            m_box.setText(progress());
        if (!last) {
            askPiece();
            return;
        }
        m_transfer = NO_TRANSFER;
        completeCurrent();
    }

    // A device that ended a file before its listed size: what came is kept,
    // and the user learns how much that was and, when a file of that name
    // was left whole, where the short one went.
    void noteShort(string const& besideName) {
        string text = current().name + ": " + toString(m_fileReceived) + " of the " +
                      toString(current().size) + " bytes listed";
        // Both in the one folder: their own names fit the box's one line.
        if (!besideName.empty())
            text += "; " + lastComponent(current().path) + " stays whole, what came is " +
                    lastComponent(besideName);
        logStream << "download ended short, " << text << endl;
        m_short.push_back(text);
    }

    bool writeAll(vector<unsigned char> const& data) {
        unsigned int done = 0;
        while (done < data.size()) {
            DWORD wrote = 0;
            if (!WriteFile(m_file, data.data() + done, data.size() - done, &wrote, nullptr) ||
                wrote == 0) {
                DWORD code = GetLastError();
                logStream << "WriteFile failed" << endl;
                localFailure(current().path + ": " + systemErrorText(code), NO_ERROR);
                return false;
            }
            done += wrote;
        }
        return true;
    }

    // The temporary file has all that came: once it is on the disk it takes
    // its name, so that a crash never leaves a half file under it. A short
    // file never takes the place of one the user had (see placeDownload).
    void completeCurrent() {
        bool flushed = FlushFileBuffers(m_file) != 0;
        DWORD code = flushed ? NO_ERROR : GetLastError();
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        if (!flushed) {
            localFailure("could not write <" + current().path + ">", code);
            return;
        }
        string const& path = current().path;
        bool cameShort = m_fileReceived < current().size;
        if (placeDownload(m_fileReceived, current().size, exists(path), m_placeholders) ==
            DOWNLOAD_BESIDE) {
            string beside;
            if (!moveBeside(path, beside)) {
                localFailure("could not keep the short copy of <" + path + "> beside it",
                             GetLastError());
                return;
            }
            noteShort(beside);
        } else if (!replaceFile(m_tempPath, path)) {
            localFailure("could not replace <" + path + ">", GetLastError());
            return;
        } else if (cameShort) {
            noteShort(string());
        }
        m_tempPath = string();
        ++m_completed;
        nextFile();
    }

    // Moves the temporary file to the first free short-copy name beside
    // path; never over another file.
    bool moveBeside(string const& path, string& beside) {
        releaseTempFile(m_tempPath);
        for (unsigned int attempt = 1; attempt <= SHORT_COPY_TRIES; ++attempt) {
            beside = shortCopyName(path, attempt, LOCAL_PATH_LIMIT);
            if (beside.empty()) {
                SetLastError(ERROR_FILENAME_EXCED_RANGE);
                return false;
            }
            if (MoveFileExA(m_tempPath.c_str(), beside.c_str(), 0))
                return true;
            DWORD code = GetLastError();
            if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS)
                return false;
        }
        return false;
    }

    // A bad reply: the device's transfer ends and the file is dropped.
    void deviceFailure(char const* what) {
        logStream << "download of " << current().name << ": " << what << endl;
        dropCurrent();
        showError(DOWNLOAD_FAILED, current().name + ": " + what);
        nextFile();
    }

    void localFailure(string const& what, DWORD code) {
        string text = code == NO_ERROR ? what : what + ": " + systemErrorText(code);
        logStream << text << endl;
        dropCurrent();
        showError(DOWNLOAD_FAILED, text);
        nextFile();
    }

    // The link ended under the job: nothing more can come, and the device
    // has no transfer left to abort. The job ends, named for the notice.
    void endWithLink() {
        string where = whereNow();
        logStream << "download cut by the lost link: " << where << endl;
        if (!where.empty())
            cutByLostLink().push_back(where);
        m_transfer = NO_TRANSFER;
        finish();
    }

    // Ends the current file's transfer on the device and deletes its
    // temporary file; the final name keeps what it held.
    void dropCurrent() {
        ILooper* looper = findLooper();
        if (m_listener && m_endpoint)
            m_endpoint->cancelRequest(m_listener);
        if (looper)
            sendAbort(m_transfer);
        m_transfer = NO_TRANSFER;
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        if (!m_tempPath.empty())
            removeTempFile(m_tempPath);
        m_tempPath = string();
    }

    void nextFile() {
        if (m_running && ++m_index < m_entries.size())
            openCurrent(false);
        else
            finish();
    }

    string progress() {
        m_rate.update(GetTickCount(), m_received);
        return progressText(false, m_index < m_entries.size() ? current().name : string(),
                            m_received, m_total, m_rate.rate);
    }

    // A replace question keeps the front: while it waits, the progress box
    // (which would open over it) waits too, and comes with the answer.
    void onShowBox(IBase*) {
        if (m_question) {
            m_box.postpone();
            m_boxDue = true;
            return;
        }
        openBox();
    }
    void openBox() {
        m_boxDue = false;
        m_box.open("Downloading Files", progress(), m_cancelListener);
    }
    void onCancel(IBase*) {
        m_box.forget();
        cancel();
    }

    void finish() {
        bool wasRunning = m_running;
        if (wasRunning)
            removeRunning(this);
        m_running = false;
        dropCurrent();
        if (m_endpoint)
            m_endpoint->close();
        m_endpoint = nullptr;
        m_box.close();
        if (m_question)
            m_question->close();
        m_question = nullptr;
        m_listener = nullptr;
        if (!wasRunning)
            return;
        reportRefused();
        reportShort();
        tellDone();
        m_self = nullptr;
    }

    void reportShort() {
        if (m_short.empty())
            return;
        string text = m_short.size() == 1
                          ? string("The device ended a file before its listed size; what came "
                                   "is kept: ")
                          : string("The device ended files before their listed sizes; what came "
                                   "is kept: ");
        for (unsigned int i = 0; i < m_short.size(); ++i)
            text += (i ? "; " : "") + m_short[i];
        text += ".";
        m_short.clear();
        showError(DOWNLOAD_SHORT, text);
    }

    void reportRefused() {
        if (m_refused.empty())
            return;
        string text = "Skipped names that cannot be saved here:";
        for (string const& name : m_refused)
            text += " " + name;
        m_refused.clear();
        showError(DOWNLOAD_FAILED, text);
    }

    void tellDone() {
        Reference<EventListener> done(m_done);
        if (done)
            done->onEvent(nullptr);
    }

    enum Step { STEP_OPEN, STEP_PIECE };

    Reference<IFileRows> m_rows;
    vector<DownloadEntry> m_entries;
    tree<unsigned int> m_taken;
    vector<string> m_refused;
    // The files that came short, each with what came of what was listed.
    vector<string> m_short;
    vector<string> m_folders;
    // The folders whose leftovers this job removed.
    vector<string> m_cleanedFolders;
    string m_tempFolder;
    bool m_placeholders = false;
    unsigned int m_transfer;
    HANDLE m_file;
    string m_tempPath;
    unsigned int m_index;
    unsigned int m_total;
    unsigned int m_received;
    // Bytes of the current file so far, never more than its row's size.
    unsigned int m_fileReceived = 0;
    unsigned int m_completed;
    bool m_running;
    Step m_step = STEP_OPEN;
    RateSample m_rate;
    ProgressBox m_box;
    IMessageBox* m_question;
    // The progress box's delay passed while the replace question waited.
    bool m_boxDue = false;
    Reference<IBase> m_self;
    Reference<EventListener> m_done;
    Reference<EventListener> m_listener;
    Reference<EventListener> m_boxListener;
    Reference<EventListener> m_cancelListener;
    Reference<EventListener> m_answerListener;
    Reference<Handler> m_endpoint;
};

} // namespace

UploadJob* createUploadJob() {
    return new UploadJobImpl;
}

unsigned int runningTransfers() {
    return runningJobs().size();
}

void describeRunningTransfers(vector<string>& out) {
    for (RunningJob* job : runningJobs()) {
        string where = job->whereNow();
        if (!where.empty())
            out.push_back(where);
    }
    // The downloads the loss ended before this was asked; told once.
    vector<string>& cut = cutByLostLink();
    out.insert(out.end(), cut.begin(), cut.end());
    cut.clear();
}

void cancelAllTransfers() {
    vector<Reference<RunningJob>> jobs;
    for (RunningJob* job : runningJobs())
        jobs.push_back(Reference<RunningJob>(job));
    for (Reference<RunningJob>& job : jobs)
        job->cancel();
}

DownloadJob* createDownloadJob(IFileRows* rows) {
    return new DownloadJobImpl(rows);
}
