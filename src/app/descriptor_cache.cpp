// The descriptor cache (see descriptor_cache.h).
#include "app/descriptor_cache.h"

#include "link/fetch_sink.h"
#include "link/file_fetcher.h"

DescriptorCache::DescriptorCache(IFileFetcher* fetcher)
    : m_fetcher(fetcher), m_next(0), m_doneBytes(0), m_totalBytes(0) {}

DescriptorCache::~DescriptorCache() {}

void DescriptorCache::start(EventListener* listener) {
    m_listener = listener;
}

void DescriptorCache::onIndexFetched(IBase*) {}

unsigned int DescriptorCache::checkIndex(unsigned char const*, unsigned int) {
    return 0xFFFFFFFFu;
}

void DescriptorCache::fetchNext() {}

void DescriptorCache::onFileFetched(IBase*) {}

string DescriptorCache::loadList(char const*, unsigned int) {
    return "no dalmrth.jg found";
}

bool DescriptorCache::addEntry(JSNode*) {
    return false;
}

void DescriptorCache::addFile(string const& name, string const& version, unsigned int size,
                              unsigned int crc, bool compressed) {
    m_files.push_back(DescriptorFile{name, version, size, crc, false, compressed});
}

string DescriptorCache::listName() {
    return "list";
}

bool DescriptorCache::load() {
    return false;
}

string DescriptorCache::filePath(string const& name) const {
    return m_folder + "\\" + name;
}

string DescriptorCache::crcFileName(string const& name) const {
    return m_folder + "/" + name + ".crc";
}

unsigned int DescriptorCache::receivedBytes() const {
    return m_currentSink ? m_currentSink->size() : 0;
}

void DescriptorCache::notify() {}
void DescriptorCache::fail(string const&) {}
bool DescriptorCache::isCurrent(DescriptorFile const&) const {
    return false;
}
void DescriptorCache::writeCrcFile(DescriptorFile const&) const {}

string cacheFolderName(string const&, unsigned int) {
    return string();
}

void tidyDescriptorCache(bool) {}
