// Fuzz target of the descriptor cache's file list: arbitrary text is read by
// loadList whole, and arrives again as a fetched "list" in pieces the input
// chooses, which must give the same table and the same error. Every row kept
// must be able to name a file of its own, and a folder is only ever made
// below the data folder (it is removed again after each input).
//
// Input: byte 0 seeds the piece sizes; the rest is the text.
#include "app/descriptor_cache.h"
#include "app/descriptor_cache_files.h"
#include "base/files.h"
#include "link/fetch_sink.h"
#include "link/file_fetcher.h"

#include "fuzz/native_font.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// Serves "list" in the input's pieces at start and fails every other file.
class PieceFetcher : public IFileFetcher {
public:
    PieceFetcher(uint8_t const* text, size_t size, unsigned int seed)
        : m_text(text), m_size(size), m_state(seed) {}
    void detach() override {}
    void start(IFetchSink* sink, string const& name, bool, EventListener* listener) override {
        Reference<IFetchSink> held(sink);
        Reference<EventListener> call(listener);
        m_error = "no such file";
        if (name == "list") {
            m_error = string();
            for (size_t pos = 0; pos < m_size;) {
                m_state = m_state * 1103515245u + 12345u;
                size_t n = 1 + (m_state >> 16) % 97;
                n = n < m_size - pos ? n : m_size - pos;
                sink->write(m_text + pos, static_cast<unsigned int>(n));
                pos += n;
            }
            sink->write(nullptr, 0);
        }
        // Only the list's listener runs: a failed file ends the walk.
        if (call)
            call->onEvent(nullptr);
    }
    void cancel() override {}
    bool isDone() override { return true; }
    bool hasError() override { return !m_error.empty(); }
    string getError() override { return m_error; }
    unsigned int getErrorCode() override { return NO_FETCH_ERROR; }

private:
    uint8_t const* m_text;
    size_t m_size;
    unsigned int m_state;
    string m_error;
};

std::string dataFolder() {
    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/tlvxfuzzcacheXXXXXX";
        folder = mkdtemp(pattern);
        setenv("TOLVEX_DATA_FOLDER", folder.c_str(), 1);
        atexit([] { rmdir(folder.c_str()); });
    }
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 100000)
        return 0;
    std::string data_ = dataFolder();
    char const* text = reinterpret_cast<char const*>(data + 1);
    unsigned int length = static_cast<unsigned int>(size - 1);
    Reference<DescriptorCache> whole(new DescriptorCache(nullptr));
    string error = whole->loadList(text, length);
    for (unsigned int i = 0; i < whole->fileCount(); ++i) {
        DescriptorFile const& row = whole->fileAt(i);
        check(isSafeFileName(row.name) && row.size != 0);
        check(!row.compressed || !row.version.empty());
    }
    check(error.empty() == !whole->folder().empty());
    if (!whole->folder().empty()) {
        std::string folder(nativePath(whole->folder()).c_str());
        check(folder.compare(0, data_.size() + 1, data_ + "/") == 0);
        check(folder.find('/', data_.size() + 1) == std::string::npos);
    }

    Reference<PieceFetcher> fetcher(new PieceFetcher(data + 1, length, data[0]));
    Reference<DescriptorCache> pieces(new DescriptorCache(fetcher));
    pieces->start(nullptr);
    check(pieces->fileCount() == whole->fileCount());
    for (unsigned int i = 0; i < whole->fileCount(); ++i)
        check(pieces->fileAt(i).name == whole->fileAt(i).name &&
              pieces->fileAt(i).crc == whole->fileAt(i).crc);
    check(error.empty() || pieces->error() == error);
    if (!whole->folder().empty()) {
        string folder = nativePath(whole->folder());
        vector<string> names;
        listFolder(folder, names);
        for (string const& name : names)
            remove((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
    return 0;
}
