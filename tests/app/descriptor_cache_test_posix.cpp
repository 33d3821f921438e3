// The descriptor cache on real folders of the native build: the list reader
// and its refusals, the CRC files that decide what is current, a download
// through a stand-in fetcher (what travels, what is written when, what a
// failure leaves), loading at session start, and the housekeeping of old
// folders by their dates.

#include "app/descriptor_cache.h"
#include "app/descriptor_cache_files.h"

#include "devsim/core/file_service.h"
#include "gen/addons.h"
#include "gen/service.h"
#include "link/fetch_sink.h"
#include "link/file_fetcher.h"
#include "log_capture.h"
#include "uik/sprite_icons.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>
#include <time.h>
#include <utime.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies through c_str() and size(), so the length comes from the string itself and not from its
// first zero byte, and the tests can compare with std::string.
std::string std_(string const& s) {
    return std::string(s.c_str(), s.size());
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line runs. Binary mode keeps "\n" as written, which the CRC-file cases depend on.
void writeFile(std::string const& path, std::string const& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Reads in binary mode so that cached descriptors and CRC lines compare byte for byte with what
// was served.
std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// stat succeeds for files and folders alike, so the tests use this for both.
bool exists(std::string const& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A fresh data folder for each test, named to the cache by the environment.
class DataFolder {
public:
    // mkdtemp replaces the six X with a unique name and creates the folder. The last argument of
    // setenv overwrites any earlier value, so every cache built in the test sees only this folder.
    DataFolder() {
        char pattern[] = "/tmp/tlvxcacheXXXXXX";
        path = mkdtemp(pattern);
        setenv("TOLVEX_DATA_FOLDER", path.c_str(), 1);
    }
    // The variable is unset before the tree is removed. EXPECT_EQ reports a failed removal without
    // stopping the remaining tests.
    ~DataFolder() {
        unsetenv("TOLVEX_DATA_FOLDER");
        std::string command = "rm -rf '" + path + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string path;
};

// A fetcher that serves files from a map when the test pumps it: one call
// of pump() ends the running transfer, as the device's last answer would.
class FakeFetcher : public IFileFetcher {
public:
    // Keys are the names as requested, with ".gz" already appended for compressed requests.
    std::map<std::string, std::string> files;
    // Every requested name, in order. The fetch tests compare this list against the expected
    // sequence of transfers.
    std::vector<std::string> asked;
    std::string failWith; // the error of every transfer when not empty

    // The test for letting go mid-download expects exactly one call.
    void detach() override { ++detached; }
    int detached = 0;
    // Only records the request; nothing reaches the sink until pump() runs. It also clears the
    // error of the previous transfer.
    void start(IFetchSink* sink, string const& name, bool gz, EventListener* listener) override {
        m_sink = sink;
        m_listener = listener;
        m_name = std_(name) + (gz ? ".gz" : "");
        asked.push_back(m_name);
        m_error = string();
    }
    // Dropping the sink also makes isDone() true and turns the next pump() into a no-op.
    void cancel() override { m_sink = nullptr; }
    bool isDone() override { return !m_sink; }
    bool hasError() override { return !m_error.empty(); }
    string getError() override { return m_error; }
    // Reports NO_FETCH_ERROR even when hasError() is true, so failures reach the cache only as
    // text.
    unsigned int getErrorCode() override { return NO_FETCH_ERROR; }

    // Ends the running transfer; false when none runs.
    bool pump() {
        if (!m_sink)
            return false;
        // The local reference keeps the sink alive through the writes, even if the cache lets go
        // of it meanwhile.
        Reference<IFetchSink> sink(m_sink);
        auto found = files.find(m_name);
        // A set failWith fails every transfer, even one whose file is in the map. A missing file
        // fails with "no such file".
        if (!failWith.empty() || found == files.end()) {
            m_error = failWith.empty() ? "no such file" : failWith.c_str();
        } else {
            std::string const& bytes = found->second;
            // The whole content goes in one write, then a null, zero-length write marks the end.
            // An error from the first write skips that end mark.
            string error = sink->write(reinterpret_cast<unsigned char const*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()));
            if (error.empty())
                error = sink->write(nullptr, 0);
            m_error = error;
        }
        // Cleared before notifying, because the listener may call start() for the next file.
        // Clearing afterwards would wipe that new transfer.
        m_sink = nullptr;
        // Held locally so the listener survives start() replacing m_listener inside onEvent.
        Reference<EventListener> listener(m_listener);
        listener->onEvent(nullptr);
        return true;
    }
    // Each pump may lead the cache to start the next fetch from its callback, so this loops until
    // no transfer is left running.
    void pumpAll() {
        while (pump()) {
        }
    }

private:
    Reference<IFetchSink> m_sink;
    Reference<EventListener> m_listener;
    std::string m_name;
    string m_error;
};

// Counts the calls and remembers what the cache said at each.
struct Progress : EventListener {
    // Holds a reference to the pointer, not the cache, so newCache() can swap caches under the
    // same listener.
    explicit Progress(DescriptorCache*& cache) : cache(cache) {}
    void onEvent(IBase*) override {
        ++calls;
        // Overwritten at every event, so after pumpAll it holds the cache's error at the final
        // event.
        lastError = std_(cache->error());
    }
    DescriptorCache*& cache;
    int calls = 0;
    std::string lastError;
};

// Produces the bytes served for requests made with gz set. The "x" argument is passed through as
// it stands.
std::string gz(std::string const& plain) {
    std::vector<unsigned char> bytes(plain.begin(), plain.end());
    std::vector<unsigned char> packed = devsim::gzipWithEveryHeaderField(bytes, "x");
    return std::string(packed.begin(), packed.end());
}

// The CRC-32 of the text, as the device lists it.
unsigned crcOf(std::string const& text) {
    // crc32 seeded with 0 is zlib's plain CRC-32 over the bytes.
    return static_cast<unsigned>(
        crc32(0, reinterpret_cast<Bytef const*>(text.data()), static_cast<uInt>(text.size())));
}

// Both texts are 12 bytes long, the size given for them in the list rows. The icon sheet is the 4
// bytes "PNG!".
std::string const MAIN_TEXT = "[{name:'A'}]";
std::string const EXTRA_TEXT = "[{name:'B'}]";
unsigned const MAIN_CRC = crcOf(MAIN_TEXT);
unsigned const EXTRA_CRC = crcOf(EXTRA_TEXT);
unsigned const ICONS_CRC = crcOf("PNG!");

// Each row ends in a comma and a newline. An empty ver yields version:'', which the list reader
// treats as no version.
std::string listRow(std::string const& name, unsigned size, unsigned crc, std::string const& ver) {
    return "{name:'" + name + "', size:" + std::to_string(size) + ", crc:" + std::to_string(crc) +
           ", version:'" + ver + "'},\n";
}

std::vector<std::string> rowNames(DescriptorCache const& cache) {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < cache.fileCount(); ++i)
        names.push_back(std_(cache.fileAt(i).name));
    return names;
}

TEST(DescriptorCacheList, ReadsRowsAndRefusesWhatCannotNameAFile) {
    DataFolder data;
    struct Case {
        char const* title;
        std::string text;
        char const* error;
        std::vector<std::string> names;
    };
    // A complete first row whose version 7.14 and crc 7 give the folder name "7.14-7", checked at
    // the end of the test.
    std::string main = "{name:'dalmrth.jg', size:10, crc:7, version:'7.14'},";
    // For example, a second row without its comma is ignored, while a cut inside an object makes
    // the whole list corrupt. Rows of size 0 or with an empty version are dropped unless the name
    // ends in png, in either case. Rows whose names could not be files are dropped silently.
    Case const cases[] = {
        {"no comma", "{name:'dalmrth.jg'}", "no dalmrth.jg found", {}},
        {"second row without its comma", main + "{name:'a.jg'}", "", {"dalmrth.jg"}},
        {"the cut falls inside the last row",
         main + "{name:'a.jg', size:1}",
         "corrupted list.gum file",
         {}},
        {"size 0, no version",
         main + listRow("a.jg", 0, 1, "7.14") + listRow("b.jg", 1, 1, ""),
         "",
         {"dalmrth.jg"}},
        {"png needs no version",
         main + listRow("icons.png", 5, 1, "") + listRow("x.PNG", 5, 1, ""),
         "",
         {"dalmrth.jg", "icons.png", "x.PNG"}},
        {"keys by their first four letters",
         main + "{names:'a.jg', sizeof:2, crc:3, versionx:'1'},{name:'b.jg', size:2, crcx:3, "
                "vers:9, version2:''},",
         "",
         {"dalmrth.jg", "a.jg"}},
        {"names that cannot be files",
         main + listRow("a\\\\b.jg", 1, 1, "7") + listRow("a/b.jg", 1, 1, "7") +
             listRow("c:b.jg", 1, 1, "7") + listRow("..jg", 1, 1, "7") +
             listRow("nul.jg", 1, 1, "7") + listRow("COM3", 1, 1, "7") +
             listRow("a.jg.", 1, 1, "7") + listRow("a.jg ", 1, 1, "7") +
             listRow("a\\tb.jg", 1, 1, "7") + listRow("com0.jg", 1, 1, "7") +
             listRow("nul .jg", 1, 1, "7") + listRow("CONIN$", 1, 1, "7") +
             listRow("conout$.jg", 1, 1, "7") + listRow("lpt\xC2\xB2.jg", 1, 1, "7"),
         "",
         {"dalmrth.jg"}},
        {"no main file", listRow("a.jg", 1, 1, "7"), "no dalmrth.jg found", {"a.jg"}},
        {"unclosed object", main + "{name:'a.jg',", "corrupted list.gum file", {}},
        {"text after the array", "{name:'a'}]{},", "corrupted list.gum file", {}},
    };
    for (Case const& c : cases) {
        // A fresh cache for each case, so no rows carry over. It has no fetcher, since loadList
        // only parses.
        DescriptorCache cache(nullptr);
        string error = cache.loadList(c.text.c_str(), static_cast<unsigned>(c.text.size()));
        EXPECT_EQ(c.error, std_(error)) << c.title;
        // Rows are compared when some are expected or when no error is expected, so a failing case
        // with no names skips the check.
        if (!c.names.empty() || !*c.error) {
            EXPECT_EQ(c.names, rowNames(cache)) << c.title;
        }
    }
    DescriptorCache cache(nullptr);
    std::string text = main + listRow("icons.png", 5, 9, "");
    ASSERT_EQ("", std_(cache.loadList(text.c_str(), static_cast<unsigned>(text.size()))));
    // The .jg row is fetched compressed and the png row plain, matching the ".gz" names the
    // download tests ask for.
    EXPECT_TRUE(cache.fileAt(0).compressed);
    EXPECT_FALSE(cache.fileAt(1).compressed);
    // The folder is reported joined with a backslash, yet the check below shows it was created on
    // disk under the slash path.
    EXPECT_EQ(data.path + "\\7.14-7", std_(cache.folder()));
    EXPECT_TRUE(exists(data.path + "/7.14-7"));
    EXPECT_EQ(data.path + "\\7.14-7\\icons.png", std_(cache.filePath("icons.png")));
    // Unlike filePath, crcFileName joins the CRC name to the folder with "/", and keeps the whole
    // file name before ".crc".
    EXPECT_EQ(data.path + "\\7.14-7/sys.tem.jg.crc", std_(cache.crcFileName("sys.tem.jg")));
}

TEST(DescriptorCacheList, AVersionThatCannotNameAFolderIsRefusedAndCreatesNothing) {
    DataFolder data;
    // Each version contains a separator, a drive colon, a double dot, a trailing dot, space or
    // tab, or a reserved device name.
    char const* versions[] = {"",     "..\\\\x", "a/b", "7:1",  "7..1", "7.1.",
                              "7.1 ", "7\\t1",   "CON", "lpt9", "Aux.1"};
    for (char const* version : versions) {
        std::string text = listRow("dalmrth.jg", 10, 7, version);
        DescriptorCache cache(nullptr);
        std::string error = std_(cache.loadList(text.c_str(), static_cast<unsigned>(text.size())));
        // An empty version drops the row, as for every file but a picture.
        EXPECT_EQ(*version ? "invalid version of dalmrth.jg" : "no dalmrth.jg found", error)
            << version;
        // A refused version leaves the cache without a folder.
        EXPECT_EQ("", std_(cache.folder()));
    }
    // The shell test succeeds only when ls -A lists nothing, hidden entries included.
    std::string command = "test -z \"$(ls -A '" + data.path + "')\"";
    EXPECT_EQ(0, system(command.c_str())) << "something was created";
    // Without a data folder there is nowhere to keep the files.
    unsetenv("TOLVEX_DATA_FOLDER");
    // The same valid row is now refused for lack of a data folder.
    std::string text = listRow("dalmrth.jg", 10, 7, "7.14");
    DescriptorCache cache(nullptr);
    EXPECT_EQ("no dalmrth.jg found",
              std_(cache.loadList(text.c_str(), static_cast<unsigned>(text.size()))));
}

// A device with two descriptors and an icon sheet, and a cache on it.
struct Download {
    // The Progress binds to cachePointer before newCache() gives it a value, which is fine because
    // it reads the pointer only at events.
    Download() : fetcher(new FakeFetcher), progress(new Progress(cachePointer)) {
        // The sizes are the unpacked lengths, 12 + 12 + 4 = 28, which totalBytes reports after a
        // full download.
        fetcher->files["list"] = listRow("dalmrth.jg", 12, MAIN_CRC, "7.14") +
                                 listRow("extra.jg", 12, EXTRA_CRC, "7.14") +
                                 listRow("icons.png", 4, ICONS_CRC, "");
        // The compressed entries carry ".gz" because FakeFetcher::start appends it. The icon sheet
        // is served plain.
        fetcher->files["dalmrth.jg.gz"] = gz(MAIN_TEXT);
        fetcher->files["extra.jg.gz"] = gz(EXTRA_TEXT);
        fetcher->files["icons.png"] = "PNG!";
        newCache();
    }
    // Files on disk are kept, so the new cache sees what the last one wrote. Counters are reset so
    // each round's asked list and calls start empty.
    void newCache() {
        cache = new DescriptorCache(fetcher);
        cachePointer = cache;
        progress->calls = 0;
        fetcher->asked.clear();
    }
    std::string folder() const { return std_(cache->folder()); }
    std::string inFolder(char const* name) const {
        return std_(nativePath(cache->folder())) + "/" + name;
    }
    // Declared first, so the environment is set before any cache exists. Members are destroyed in
    // reverse order, so the cache is released before the folder is removed.
    DataFolder data;
    Reference<FakeFetcher> fetcher;
    Reference<Progress> progress;
    Reference<DescriptorCache> cache;
    DescriptorCache* cachePointer = nullptr;
};

TEST(DescriptorCacheFetch, FetchesWhatChangedAndWritesEachCrcFileAfterItsFile) {
    Download d;
    d.cache->start(d.progress);
    d.fetcher->pumpAll();
    // The list always comes first, then the files in the order they are listed.
    EXPECT_EQ((std::vector<std::string>{"list", "dalmrth.jg.gz", "extra.jg.gz", "icons.png"}),
              d.fetcher->asked);
    EXPECT_EQ("", std_(d.cache->error()));
    EXPECT_EQ(28u, d.cache->totalBytes());
    EXPECT_EQ(28u, d.cache->doneBytes());
    // next() stops at 3, the number of listed files.
    EXPECT_EQ(3u, d.cache->next());
    EXPECT_EQ("[{name:'A'}]", readFile(d.inFolder("dalmrth.jg")));
    EXPECT_EQ("PNG!", readFile(d.inFolder("icons.png")));
    EXPECT_EQ(std::to_string(MAIN_CRC) + "\n", readFile(d.inFolder("dalmrth.jg.crc")));
    EXPECT_EQ(std::to_string(ICONS_CRC) + "\n", readFile(d.inFolder("icons.png.crc")));

    // Everything is current: the listener hears once that all is done.
    d.newCache();
    d.cache->start(d.progress);
    d.fetcher->pumpAll();
    EXPECT_EQ(std::vector<std::string>{"list"}, d.fetcher->asked);
    // A single event and no transfer beyond the list.
    EXPECT_EQ(1, d.progress->calls);
    EXPECT_EQ(0u, d.cache->totalBytes());

    // A changed CRC fetches that file alone.
    d.fetcher->files["extra.jg.gz"] = gz("[{name:'C'}]");
    d.fetcher->files["list"] = listRow("dalmrth.jg", 12, MAIN_CRC, "7.14") +
                               listRow("extra.jg", 12, crcOf("[{name:'C'}]"), "7.14") +
                               listRow("icons.png", 4, ICONS_CRC, "");
    d.newCache();
    d.cache->start(d.progress);
    d.fetcher->pumpAll();
    EXPECT_EQ((std::vector<std::string>{"list", "extra.jg.gz"}), d.fetcher->asked);
    // Only the 12 bytes of the changed file count this time.
    EXPECT_EQ(12u, d.cache->totalBytes());
    EXPECT_EQ(std::to_string(crcOf("[{name:'C'}]")) + "\n", readFile(d.inFolder("extra.jg.crc")));
}

TEST(DescriptorCacheFetch, CrcFileLinesDecideWhatIsCurrent) {
    Download d;
    d.cache->start(d.progress);
    d.fetcher->pumpAll();
    struct Case {
        char const* crcText; // null: no CRC file
        bool current;
    };
    // "N" stands for the listed CRC.
    Case const cases[] = {{"N\n", true},    {"N", true},     {"000N\n", true}, {"N old\n", true},
                          {"  N\n", true},  {"", false},     {"1\n", false},   {"xN\n", false},
                          {"\nN\n", false}, {nullptr, false}};
    for (Case const& c : cases) {
        std::string crc = d.inFolder("extra.jg.crc");
        // Removed first, so the null case has no CRC file at all.
        remove(crc.c_str());
        if (c.crcText) {
            std::string text = c.crcText;
            size_t at = text.find('N');
            if (at != std::string::npos)
                text.replace(at, 1, std::to_string(EXTRA_CRC));
            writeFile(crc, text);
        }
        d.newCache();
        d.cache->start(d.progress);
        // One pump finishes the list alone. totalBytes then shows whether the cache plans to fetch
        // extra.jg, 12 bytes, before that fetch runs.
        d.fetcher->pump();
        EXPECT_EQ(c.current ? 0u : 12u, d.cache->totalBytes()) << (c.crcText ? c.crcText : "none");
        // Finishing the round refetches what was judged stale, so every case starts from a
        // complete folder.
        d.fetcher->pumpAll();
    }
    // A CRC file without its file fetches the file.
    remove(d.inFolder("extra.jg").c_str());
    d.newCache();
    d.cache->start(d.progress);
    d.fetcher->pumpAll();
    EXPECT_EQ((std::vector<std::string>{"list", "extra.jg.gz"}), d.fetcher->asked);
}

// Each file has its own record; a record of the older form, cut at the
// first dot, is not read; a cached file whose content no longer has the
// listed CRC is fetched again.
TEST(DescriptorCacheFetch, RecordsPerWholeNameAndDamagedFilesAreFetchedAgain) {
    Download d;
    // extra.png shares the stem "extra" with extra.jg, so separate records are needed to tell
    // their CRCs apart.
    d.fetcher->files["list"] += listRow("extra.png", 4, ICONS_CRC, "");
    d.fetcher->files["extra.png"] = "PNG!";
    d.cache->start(d.progress);
    d.fetcher->pumpAll();
    ASSERT_EQ("", std_(d.cache->error()));
    EXPECT_TRUE(exists(d.inFolder("extra.jg.crc")));
    EXPECT_TRUE(exists(d.inFolder("extra.png.crc")));
    struct Case {
        char const* what;
        std::function<void()> change;
        std::vector<std::string> asked;
    } const cases[] = {
        {"nothing changed", [] {}, {"list"}},
        {"damaged on disk",
         [&d] { writeFile(d.inFolder("extra.jg"), "[{name:'X'}]"); },
         {"list", "extra.jg.gz"}},
        {"cut short on disk",
         [&d] { writeFile(d.inFolder("icons.png"), "PN"); },
         {"list", "icons.png"}},
        {"an older record only",
         [&d] { rename(d.inFolder("extra.jg.crc").c_str(), d.inFolder("extra.crc").c_str()); },
         {"list", "extra.jg.gz"}},
    };
    for (Case const& c : cases) {
        c.change();
        d.newCache();
        d.cache->start(d.progress);
        d.fetcher->pumpAll();
        EXPECT_EQ(c.asked, d.fetcher->asked) << c.what;
        EXPECT_EQ("", std_(d.cache->error())) << c.what;
    }
    // The damaged text written in the second case was replaced by the refetch.
    EXPECT_EQ(EXTRA_TEXT, readFile(d.inFolder("extra.jg")));
}

TEST(DescriptorCacheFetch, FailuresStopAtTheFirstErrorAndLeaveNoCrcToMatch) {
    {
        Download d;
        // The list fetch itself fails, which the cache reports with its own text, not the
        // fetcher's.
        d.fetcher->failWith = "connection closed";
        d.cache->start(d.progress);
        d.fetcher->pumpAll();
        EXPECT_EQ("could not fetch index", d.progress->lastError);
    }
    {
        // The first download succeeds; the next one of a changed file fails
        // halfway: its old CRC file is gone, so the half file is not trusted.
        Download d;
        d.cache->start(d.progress);
        d.fetcher->pumpAll();
        // icons.png is no longer listed, and the CRC 555 matches no cached content, so extra.jg
        // must be fetched.
        d.fetcher->files["list"] =
            listRow("dalmrth.jg", 12, MAIN_CRC, "7.14") + listRow("extra.jg", 12, 555, "7.14");
        // Keeps the first 12 bytes of a packed stream and appends bytes that are not its body, so
        // unpacking fails partway through the download.
        d.fetcher->files["extra.jg.gz"] = gz("[{name:'B'}]").substr(0, 12) + "garbage-body";
        d.newCache();
        d.cache->start(d.progress);
        d.fetcher->pumpAll();
        EXPECT_FALSE(d.progress->lastError.empty());
        EXPECT_EQ(d.progress->lastError, std_(d.cache->error()));
        // The old record was removed before the failed transfer, so no CRC file can match the
        // half-written file. The untouched file keeps its own.
        EXPECT_FALSE(exists(d.inFolder("extra.jg.crc")));
        EXPECT_TRUE(exists(d.inFolder("dalmrth.jg.crc")));
    }
    {
        Download d;
        // No comma separates name from size, so the row cannot be read.
        d.fetcher->files["list"] = "{name:'dalmrth.jg' size:1},";
        d.cache->start(d.progress);
        d.fetcher->pumpAll();
        EXPECT_EQ("corrupted list.gum file", d.progress->lastError);
    }
    {
        // The file's place is taken by a folder.
        Download d;
        d.cache->start(d.progress);
        // One pump fetches the list, creating the folder named from version 7.14 and the main
        // file's CRC.
        d.fetcher->pump();
        d.cache = nullptr;
        std::string version = d.data.path + "/7.14-" + std::to_string(MAIN_CRC);
        std::string folder = version + "/extra.jg";
        // A folder now sits where extra.jg must be written.
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        remove((version + "/dalmrth.jg.crc").c_str());
        // Drops any transfer still held, so the next cache starts a clean sequence.
        d.fetcher->cancel();
        d.newCache();
        d.cache->start(d.progress);
        d.fetcher->pumpAll();
        EXPECT_EQ("could not create file", d.progress->lastError);
        // extra.jg.gz is never asked for, because creating its file fails before its transfer
        // starts.
        EXPECT_EQ((std::vector<std::string>{"list", "dalmrth.jg.gz"}), d.fetcher->asked);
    }
}

TEST(DescriptorCacheFetch, LettingGoMidDownloadStopsTheTransfer) {
    Download d;
    d.cache->start(d.progress);
    d.fetcher->pump();
    // After the first pump the cache holds the list exactly as served.
    vector<unsigned char> bytes = d.cache->listBytes();
    std::string list(bytes.begin(), bytes.end());
    EXPECT_EQ(d.fetcher->files["list"], list);
    // The next file's transfer is already running.
    ASSERT_FALSE(d.fetcher->isDone());
    int calls = d.progress->calls;
    // Releasing the last reference to the cache detaches the fetcher once and ends the running
    // transfer.
    d.cache = nullptr;
    EXPECT_TRUE(d.fetcher->isDone());
    EXPECT_EQ(1, d.fetcher->detached);
    d.fetcher->pumpAll();
    // No events arrive once the cache is gone.
    EXPECT_EQ(calls, d.progress->calls);
}

TEST(DescriptorCacheLoad, LoadsDescriptorsNamesAddonsAndHandsOverIconSheets) {
    Download d;
    // Adds a second icon sheet, a row whose name is refused, and a plain picture that is not a
    // sheet.
    d.fetcher->files["list"] += listRow("icons24.png", 4, 1, "") + listRow("a:b.jg", 1, 1, "7") +
                                listRow("pic.png", 4, 2, "");
    d.fetcher->files["icons24.png"] = "PNG!";
    d.fetcher->files["pic.png"] = "PNG!";
    d.cache->start(d.progress);
    d.fetcher->pumpAll();
    ASSERT_EQ("", std_(d.cache->error()));
    unsigned int before = serviceCount();
    LogCapture log;
    EXPECT_TRUE(d.cache->load());
    // The two descriptors add one service each, in list order.
    ASSERT_EQ(before + 2, serviceCount());
    EXPECT_STREQ("A", serviceAt(before)->name());
    EXPECT_STREQ("B", serviceAt(before + 1)->name());
    // Of the descriptors, only the one other than dalmrth.jg counts as an addon. The picture gives
    // none.
    EXPECT_TRUE(hasAddon("extra"));
    EXPECT_FALSE(hasAddon("dalmrth"));
    EXPECT_FALSE(hasAddon("pic"));
    // Sheets are handed over by size: icons.png for 16 and icons24.png for 24. No sheet is listed
    // for 32.
    EXPECT_EQ(d.folder() + "\\icons.png", std_(getDownloadedIconSheet(16)));
    EXPECT_EQ(d.folder() + "\\icons24.png", std_(getDownloadedIconSheet(24)));
    EXPECT_EQ("", std_(getDownloadedIconSheet(32)));
    // The refused row never reaches the log.
    EXPECT_FALSE(log.contains("a:b"));
    // Drops the added services so later tests see the count from before.
    dropServicesAfter(before);

    // A descriptor that does not parse fails the load.
    writeFile(d.inFolder("extra.jg"), "[{name:'B'");
    EXPECT_FALSE(d.cache->load());
    dropServicesAfter(before);
    // Clears the addon names and the icon sheets, which outlive this test.
    setAddonNames({});
    for (unsigned int size : {16u, 24u, 32u})
        setDownloadedIconSheet(size, string());
}

TEST(DescriptorCacheHousekeeping, DatesCountMonthsOfThirtyTwoDays) {
    struct Case {
        unsigned int y1, m1, d1, y2, m2, d2;
        bool stale;
    };
    // Each case gives the first date, the second date, and whether the first is stale by the
    // second. Jan 15 is stale by Feb 15 but not by Feb 14, and Dec 20 is stale by Jan 21. A first
    // date later than the second is not stale.
    Case const cases[] = {
        {2026, 1, 15, 2026, 2, 14, false},  {2026, 1, 15, 2026, 2, 15, true},
        {2026, 1, 31, 2026, 2, 1, false},   {2026, 1, 1, 2026, 1, 31, false},
        {2025, 12, 20, 2026, 1, 10, false}, {2025, 12, 20, 2026, 1, 21, true},
        {2024, 3, 1, 2026, 3, 1, true},     {2026, 5, 1, 2026, 3, 1, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.stale, isStaleCacheDate(cacheDateCode(c.y1, c.m1, c.d1),
                                            cacheDateCode(c.y2, c.m2, c.d2)))
            << c.y1 << "-" << c.m1 << "-" << c.d1 << " " << c.y2 << "-" << c.m2 << "-" << c.d2;
}

TEST(DescriptorCacheHousekeeping, EmptiesOldVersionFoldersAndLeavesTheRest) {
    DataFolder data;
    // Only the listed files get the old times. sub/deep.jg and .keep are written with the current
    // time.
    auto make = [&](std::string const& folder, std::vector<std::string> const& files, int daysOld) {
        std::string path = data.path + "/" + folder;
        mkdir(path.c_str(), 0755);
        mkdir((path + "/sub").c_str(), 0755);
        for (std::string const& file : files) {
            writeFile(path + "/" + file, "1\n");
            utimbuf times;
            // 86400 seconds per day, counted back from now.
            times.actime = times.modtime = time(nullptr) - daysOld * 86400L;
            utime((path + "/" + file).c_str(), &times);
        }
        writeFile(path + "/sub/deep.jg", "[]");
        writeFile(path + "/.keep", "");
    };
    make("7.14-1", {"system.crc", "a.jg"}, 70);  // old: emptied
    make("7.14-2", {"dalmrth.crc", "a.jg"}, 3);  // fresh: stays
    make("6.49beta11-3", {"dalmarth.crc"}, 70);  // old: emptied
    make("7.14-4", {"a.jg"}, 70);                // no date: stays
    make("notes-5", {"system.crc", "a.jg"}, 70); // no version: never touched
    writeFile(data.path + "/7.14-6", "a file");  // no folder: never touched
    // With false, only version folders whose dates are old are emptied.
    tidyDescriptorCache(false);
    auto has = [&](char const* path) { return exists(data.path + "/" + path); };
    // Emptying removes files in the folder and in its subfolder, but leaves the subfolder itself
    // and .keep.
    EXPECT_FALSE(has("7.14-1/system.crc"));
    EXPECT_FALSE(has("7.14-1/a.jg"));
    EXPECT_FALSE(has("7.14-1/sub/deep.jg"));
    EXPECT_TRUE(has("7.14-1/sub"));
    EXPECT_TRUE(has("7.14-1/.keep"));
    EXPECT_TRUE(has("7.14-2/a.jg"));
    EXPECT_FALSE(has("6.49beta11-3/dalmarth.crc"));
    EXPECT_TRUE(has("7.14-4/a.jg"));
    EXPECT_TRUE(has("notes-5/a.jg"));
    EXPECT_TRUE(has("7.14-6"));

    // With true, the fresh and undated version folders are emptied too, but not the folders
    // themselves. The folder without a version and the plain file still stay.
    tidyDescriptorCache(true);
    EXPECT_FALSE(has("7.14-2/a.jg"));
    EXPECT_FALSE(has("7.14-4/a.jg"));
    EXPECT_TRUE(has("7.14-2"));
    EXPECT_TRUE(has("notes-5/a.jg"));
    EXPECT_TRUE(has("7.14-6"));
}

} // namespace
