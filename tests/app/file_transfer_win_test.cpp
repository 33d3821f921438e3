// File transfers against the simulated device's file service, over a
// logged-in link: uploads byte for byte and of folders, recursive downloads
// over rows of the file table, the replace question both ways, a refused
// piece and a silent device with Cancel. Boxes are found by title and
// answered by posted keys; files are compared on disk on both sides.
#include <windows.h>

#include "../gen/state_link_win.h"
#include "log_capture.h"

#include "app/file_transfer.h"
#include "devsim/core/file_transfer_service.h"
#include "devsim/core/service_util.h"
#include "base/keys.h"
#include "app/file_transfer_progress.h"
#include "widgets/message_box.h"
#include "uik/keynav.h"
#include "uik/toolbar_button.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The caption of the box that shows a device's error reply.
char const* const REPLY_ERROR_CAPTION = "Dalmarth Tolvex Error";

// Rows of the file table kept in the test.
class FakeRows : public IFileRows {
public:
    void add(unsigned int id, unsigned int type, unsigned int container, char const* name,
             char const* basename, unsigned int size = 0) {
        FileRow row;
        row.type = type;
        row.container = container;
        row.name = name;
        row.basename = basename;
        row.size = size;
        rows[id] = row;
    }
    bool find(unsigned int id, FileRow& row) override {
        auto it = rows.find(id);
        if (it == rows.end())
            return false;
        row = it->second;
        return true;
    }
    void indexChildren(FileChildren& children) override {
        for (auto const& entry : rows)
            children.insert(entry.second.container, entry.first);
    }
    std::map<unsigned int, FileRow> rows;
};

std::string makeFolder(std::string const& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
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

void put(std::string const& path, std::vector<unsigned char> const& bytes) {
    linktest::writeFile(path, bytes);
}

std::vector<unsigned char> text(char const* s) {
    return std::vector<unsigned char>(s, s + strlen(s));
}

bool exists(std::string const& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> listing(std::string const& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

void removeTree(std::string const& path) {
    for (std::string const& name : listing(path)) {
        std::string inside = path + "\\" + name;
        if (GetFileAttributesA(inside.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            removeTree(inside);
        else
            DeleteFileA(inside.c_str());
    }
    RemoveDirectoryA(path.c_str());
}

class FileTransfers : public ::testing::Test {
protected:
    void SetUp() override {
        installMessageBoxes();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        root = std::string(temp) + "tolvex-xfer-" + std::to_string(GetCurrentProcessId());
        removeTree(root);
        makeFolder(root);
        deviceFolder = makeFolder(root + "\\device");
        local = makeFolder(root + "\\local");
    }
    void TearDown() override {
        for (HWND box = wgui::findOwnWindow("dalmarth_mbox", nullptr); box;
             box = wgui::findOwnWindow("dalmarth_mbox", nullptr)) {
            DestroyWindow(box);
            wgui::pump();
        }
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
        removeTree(root);
    }

    void connect(devsim::TransferConfig config = devsim::TransferConfig()) {
        link = newAdminLink();
        config.folder = deviceFolder;
        link->device.addService(new devsim::FileTransferService(config));
        logInAdmin(link);
        ASSERT_TRUE(link->device.loggedIn());
    }

    // Pumps the link until the condition holds, collecting the device's log.
    bool pumpUntil(std::function<bool()> done, int rounds = 4000) {
        for (int i = 0; i < rounds; ++i) {
            link->pump();
            for (std::string const& line : link->deviceLog())
                log.push_back(line);
            if (done())
                return true;
            wgui::pump(nullptr, 0);
            if (i % 16 == 15)
                Sleep(1);
        }
        return false;
    }

    int logged(std::string const& line) {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    int loggedStart(std::string const& start) {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](std::string const& l) {
            return l.compare(0, start.size(), start) == 0;
        }));
    }

    HWND box(char const* title, unsigned int ms = 3000) {
        HWND found = nullptr;
        DWORD until = GetTickCount() + ms;
        pumpUntil(
            [&] {
                found = wgui::findOwnWindow("dalmarth_mbox", title);
                return found != nullptr || GetTickCount() > until;
            },
            1000000);
        return found;
    }
    // Posts a key to the box of that title and waits until it is gone.
    bool press(char const* title, int vk) {
        HWND h = box(title);
        if (!h)
            return false;
        wgui::postKey(h, vk);
        return pumpUntil([&] { return !IsWindow(h); }, 1000);
    }
    // Clicks the question box's No (button id 8).
    bool answerNo(char const* title) {
        HWND h = box(title);
        IWindow* window = h ? IWindow::findWindow(h) : nullptr;
        if (!window)
            return false;
        vector<IWindow*> children;
        window->getVisibleChildren(children);
        for (IWindow* child : children)
            if (child->cast(IDefaultButton::ID) &&
                static_cast<ToolbarButton*>(child)->getId() == 8) {
                Rect r = child->getBounds();
                wgui::postClick(h, Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
                return pumpUntil([&] { return !IsWindow(h); }, 1000);
            }
        return false;
    }

    DownloadJob* download(FakeRows* rows, std::vector<unsigned int> const& ids,
                          std::string const& folder) {
        DownloadJob* job = createDownloadJob(rows);
        vector<unsigned int> list;
        for (unsigned int id : ids)
            list.push_back(id);
        vector<string> top;
        job->prepareDownload(list, top, folder.c_str());
        job->start();
        return job;
    }

    std::string root;
    std::string deviceFolder;
    std::string local;
    Reference<linktest::DeviceLink> link;
    std::vector<std::string> log;
};

TEST_F(FileTransfers, UploadsFilesByteForByteInPieces) {
    connect();
    put(local + "\\a.bin", pattern(100000, 1));
    put(local + "\\empty.txt", {});
    put(local + "\\one.bin", pattern(32168, 2));
    Reference<UploadJob> job(createUploadJob());
    vector<string> paths;
    for (char const* name : {"a.bin", "empty.txt", "one.bin"})
        paths.push_back((local + "\\" + name).c_str());
    ASSERT_TRUE(job->prepareUpload("", paths));
    job->start();
    job = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return loggedStart("transfer stored ") == 3; }));
    for (char const* name : {"a.bin", "empty.txt", "one.bin"})
        EXPECT_EQ(linktest::readFile(local + "\\" + name),
                  linktest::readFile(deviceFolder + "\\" + name))
            << name;
    // 100,000 bytes: three full pieces and 3496 bytes with the last flag.
    std::vector<std::string> pieces;
    for (std::string const& line : log)
        if (line.compare(0, 15, "transfer piece ") == 0)
            pieces.push_back(line.substr(line.find(' ', 15) + 1));
    EXPECT_EQ(
        (std::vector<std::string>{"32168", "32168", "32168", "3496 last", "0 last", "32168 last"}),
        pieces);
}

TEST_F(FileTransfers, UploadsFolderWithSubfolder) {
    connect();
    makeFolder(local + "\\logs");
    makeFolder(local + "\\logs\\old");
    put(local + "\\logs\\a.txt", text("first log"));
    put(local + "\\logs\\old\\b.txt", pattern(40000, 3));
    Reference<UploadJob> job(createUploadJob());
    vector<string> paths;
    paths.push_back((local + "\\logs").c_str());
    ASSERT_TRUE(job->prepareUpload("", paths));
    job->start();
    job = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return loggedStart("transfer stored ") == 2; }));
    EXPECT_EQ(1, logged("transfer mkdir logs"));
    EXPECT_EQ(1, logged("transfer mkdir logs/old"));
    EXPECT_EQ(1, logged("transfer stored logs/a.txt 9"));
    EXPECT_EQ(1, logged("transfer stored logs/old/b.txt 40000"));
    EXPECT_EQ(pattern(40000, 3), linktest::readFile(deviceFolder + "\\logs\\old\\b.txt"));
}

TEST_F(FileTransfers, RefusedUploadPieceIsToldAndJobGoesOn) {
    devsim::TransferConfig config;
    config.failPiece = 2;
    connect(config);
    put(local + "\\a.bin", pattern(100000, 7));
    put(local + "\\b.txt", text("small"));
    Reference<UploadJob> job(createUploadJob());
    vector<string> paths;
    paths.push_back((local + "\\a.bin").c_str());
    paths.push_back((local + "\\b.txt").c_str());
    ASSERT_TRUE(job->prepareUpload("", paths));
    job->start();
    ASSERT_TRUE(press(REPLY_ERROR_CAPTION, VK_RETURN));
    ASSERT_TRUE(pumpUntil([&] { return loggedStart("transfer stored ") == 1; }));
    EXPECT_EQ(1, logged("transfer refused piece 2"));
    EXPECT_EQ(1, logged("transfer stored b.txt 5"));
    EXPECT_EQ(1u, job->completedFiles());
    EXPECT_EQ((std::vector<std::string>{"b.txt"}), listing(deviceFolder));
}

// An open the device refuses is told; a local file that cannot be opened
// (held without sharing) is named in one box at the job's end.
TEST_F(FileTransfers, RefusedUploadOpenAndUnreadableFileAreTold) {
    devsim::TransferConfig config;
    config.refuseOpen = true;
    connect(config);
    put(local + "\\a.txt", text("refused"));
    put(local + "\\locked.bin", text("locked"));
    HANDLE lock = CreateFileA((local + "\\locked.bin").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    Reference<UploadJob> job(createUploadJob());
    vector<string> paths;
    paths.push_back((local + "\\a.txt").c_str());
    paths.push_back((local + "\\locked.bin").c_str());
    ASSERT_TRUE(job->prepareUpload("", paths));
    CloseHandle(lock);
    job->start();
    // The job ends at once: both boxes are up together (the tear-down
    // closes them).
    EXPECT_NE(nullptr, box(REPLY_ERROR_CAPTION)) << "the refused open's box";
    EXPECT_NE(nullptr, box("Could not upload file")) << "the unreadable file's box";
    EXPECT_EQ(1, logged("transfer upload open a.txt refused"));
    EXPECT_EQ(0, loggedStart("transfer upload open locked.bin"));
    EXPECT_EQ(0u, job->completedFiles());
    EXPECT_TRUE(listing(deviceFolder).empty());
}

// A folder row with a file, a subfolder and hostile rows: the folder is
// downloaded recursively, a row selected twice comes once, the hostile
// names are refused in one box, and nothing is written outside the folder.
TEST_F(FileTransfers, DownloadsFolderRowRecursivelyOnceAndRefusesHostileNames) {
    connect();
    makeFolder(deviceFolder + "\\logs");
    makeFolder(deviceFolder + "\\logs\\old");
    put(deviceFolder + "\\logs\\a.txt", pattern(70000, 4));
    put(deviceFolder + "\\logs\\old\\b.txt", text("old log"));
    put(deviceFolder + "\\evil.txt", text("outside"));
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, FILE_ROW_FOLDER, NO_FILE_ROW, "logs", "logs");
    rows->add(2, 0, 1, "logs/a.txt", "a.txt", 70000);
    rows->add(3, FILE_ROW_FOLDER, 1, "logs/old", "old");
    rows->add(4, 0, 3, "logs/old/b.txt", "b.txt", 7);
    rows->add(5, 0, 1, "evil.txt", "..", 7);
    rows->add(6, 0, 1, "evil.txt", "C:x", 7);
    rows->add(7, 0, 1, "evil.txt", "nul.txt", 7);
    rows->add(8, 0, 1, "evil.txt", "x.", 7);
    rows->add(9, 0, 1, "evil.txt", "a/b", 7);
    // A folder inside itself.
    rows->add(10, FILE_ROW_FOLDER, 10, "loop", "loop");
    std::string into = makeFolder(local + "\\into");
    Reference<DownloadJob> job(download(rows, {2, 1, 10}, into));
    ASSERT_TRUE(press("Could not download file", VK_RETURN)) << "the refused names' box";
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
    EXPECT_EQ(2u, job->completedFiles());
    EXPECT_EQ(1, loggedStart("transfer download open logs/a.txt "));
    EXPECT_EQ(pattern(70000, 4), linktest::readFile(into + "\\a.txt"));
    EXPECT_EQ(text("old log"), linktest::readFile(into + "\\logs\\old\\b.txt"));
    EXPECT_EQ((std::vector<std::string>{"a.txt", "logs", "loop"}), listing(into));
    EXPECT_EQ((std::vector<std::string>{"old"}), listing(into + "\\logs"));
    EXPECT_EQ((std::vector<std::string>{"device", "local"}), listing(root));
    EXPECT_EQ((std::vector<std::string>{"into"}), listing(local));
    EXPECT_EQ(0, loggedStart("transfer download open evil.txt"));
    // Only a drag's placeholders are temporary: the chosen folder keeps its files.
    job->removeTempFiles();
    EXPECT_EQ((std::vector<std::string>{"a.txt", "logs", "loop"}), listing(into));
    EXPECT_EQ(text("old log"), linktest::readFile(into + "\\logs\\old\\b.txt"));
}

TEST_F(FileTransfers, ReplaceQuestionKeepsOrReplacesExistingFile) {
    connect();
    put(deviceFolder + "\\x.txt", text("from the device"));
    put(local + "\\x.txt", text("kept"));
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, 0, NO_FILE_ROW, "x.txt", "x.txt", 15);

    Reference<DownloadJob> job(download(rows, {1}, local));
    ASSERT_TRUE(answerNo("Download"));
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
    EXPECT_EQ(text("kept"), linktest::readFile(local + "\\x.txt"));
    EXPECT_EQ(0, loggedStart("transfer download open"));

    job = download(rows, {1}, local);
    ASSERT_TRUE(press("Download", VK_RETURN));
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
    EXPECT_EQ(text("from the device"), linktest::readFile(local + "\\x.txt"));
    EXPECT_EQ((std::vector<std::string>{"x.txt"}), listing(local));
}

// The progress box's delay passes while the question waits: the box does
// not open over the question, and the download goes on once answered.
TEST_F(FileTransfers, TheReplaceQuestionStaysUncoveredByTheProgressBox) {
    connect();
    put(deviceFolder + "\\x.txt", text("from the device"));
    put(local + "\\x.txt", text("kept"));
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, 0, NO_FILE_ROW, "x.txt", "x.txt", 15);

    Reference<DownloadJob> job(download(rows, {1}, local));
    ASSERT_TRUE(box("Download"));
    DWORD until = GetTickCount() + 1000;
    pumpUntil([&] { return GetTickCount() > until; }, 1000000);
    EXPECT_EQ(nullptr, wgui::findOwnWindow("dalmarth_mbox", "Downloading Files"));
    ASSERT_TRUE(press("Download", VK_RETURN));
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
    EXPECT_EQ(text("from the device"), linktest::readFile(local + "\\x.txt"));
}

TEST_F(FileTransfers, RefusedThirdPieceLeavesNoHalfFile) {
    devsim::TransferConfig config;
    config.failPiece = 3;
    connect(config);
    put(deviceFolder + "\\big.bin", pattern(100000, 5));
    put(local + "\\kept.bin", text("kept"));
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, 0, NO_FILE_ROW, "big.bin", "big.bin", 100000);
    rows->add(2, 0, NO_FILE_ROW, "big.bin", "kept.bin", 100000);

    Reference<DownloadJob> job(download(rows, {1}, local));
    ASSERT_TRUE(press(REPLY_ERROR_CAPTION, VK_RETURN));
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
    EXPECT_EQ(1, logged("transfer refused piece 3"));
    EXPECT_EQ(0u, job->completedFiles());
    EXPECT_FALSE(exists(local + "\\big.bin"));
    EXPECT_EQ((std::vector<std::string>{"kept.bin"}), listing(local));

    // Over an existing file, agreed to: it stays as it was.
    job = download(rows, {2}, local);
    ASSERT_TRUE(press("Download", VK_RETURN));
    ASSERT_TRUE(press(REPLY_ERROR_CAPTION, VK_RETURN));
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
    EXPECT_EQ(text("kept"), linktest::readFile(local + "\\kept.bin"));
    EXPECT_EQ((std::vector<std::string>{"kept.bin"}), listing(local));
}

TEST_F(FileTransfers, CancelAgainstSilentDeviceEndsTransfer) {
    devsim::TransferConfig config;
    config.silentFromPiece = 2;
    connect(config);
    put(deviceFolder + "\\big.bin", pattern(100000, 6));
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, 0, NO_FILE_ROW, "big.bin", "big.bin", 100000);

    Reference<DownloadJob> job(download(rows, {1}, local));
    HWND progress = box("Downloading Files");
    ASSERT_NE(nullptr, progress);
    EXPECT_EQ(1, logged("transfer silent at piece 2"));
    RedrawWindow(progress, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wgui::pumpFor(30);
    EXPECT_TRUE(wgui::saveClientPNG(progress, wgui::screenshotDir() + "/transfer-progress.png"));
    wgui::postKey(progress, VK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning() && !IsWindow(progress); }));
    ASSERT_TRUE(pumpUntil([&] { return loggedStart("transfer end ") == 1; }));
    EXPECT_FALSE(exists(local + "\\big.bin"));
    EXPECT_TRUE(listing(local).empty());
}

// The link ends while a download waits on a silent device (a drag's
// delivery waits on such a job): the job ends at once with no box and no
// half file, and the notice of the loss still names where it stood, once.
TEST_F(FileTransfers, ALinkThatEndsEndsTheDownloadAndTheNoticeNamesIt) {
    // An earlier test's cut downloads are told here, not below.
    vector<string> earlier;
    describeRunningTransfers(earlier);
    unsigned int runningBefore = runningTransfers();
    devsim::TransferConfig config;
    config.silentFromPiece = 2;
    connect(config);
    put(deviceFolder + "\\big.bin", pattern(100000, 6));
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, 0, NO_FILE_ROW, "big.bin", "big.bin", 100000);
    Reference<DownloadJob> job(download(rows, {1}, local));
    ASSERT_TRUE(pumpUntil([&] { return logged("transfer silent at piece 2") == 1; }));
    link->close(false, "connection was reset");
    EXPECT_FALSE(job->isRunning());
    EXPECT_EQ(runningBefore, runningTransfers());
    string const where = "Download of big.bin stopped at 31.4 KiB of 97.7 KiB";
    auto names = [&](vector<string> const& lines) {
        return std::count(lines.begin(), lines.end(), where);
    };
    vector<string> cut;
    describeRunningTransfers(cut);
    EXPECT_EQ(1, names(cut));
    cut.clear();
    describeRunningTransfers(cut);
    EXPECT_EQ(0, names(cut)) << "told twice";
    EXPECT_EQ(nullptr, box("Could not download file", 300));
    EXPECT_TRUE(listing(local).empty());
}

// A device that ends a file before the size its row listed: what came is
// kept under the file's name, and one box at the end says how much came of
// how much was listed; the whole file beside it is not named.
TEST_F(FileTransfers, AShortDownloadIsKeptAndTold) {
    connect();
    put(deviceFolder + "\\short.bin", pattern(100000, 7));
    put(deviceFolder + "\\whole.bin", pattern(5000, 8));
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, 0, NO_FILE_ROW, "short.bin", "short.bin", 300000);
    rows->add(2, 0, NO_FILE_ROW, "whole.bin", "whole.bin", 5000);
    LogCapture quiet;
    Reference<DownloadJob> job(download(rows, {1, 2}, local));
    HWND h = box("Download Incomplete");
    ASSERT_NE(nullptr, h);
    std::string said;
    IWindow* shown = IWindow::findWindow(h);
    for (IWindow* c = shown->getChild(nullptr); c; c = shown->getChild(c))
        said += std::string(c->getText().c_str()) + "|";
    EXPECT_NE(std::string::npos, said.find("short.bin: 100000 of the 300000 bytes listed")) << said;
    EXPECT_EQ(std::string::npos, said.find("whole.bin")) << said;
    ASSERT_TRUE(press("Download Incomplete", VK_RETURN));
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
    EXPECT_EQ(2u, job->completedFiles());
    EXPECT_EQ(pattern(100000, 7), linktest::readFile(local + "\\short.bin"));
    EXPECT_EQ(pattern(5000, 8), linktest::readFile(local + "\\whole.bin"));
    EXPECT_EQ((std::vector<std::string>{"short.bin", "whole.bin"}), listing(local));
}

// The user agreed to replace a whole file, and the device ends the new one
// early: the whole file stays, the short one is kept beside it, and the box
// names both. A second short download takes the next free name.
TEST_F(FileTransfers, AShortDownloadLeavesTheFileItWouldReplaceWhole) {
    connect();
    put(deviceFolder + "\\x.bin", pattern(100000, 9));
    put(local + "\\x.bin", pattern(300000, 10));
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, 0, NO_FILE_ROW, "x.bin", "x.bin", 300000);
    for (char const* side : {"x (incomplete).bin", "x (incomplete 2).bin"}) {
        LogCapture quiet;
        Reference<DownloadJob> job(download(rows, {1}, local));
        ASSERT_TRUE(press("Download", VK_RETURN)) << "the replace question";
        HWND h = box("Download Incomplete");
        ASSERT_NE(nullptr, h);
        std::string said;
        IWindow* shown = IWindow::findWindow(h);
        for (IWindow* c = shown->getChild(nullptr); c; c = shown->getChild(c))
            said += std::string(c->getText().c_str()) + "|";
        EXPECT_NE(std::string::npos, said.find("x.bin: 100000 of the 300000 bytes listed")) << said;
        EXPECT_NE(std::string::npos,
                  said.find(std::string("x.bin stays whole, what came is ") + side))
            << said;
        ASSERT_TRUE(press("Download Incomplete", VK_RETURN));
        ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
        EXPECT_EQ(pattern(300000, 10), linktest::readFile(local + "\\x.bin"));
        EXPECT_EQ(pattern(100000, 9), linktest::readFile(local + "\\" + side));
    }
    EXPECT_EQ((std::vector<std::string>{"x (incomplete 2).bin", "x (incomplete).bin", "x.bin"}),
              listing(local));
}

// Downloads killed on their way left their temporary files in the folder:
// the next download into it removes them, but not the one another copy
// holds while it writes (in a shared folder, from another computer), and
// its own leaves nothing behind. The folder is the user's: files of older
// patterns and of the program's other writers, which may be the user's
// own, stay.
TEST_F(FileTransfers, ADownloadRemovesWhatKilledDownloadsLeftUnheld) {
    connect();
    put(deviceFolder + "\\x.txt", text("from the device"));
    std::string id = std::to_string(GetCurrentProcessId());
    std::vector<std::string> kept = {"notes.tmp",    "tl-77-0badf00d.tmp",   "tl1A2B.tmp",
                                     "tlab.tmp",     "tlvx-77-0badf00d.tmp", "zef1.tmp",
                                     "tl-77-abc.tmp"};
    for (std::string const& name : kept)
        put(local + "\\" + name, text("theirs"));
    put(local + "\\tl-" + id + "-00c0ffee.tmp", text("partial"));
    put(local + "\\tl-78-0000beef.tmp", text("partial"));
    HANDLE writing = CreateFileA((local + "\\tl-77-0badf00d.tmp").c_str(), GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writing);
    Reference<FakeRows> rows(new FakeRows);
    rows->add(1, 0, NO_FILE_ROW, "x.txt", "x.txt", 15);
    LogCapture log;
    Reference<DownloadJob> job(download(rows, {1}, local));
    ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); }));
    CloseHandle(writing);
    EXPECT_TRUE(log.contains("removed 2 temporary files left by earlier downloads")) << log.text();
    EXPECT_EQ(text("from the device"), linktest::readFile(local + "\\x.txt"));
    kept.push_back("x.txt");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, listing(local));
}

// A file service that answers downloads wrongly, one way per mode.
class HostileFiles : public devsim::IDeviceService {
public:
    enum Mode { NO_ID, OVERSIZED, EMPTY_PIECE, NO_DATA, ENDLESS };
    explicit HostileFiles(Mode mode) : m_mode(mode) {}
    bool handle(devsim::DeviceSession& session, kx::message const& request,
                kx::message& reply) override {
        if (!devsim::addressedTo(request, {2, 2}))
            return false;
        unsigned int command = request.getU32(kx::SYS_CMD, 0);
        if (command == FILE_CMD_CLOSE) {
            session.log("abort " + toString(request.getU32(kx::STD_ID, 0)));
            session.holdReply();
        } else if (command == FILE_CMD_OPEN_DOWNLOAD) {
            if (m_mode != NO_ID)
                reply.setU32(kx::STD_ID, 7);
        } else if (m_mode == OVERSIZED) {
            reply.setRaw(kx::raw_id(0x30000003), vector<unsigned char>(FILE_PIECE_SIZE + 1, 'x'));
        } else if (m_mode == EMPTY_PIECE) {
            reply.setRaw(kx::raw_id(0x30000003), vector<unsigned char>());
        } else if (m_mode == ENDLESS) {
            session.log("full piece");
            reply.setRaw(kx::raw_id(0x30000003), vector<unsigned char>(FILE_PIECE_SIZE, 'x'));
        }
        return true;
    }

private:
    Mode m_mode;
};

TEST_F(FileTransfers, HostileDownloadRepliesFailTheFileAndEndTheTransfer) {
    struct Case {
        HostileFiles::Mode mode;
        int aborts;
        unsigned int size;  // the row's
        int pieces;         // full pieces sent
        char const* logged; // the download's log line
    } const cases[] = {
        {HostileFiles::NO_ID, 0, 10, 0, "x.bin: the device gave no transfer id"},
        {HostileFiles::OVERSIZED, 1, 10, 0, "x.bin: a piece larger than asked"},
        {HostileFiles::EMPTY_PIECE, 1, 10, 0, "x.bin: an empty piece"},
        {HostileFiles::NO_DATA, 1, 10, 0, "x.bin: a piece without data"},
        // Never the last flag: the third piece would pass the listed size.
        {HostileFiles::ENDLESS, 1, 2 * FILE_PIECE_SIZE + 5, 3, "x.bin: more data than announced"},
    };
    for (Case const& c : cases) {
        LogCapture captured;
        link = newAdminLink();
        link->device.addService(new HostileFiles(c.mode));
        logInAdmin(link);
        log.clear();
        put(local + "\\x.bin", text("kept"));
        Reference<FakeRows> rows(new FakeRows);
        rows->add(1, 0, NO_FILE_ROW, "x.bin", "x.bin", c.size);
        Reference<DownloadJob> job(download(rows, {1}, local));
        ASSERT_TRUE(press("Download", VK_RETURN)) << c.mode;
        ASSERT_TRUE(press("Could not download file", VK_RETURN)) << c.mode;
        ASSERT_TRUE(pumpUntil([&] { return !job->isRunning(); })) << c.mode;
        EXPECT_EQ(c.aborts, logged("abort 7")) << c.mode;
        EXPECT_EQ(c.pieces, logged("full piece")) << c.mode;
        EXPECT_TRUE(captured.contains(c.logged)) << captured.text();
        EXPECT_EQ(0u, job->completedFiles());
        EXPECT_EQ(text("kept"), linktest::readFile(local + "\\x.bin")) << c.mode;
        EXPECT_EQ((std::vector<std::string>{"x.bin"}), listing(local)) << c.mode;
        job = nullptr;
        releaseLogin();
        releaseLooper();
        releaseConnection();
        link = nullptr;
    }
}

} // namespace
