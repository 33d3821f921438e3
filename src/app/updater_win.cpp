// The updater handler (see updater.h) over HttpFetch: phase 0 fetches the
// version file, phase 1 the change log of the version it names, phase 2 the
// program file into a temporary file. Every status change is the object's
// key 5, sent whole to the subscribers.
//
// A whole program file is checked (code signature, publisher and its own
// version) under a handle that keeps it from being changed; the new process
// starts from it and inherits that handle, and the bytes it installs over
// this program, which closes, are read through it.
// A download that fails, is aborted or whose file does not pass the
// signature check leaves no temporary file behind: nothing unchecked stays
// on disk to be started later.
#include <windows.h>

#include "app/updater.h"
#include "app/updater_win.h"

#include "app/http_fetch_win.h"
#include "app/parse_version.h"
#include "app/self_update.h"
#include "base/stream.h"
#include "link/local_handler.h"
#include "uik/app.h"
#include "uik/window.h"

namespace {

unsigned int const STATUS_OBJECT = 1;
unsigned int const PATH_BUFFER = 261;

UpdaterSettings g_settings;

enum Phase { LOOKING_UP = 0, READING_CHANGE_LOG = 1, DOWNLOADING = 2 };

class Updater : public LocalHandler, public HttpFetch, public HttpFetchListener {
public:
    Updater()
        : LocalHandler(UPDATER_ID), HttpFetch(this), m_phase(LOOKING_UP), m_latestCode(0),
          m_output(INVALID_HANDLE_VALUE), m_downloaded(0), m_upgradeRequested(false) {
        addObject(m_status);
    }

    ~Updater() override {
        close();
        discardDownload();
    }

    void onFirstSubscriber() override { start(); }
    void onLastUnsubscribed() override { stop(); }

    kx::message onCommand(unsigned int command, kx::message const& request) override {
        if (command != updater::CMD_UPGRADE)
            return LocalHandler::onCommand(command, request);
        logStream << "UPGRADE!!!" << endl;
        switch (upgradeAnswer(m_phase == LOOKING_UP, busy(), m_latestCode)) {
        case UPGRADE_WAIT:
            m_upgradeRequested = true;
            return kx::message();
        case UPGRADE_NOTHING_NEWER:
            return errorMessage(kx::ERROR_FAILED, "there is no new version to upgrade to");
        case UPGRADE_DOWNLOAD:
            break;
        }
        if (!startDownload())
            return errorMessage(kx::ERROR_FAILED, "could not write new version on disk");
        return kx::message();
    }

    void onStatus(string const& text, int code) override {
        if (code != -1)
            return;
        if (m_phase == DOWNLOADING)
            discardDownload();
        setStatus(text);
    }

    void onData(unsigned char const* data, unsigned int count) override {
        if (m_phase == DOWNLOADING) {
            if (count > 0) {
                m_downloaded += count;
                setStatus(downloadProgressText(m_downloaded, contentLength()));
            } else {
                setStatus("Downloaded");
            }
        }
        HttpFetch::onData(data, count);
    }

    void onComplete(string body) override {
        switch (m_phase) {
        case LOOKING_UP:
            versionFileArrived(body);
            break;
        case READING_CHANGE_LOG:
            changeLogArrived(body);
            break;
        case DOWNLOADING:
            programFileArrived();
            break;
        }
    }

private:
    void start() {
        logStream << "subscribed" << endl;
        close();
        // An upgrade asked during an earlier look-up was answered then.
        m_upgradeRequested = false;
        m_phase = LOOKING_UP;
        if (g_settings.server.empty()) {
            setStatus(UPDATE_NO_SERVER); // and no request at all
            return;
        }
        setStatus("looking up latest version...");
        HttpFetch::get(updateUrl(g_settings.server, UPDATE_VERSION_FILE, string()),
                       INVALID_HANDLE_VALUE);
    }

    void stop() {
        logStream << "unsubscribed" << endl;
        close();
        discardDownload();
    }

    void versionFileArrived(string const& body) {
        string line = versionFileLine(body);
        unsigned int code = parseVersion(line);
        if (code == 0) {
            setStatus(UPDATE_BAD_VERSION_FILE);
            return;
        }
        m_latestText = line;
        m_latestCode = code;
        m_phase = READING_CHANGE_LOG;
        setStatus("fetching changelog...");
        HttpFetch::get(updateUrl(g_settings.server, UPDATE_CHANGE_LOG, m_latestText),
                       INVALID_HANDLE_VALUE);
    }

    void changeLogArrived(string const& body) {
        m_status.setString(updater::CHANGE_LOG, body);
        notifyStatus();
        if (!isNewerVersion(m_latestCode)) {
            setStatus("There are no new versions");
            return;
        }
        m_status.setBool(updater::NEWER, true);
        setStatus("There is a new version - " + m_latestText);
        if (m_upgradeRequested)
            startDownload();
    }

    void programFileArrived() {
        // The download's own handle cannot stay open: it can write, and no
        // program starts from a file open for writing. Between its close and
        // the hold another process of this user could replace the file, so
        // the file checked need not be the file downloaded. What holds is
        // that the file checked is the file started and installed: from the
        // hold on it stays open for reading, with read sharing only, so
        // nothing can write, delete or rename it; the checks read it under
        // the hold, and the hold itself goes to the new process, whose copy
        // step reads the bytes it installs through it.
        closeOutput();
        HANDLE held = holdProgramFile(m_tempPath);
        if (held == INVALID_HANDLE_VALUE ||
            !checkCodeSignature(m_tempPath, held, g_settings.publisher)) {
            refuseDownload(held, "ERROR: Upgrade file was corrupted");
            return;
        }
        if (!isAnnouncedVersion(programFileVersion(m_tempPath))) {
            refuseDownload(held, "ERROR: Upgrade file is not the announced version");
            return;
        }
        bool started = startCheckedFile(held);
        CloseHandle(held);
        if (!started) {
            setStatus("ERROR: failed to start updated version");
            discardDownload();
            return;
        }
        // The new program owns its file now: its last step deletes it.
        m_tempPath.clear();
        // Posted, not sent: closing the window releases this handler, which
        // must not happen inside its own transfer's callback.
        if (IWindow* main = getMainWindow())
            PostMessageA(main->getHandle(), WM_CLOSE, 0, 0);
    }

    void refuseDownload(HANDLE held, char const* status) {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        setStatus(status);
        discardDownload();
    }

    // Whether the program file's own version is the one the version file
    // announced, which is newer than this program: a signed program of an
    // older version (with faults since mended) is no update.
    bool isAnnouncedVersion(string const& fileVersion) {
        unsigned int code = parseVersion(fileVersion);
        if (code == m_latestCode && isNewerVersion(code))
            return true;
        logStream << "program version refused: \"" << fileVersion << "\", announced "
                  << m_latestText << endl;
        return false;
    }

    // Starts the downloaded program in its copy mode, "\c" and this
    // program's own path, handing it the held file to install.
    bool startCheckedFile(HANDLE held) {
        string own = ownProgramPath();
        return !own.empty() && startUpdateStep(m_tempPath.c_str(), 'c', own, held);
    }

    bool startDownload() {
        close();
        m_upgradeRequested = false;
        discardDownload();
        char folder[PATH_BUFFER];
        char name[PATH_BUFFER];
        DWORD length = GetTempPathA(sizeof folder, folder);
        if (length == 0 || length >= sizeof folder || !GetTempFileNameA(folder, "tlx", 0, name))
            return false;
        m_tempPath = name;
        m_output = CreateFileA(name, GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_output == INVALID_HANDLE_VALUE) {
            discardDownload();
            return false;
        }
        m_phase = DOWNLOADING;
        m_downloaded = 0;
        setStatus("Downloading...");
        HttpFetch::get(updateUrl(g_settings.server, UPDATE_PROGRAM_FILE, m_latestText), m_output);
        return true;
    }

    void closeOutput() {
        if (m_output != INVALID_HANDLE_VALUE)
            CloseHandle(m_output);
        m_output = INVALID_HANDLE_VALUE;
    }

    // Closes and deletes the temporary file of a download, if any.
    void discardDownload() {
        closeOutput();
        if (!m_tempPath.empty())
            DeleteFileA(m_tempPath.c_str());
        m_tempPath.clear();
    }

    void setStatus(string const& text) {
        m_status.setString(updater::STATUS, text);
        notifyStatus();
    }

    void notifyStatus() { setObject(STATUS_OBJECT, m_status); }

    int m_phase;
    string m_latestText;
    string m_tempPath;
    unsigned int m_latestCode;
    HANDLE m_output;
    unsigned int m_downloaded;
    bool m_upgradeRequested;
    kx::message m_status;
};

Reference<Updater> g_updater;

} // namespace

HANDLE holdProgramFile(string const& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

void createUpdater() {
    if (!g_updater)
        g_updater = new Updater;
}

void releaseUpdater() {
    g_updater = nullptr;
}

void setUpdaterSettings(UpdaterSettings const& settings) {
    g_settings = settings;
}

UpdaterSettings const& updaterSettings() {
    return g_settings;
}
