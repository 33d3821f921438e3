// The device's descriptor files, kept up to date in a per-user cache. After
// login the cache fetches the device's file list "list" (name, version, size
// and CRC of every file), picks the cache folder named after the version and
// CRC of "dalmrth.jg", and fetches only the files whose ".crc" file beside
// them is missing or holds another CRC, or whose content no longer has the
// listed CRC-32 (a file damaged on disk). Each file has its own ".crc" file,
// named after the whole file name, so that "a.jg" and "a.png" never share
// one; a record of the older form (the name cut at its first dot) is
// ignored, and the file is fetched once more. At session start it loads the cached
// descriptors into services and hands the icon sheets to the toolkit.
// Housekeeping at program start empties folders not refreshed for a month.
#pragma once

#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"

// The most bytes the device's file list may bring. The list announces every
// other file's size but not its own; a real one holds well under a hundred
// bytes a file for some hundreds of files, so 4 MiB is tens of thousands of
// files, and a device that sends more is refused before it can fill memory.
unsigned int const LIST_FETCH_LIMIT = 4 * 1024 * 1024;

class IFileFetcher;
class IFetchSink;
class IMemorySink;
struct JSNode;

// One row of the device's file list.
struct DescriptorFile {
    string name;
    // The software version the file belongs to; empty only for ".png" files.
    string version;
    unsigned int size; // as listed, never 0
    unsigned int crc;
    bool current;    // the cached copy matches crc and is not fetched
    bool compressed; // every file but ".png": fetched gzip-compressed
};

// Where the session start gets its descriptors from.
class DescriptorSource : public IBase {
public:
    // Parses the list text into the file table; the error text, empty on
    // success.
    virtual string loadList(char const* text, unsigned int length) = 0;
    virtual string listName() = 0;
    // Loads the descriptors into services; false when one failed.
    virtual bool load() = 0;
};

class DescriptorCache : public DescriptorSource {
public:
    // Holds one reference on the fetcher. Letting the last reference go
    // cancels a transfer still running (no listener is called after that)
    // and detaches the fetcher from its connection.
    explicit DescriptorCache(IFileFetcher* fetcher);
    ~DescriptorCache() override;
    DescriptorCache(DescriptorCache const&) = delete;
    DescriptorCache& operator=(DescriptorCache const&) = delete;

    // Fetches "list" into memory; the listener (may be null) is called with
    // a null event after every step and reads the accessors below.
    void start(EventListener* listener);
    void onIndexFetched(IBase* event);
    // Loads the list, marks the current files and starts fetching the rest.
    // The listed bytes still to fetch; 0xFFFFFFFF on error (see error()).
    unsigned int checkIndex(unsigned char const* bytes, unsigned int length);
    // Fetches the next file that is not current, or reports the end.
    void fetchNext();
    void onFileFetched(IBase* event);

    string loadList(char const* text, unsigned int length) override;
    // Validates one list element and adds its row; false when it is ignored.
    bool addEntry(JSNode* element);
    void addFile(string const& name, string const& version, unsigned int size, unsigned int crc,
                 bool compressed);
    string listName() override;
    bool load() override;

    // The folder, a backslash and the name.
    string filePath(string const& name) const;
    // The folder, "/", the whole name and ".crc".
    string crcFileName(string const& name) const;

    // What the connect window reads after each listener call.
    unsigned int fileCount() const { return m_files.size(); }
    DescriptorFile const& fileAt(unsigned int index) const { return m_files[index]; }
    unsigned int next() const { return m_next; }
    unsigned int doneBytes() const { return m_doneBytes; }
    unsigned int totalBytes() const { return m_totalBytes; }
    // Bytes the file being fetched has received so far; 0 when none is.
    unsigned int receivedBytes() const;
    string const& error() const { return m_error; }
    // The bytes of "list" as fetched; empty before it arrived.
    vector<unsigned char> listBytes() const;
    string const& folder() const { return m_folder; }

private:
    void notify();
    void fail(string const& text);
    bool isCurrent(DescriptorFile const& file) const;
    void writeCrcFile(DescriptorFile const& file) const;

    vector<DescriptorFile> m_files;
    string m_folder;
    Reference<IFileFetcher> m_fetcher;
    Reference<EventListener> m_listener;
    unsigned int m_next;
    Reference<IMemorySink> m_listSink;
    Reference<IFetchSink> m_currentSink;
    unsigned int m_doneBytes;
    unsigned int m_totalBytes;
    string m_error;
    Reference<EventListener> m_onIndex;
    Reference<EventListener> m_onFile;
};

// The cache folder of a device version: the data folder, a backslash, the
// version, "-" and the crc in decimal; made when missing. Empty when the data
// folder is not known or the version cannot name a folder.
string cacheFolderName(string const& version, unsigned int crc);
// True when the text can name a file or folder of the cache on its own: not
// empty, no "\", "/", ":", "..", control byte, trailing dot or blank, and
// no device name that Windows reserves (isReservedDeviceName).
bool isSafeFileName(string const& name);
// Housekeeping dates: a day as one number in which every month has 32 days,
// so that a folder is stale once today is more than 31 such days later, across
// the turn of a year as within one.
unsigned int cacheDateCode(unsigned int year, unsigned int month, unsigned int day);
bool isStaleCacheDate(unsigned int folderCode, unsigned int todayCode);
// Housekeeping of the data folder's cache folders (folders whose name up to
// the first "-" is a version): with all, every one is emptied; otherwise
// only those whose CRC files are more than a month old. Folders stay.
void tidyDescriptorCache(bool all);
