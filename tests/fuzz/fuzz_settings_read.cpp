// Feeds arbitrary bytes to the settings manager as a settings file. Whatever
// it loads must save, and loading what it saved and saving again must give
// the same bytes. The files live in memory behind the manager's file seam.
#include "base/stream.h"
#include "uik/settings_files.h"
#include "uik/settings_manager.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz/fuzz_support.h"

namespace {

// Files in memory: the one to load, and the one a save writes.
class MemoryFiles : public ISettingsFiles {
public:
    std::string loadBytes;
    std::string saved;

    string folderOf(string const&) override { return "mem"; }
    bool createFolder(string const&) override { return true; }
    string makeTemporaryFile(string const&) override { return "mem/temporary"; }
    FILE* open(string const& path, char const* mode) override {
        // A save reads its temporary file back for its digest.
        if (mode[0] == 'r' && path == "mem/temporary")
            return m_pending.empty() ? fopen("/dev/null", "rb")
                                     : fmemopen(m_pending.data(), m_pending.size(), "rb");
        if (mode[0] == 'r')
            return loadBytes.empty() ? nullptr : fmemopen(loadBytes.data(), loadBytes.size(), "rb");
        m_writer = open_memstream(&m_buffer, &m_size);
        return m_writer;
    }
    bool flush(FILE* file) override { return fflush(file) == 0; }
    bool close(FILE* file) override {
        bool ok = fclose(file) == 0;
        if (file == m_writer) {
            m_pending.assign(m_buffer, m_size);
            free(m_buffer);
            m_buffer = nullptr;
            m_writer = nullptr;
        }
        return ok;
    }
    void removeEmptyFolder(string const&) override {}
    bool replace(string const&, string const&) override {
        saved = m_pending;
        return true;
    }
    bool rename(string const&, string const&) override { return false; }
    void remove(string const&) override {}
    bool exists(string const&) override { return !loadBytes.empty(); }
    unsigned int lastError() override { return 0; }
    bool isHeldByAnother(unsigned int) override { return false; }
    string errorText(unsigned int) override { return "error"; }
    void pause(unsigned int) override {}

private:
    FILE* m_writer = nullptr;
    char* m_buffer = nullptr;
    size_t m_size = 0;
    std::string m_pending;
};

std::string loadAndSave(MemoryFiles& files, std::string const& bytes) {
    files.loadBytes = bytes;
    files.saved.clear();
    SettingsManager* manager = getSettingsManager();
    manager->loadSettings("settings.cfg.zef");
    if (!manager->saveSettings(string()))
        __builtin_trap();
    return files.saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    silenceLog();
    if (size > 0x100000)
        return 0;
    MemoryFiles files;
    setSettingsFiles(&files);
    std::string first = loadAndSave(files, std::string(reinterpret_cast<char const*>(data), size));
    std::string second = loadAndSave(files, first);
    if (second != first)
        __builtin_trap();
    setSettingsFiles(nullptr);
    releaseSettingsManager();
    return 0;
}
