// The descriptor cache (see descriptor_cache.h): the file table read from the
// device's "list", the per-version cache folder with its ".crc" files, the
// download of the files that changed, loading at session start, and the
// housekeeping of old folders.
#include "app/descriptor_cache.h"

#include "app/data_folder.h"
#include "app/descriptor_cache_files.h"
#include "app/descriptor_load.h"
#include "app/local_names.h"
#include "app/parse_version.h"
#include "base/files.h"
#include "gen/addons.h"
#include "gen/descriptorfile.h"
#include "gen/jsparser.h"
#include "link/fetch_sink.h"
#include "link/file_fetcher.h"
#include "uik/sprite_icons.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

namespace {

char const* const MAIN_DESCRIPTOR = "dalmrth.jg";
unsigned int const FETCH_FAILED = 0xFFFFFFFFu;

// Compares n characters of a with the lower-case text b, ignoring case.
bool sameLetters(char const* a, char const* b, unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) {
        char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i])
            return false;
    }
    return true;
}

// Whether the file's CRC-32 is the one given; false when it cannot be read.
bool contentHasCrc(string const& path, unsigned int crc) {
    FILE* in = fopen(path.c_str(), "rb");
    if (!in)
        return false;
    uLong sum = crc32(0, nullptr, 0);
    unsigned char block[16384];
    size_t got;
    while ((got = fread(block, 1, sizeof block, in)) > 0)
        sum = crc32(sum, block, static_cast<uInt>(got));
    bool whole = !ferror(in);
    fclose(in);
    return whole && static_cast<unsigned int>(sum) == crc;
}

bool endsWithPng(string const& name) {
    unsigned int n = name.size();
    return n >= 4 && sameLetters(name.c_str() + n - 4, ".png", 4);
}

// The text of a string member, the empty text for any other.
string textOf(JSNode const* node) {
    return node->type == JSNode::STRING ? string(node->value.text) : string();
}

} // namespace

bool isSafeFileName(string const& name) {
    if (name.empty() || name.find("..") != string::npos || isReservedDeviceName(name))
        return false;
    for (char c : name)
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    char last = name[name.size() - 1];
    return last != '.' && last != ' ';
}

DescriptorCache::DescriptorCache(IFileFetcher* fetcher)
    : m_fetcher(fetcher), m_next(0), m_doneBytes(0), m_totalBytes(0) {
    m_onIndex = createMemberListener(this, &DescriptorCache::onIndexFetched);
    m_onFile = createMemberListener(this, &DescriptorCache::onFileFetched);
}

DescriptorCache::~DescriptorCache() {
    if (!m_fetcher)
        return;
    // A transfer still running must not call back into a cache that is gone,
    // and the stream fetcher leaves the connection's channel before it goes.
    if (!m_fetcher->isDone())
        m_fetcher->cancel();
    m_fetcher->detach();
}

void DescriptorCache::notify() {
    Reference<EventListener> listener(m_listener);
    if (listener)
        listener->onEvent(nullptr);
}

void DescriptorCache::fail(string const& text) {
    if (m_error.empty())
        m_error = text;
    notify();
}

void DescriptorCache::start(EventListener* listener) {
    m_listener = listener;
    m_listSink = createMemorySink(LIST_FETCH_LIMIT);
    m_doneBytes = m_totalBytes = 0;
    m_fetcher->start(m_listSink, listName(), false, m_onIndex);
}

void DescriptorCache::onIndexFetched(IBase*) {
    if (!m_fetcher->isDone())
        return;
    if (m_fetcher->hasError()) {
        fail("could not fetch index");
        return;
    }
    // The cache may be let go by the listener while it checks.
    Reference<IBase> self(this);
    vector<unsigned char> const& bytes = m_listSink->bytes();
    checkIndex(bytes.begin(), bytes.size());
}

unsigned int DescriptorCache::checkIndex(unsigned char const* bytes, unsigned int length) {
    string text(reinterpret_cast<char const*>(bytes), length);
    m_error = loadList(text.c_str(), length);
    if (!m_error.empty()) {
        notify();
        return FETCH_FAILED;
    }
    m_next = 0;
    m_totalBytes = 0;
    for (DescriptorFile& file : m_files) {
        file.current = isCurrent(file);
        if (!file.current)
            m_totalBytes += file.size;
    }
    unsigned int total = m_totalBytes;
    fetchNext();
    return total;
}

bool DescriptorCache::isCurrent(DescriptorFile const& file) const {
    if (!fileExists(filePath(file.name)))
        return false;
    FILE* in = fopen(nativePath(crcFileName(file.name)).c_str(), "r");
    if (!in)
        return false;
    char line[16];
    bool read = fgets(line, sizeof line, in) != nullptr;
    fclose(in);
    unsigned int crc = 0;
    if (!read || sscanf(line, "%u", &crc) != 1 || crc != file.crc)
        return false;
    // The record says what was fetched, not what the disk still holds.
    return contentHasCrc(nativePath(filePath(file.name)), file.crc);
}

void DescriptorCache::fetchNext() {
    while (m_next < m_files.size() && m_files[m_next].current)
        ++m_next;
    if (m_next >= m_files.size()) {
        notify();
        return;
    }
    DescriptorFile const& file = m_files[m_next];
    // A file cut short by a failed fetch must never pass for current.
    deleteFile(crcFileName(file.name));
    // No more than the list announced for it.
    m_currentSink = file.compressed ? createGzipFileSink(file.size) : createFileSink(file.size);
    if (!m_currentSink->open(nativePath(filePath(file.name)))) {
        m_currentSink = nullptr;
        fail("could not create file");
        return;
    }
    m_fetcher->start(m_currentSink, file.name, file.compressed, m_onFile);
}

void DescriptorCache::onFileFetched(IBase*) {
    Reference<IBase> self(this);
    notify();
    if (!m_fetcher->isDone() || !m_currentSink)
        return;
    // Letting go of the sink closes the file.
    m_currentSink = nullptr;
    if (m_fetcher->hasError()) {
        fail(m_fetcher->getError());
        return;
    }
    DescriptorFile const& file = m_files[m_next];
    writeCrcFile(file);
    m_doneBytes += file.size;
    ++m_next;
    fetchNext();
}

void DescriptorCache::writeCrcFile(DescriptorFile const& file) const {
    FILE* out = fopen(nativePath(crcFileName(file.name)).c_str(), "w");
    if (!out)
        return;
    bool ok = fprintf(out, "%u\n", file.crc) > 0;
    // A CRC file that was not written whole is not left to match.
    if (fclose(out) != 0 || !ok)
        deleteFile(crcFileName(file.name));
}

string DescriptorCache::loadList(char const* text, unsigned int length) {
    m_files.clear();
    m_folder = string();
    JSParser parser;
    JSNode* list = parseDescriptorList(parser, text, length);
    if (!list)
        return "corrupted list.gum file";
    for (JSNode* element = list->firstChild(); element; element = element->next)
        addEntry(element);
    for (DescriptorFile const& file : m_files) {
        if (file.name != MAIN_DESCRIPTOR)
            continue;
        // The version names the cache folder.
        if (!isSafeFileName(file.version))
            return "invalid version of dalmrth.jg";
        m_folder = cacheFolderName(file.version, file.crc);
        break;
    }
    return m_folder.empty() ? "no dalmrth.jg found" : string();
}

bool DescriptorCache::addEntry(JSNode* element) {
    string name, version;
    unsigned int size = 0, crc = 0;
    for (JSNode* member = element->firstChild(); member; member = member->next) {
        char const* key = member->key;
        if (!key)
            continue;
        if (strncmp(key, "name", 4) == 0)
            name = textOf(member);
        else if (strncmp(key, "size", 4) == 0)
            size = member->getU32(0);
        else if (strcmp(key, "crc") == 0)
            crc = member->getU32(0);
        else if (strncmp(key, "vers", 4) == 0)
            version = textOf(member);
    }
    bool png = endsWithPng(name);
    if (!isSafeFileName(name) || size == 0 || (!png && version.empty()))
        return false;
    addFile(name, version, size, crc, !png);
    return true;
}

void DescriptorCache::addFile(string const& name, string const& version, unsigned int size,
                              unsigned int crc, bool compressed) {
    m_files.push_back(DescriptorFile{name, version, size, crc, false, compressed});
}

string DescriptorCache::listName() {
    return "list";
}

bool DescriptorCache::load() {
    if (!loadDescriptorFile(filePath(MAIN_DESCRIPTOR)))
        return false;
    vector<string> baseNames;
    setAddonNames(baseNames);
    static char const* const sheets[] = {"icons.png", "icons24.png", "icons32.png"};
    static unsigned int const sizes[] = {16, 24, 32};
    for (unsigned int i = 0; i < 3; ++i)
        setDownloadedIconSheet(sizes[i], string());
    for (DescriptorFile const& file : m_files) {
        if (file.name == MAIN_DESCRIPTOR)
            continue;
        bool sheet = false;
        for (unsigned int i = 0; i < 3; ++i)
            if (file.name == sheets[i]) {
                setDownloadedIconSheet(sizes[i], filePath(file.name));
                sheet = true;
            }
        if (sheet || endsWithPng(file.name) || !isSafeFileName(file.name))
            continue;
        unsigned int dot = file.name.rfind('.');
        baseNames.push_back(dot == string::npos ? file.name : string(file.name, 0, dot));
        setAddonNames(baseNames);
        if (!loadDescriptorFile(filePath(file.name)))
            return false;
    }
    return true;
}

string DescriptorCache::filePath(string const& name) const {
    return m_folder + "\\" + name;
}

string DescriptorCache::crcFileName(string const& name) const {
    return m_folder + "/" + name + ".crc";
}

vector<unsigned char> DescriptorCache::listBytes() const {
    return m_listSink ? m_listSink->bytes() : vector<unsigned char>();
}

unsigned int DescriptorCache::receivedBytes() const {
    return m_currentSink ? m_currentSink->size() : 0;
}

string cacheFolderName(string const& version, unsigned int crc) {
    string data = getDataFolder();
    if (data.empty() || !isSafeFileName(version))
        return string();
    char number[16];
    snprintf(number, sizeof number, "%u", crc);
    string folder = data + "\\" + version + "-" + number;
    makeFolder(folder);
    return folder;
}

unsigned int cacheDateCode(unsigned int year, unsigned int month, unsigned int day) {
    return ((year - 1980) * 12 + (month - 1)) * 32 + day;
}

bool isStaleCacheDate(unsigned int folderCode, unsigned int todayCode) {
    return todayCode > folderCode && todayCode - folderCode > 31;
}

namespace {

// Deletes the files under the folder, walking its sub-folders; the folders
// stay. Entries whose names begin with "." are left alone.
void emptyFolder(string const& folder) {
    vector<string> names;
    if (!listFolder(nativePath(folder), names))
        return;
    for (string const& name : names) {
        if (name.empty() || name[0] == '.')
            continue;
        string path = folder + "\\" + name;
        if (isFolder(path))
            emptyFolder(path);
        else
            deleteFile(path);
    }
}

// The date of the folder's newest download marker; false when it has none.
bool cacheFolderDate(string const& folder, CacheDate& date) {
    // The main descriptor's record, then those of folders written before
    // records were named after whole file names.
    static char const* const markers[] = {"dalmrth.jg.crc", "system.crc", "dalmarth.crc",
                                          "dalmrth.crc"};
    for (char const* marker : markers) {
        string path = folder + "\\" + marker;
        FILE* in = fopen(nativePath(path).c_str(), "r");
        if (!in)
            continue;
        fclose(in);
        return lastWriteDate(path, date);
    }
    return false;
}

} // namespace

void tidyDescriptorCache(bool all) {
    string data = getDataFolder();
    vector<string> names;
    if (data.empty() || !listFolder(nativePath(data), names))
        return;
    CacheDate today = currentDate();
    unsigned int todayCode = cacheDateCode(today.year, today.month, today.day);
    for (string const& name : names) {
        unsigned int dash = name.find('-');
        string version = dash == string::npos ? name : string(name, 0, dash);
        string folder = data + "\\" + name;
        if (parseVersion(version) == 0 || !isFolder(folder))
            continue;
        CacheDate date;
        if (all || (cacheFolderDate(folder, date) &&
                    isStaleCacheDate(cacheDateCode(date.year, date.month, date.day), todayCode)))
            emptyFolder(folder);
    }
}
