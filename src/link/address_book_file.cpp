// The address book's file and address lists (see address_book_file.h).
#include "link/address_book_file.h"

#include "base/files.h"
#include "base/stream.h"
#include "base/tree.h"
#include "crypto/rc4.h"
#include "crypto/sha1.h"
#include "crypto/wipe.h"
#include "link/password_seal.h"

#include <errno.h>
#include <stdio.h>

namespace {

unsigned int g_writes = 0;
bool g_failWrites = false;

// A reader over bytes with the stream's end flag: a read that wants more
// than is left takes what is left and sets the flag.
class ByteReader {
public:
    ByteReader(unsigned char const* data, unsigned int n)
        : m_data(data), m_n(n), m_at(0), m_end(false) {}
    bool read(unsigned char* out, unsigned int count) {
        unsigned char const* at = nullptr;
        if (!take(count, at))
            return false;
        for (unsigned int i = 0; i < count; ++i)
            out[i] = at[i];
        return true;
    }
    // The next count bytes where they lie, without copying them.
    bool take(unsigned int count, unsigned char const*& at) {
        if (count > m_n - m_at) {
            m_at = m_n;
            m_end = true;
            return false;
        }
        at = m_data + m_at;
        m_at += count;
        return true;
    }
    bool readU32(unsigned int& value) {
        unsigned char b[4];
        if (!read(b, 4))
            return false;
        value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned int>(b[3]) << 24);
        return true;
    }
    bool readU16(unsigned int& value) {
        unsigned char b[2];
        if (!read(b, 2))
            return false;
        value = b[0] | (b[1] << 8);
        return true;
    }
    void skip(unsigned int count) { m_at = count > m_n - m_at ? m_n : m_at + count; }
    bool atEnd() const { return m_end; }
    unsigned int position() const { return m_at; }

private:
    unsigned char const* m_data;
    unsigned int m_n;
    unsigned int m_at;
    bool m_end;
};

void putU32(vector<unsigned char>& out, unsigned int value) {
    for (unsigned int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putU16(vector<unsigned char>& out, unsigned int value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// The keystream of an encrypted file, positioned after the dropped bytes.
void keyStream(Rc4& rc4, unsigned char const* nonce, string const& password) {
    Sha1 sha1;
    sha1.update(nonce, BOOK_NONCE_LENGTH);
    sha1.update(password);
    unsigned char key[20];
    sha1.final(key);
    rc4.init(key, sizeof key);
    secureWipe(key, sizeof key);
    rc4.discard(BOOK_KEYSTREAM_DROP);
}

// A stored entry with its sealed password opened beside the sealed bytes.
// Sealed bytes that do not open here stay as they are, to be saved again,
// and the entry shows without a password; a password sealed the older way
// (one platform call each) is sealed again.
void openEntry(kx::message& entry) {
    if (!entry.hasValue(book::SEALED_PASSWORD))
        return;
    vector<unsigned char> const& sealed = entry.getRawRef(book::SEALED_PASSWORD);
    string password;
    WipeOnExit<string> wipePassword(password);
    if (!openSealedPassword(sealed, password)) {
        logStream << "WARNING: a saved password of " << entry.getString(book::ADDRESS)
                  << " does not open for this user - kept as it is" << endl;
        entry.removeValue(book::PASSWORD);
        return;
    }
    entry.setString(book::PASSWORD, password);
    if (!isKeySealed(entry.getRawRef(book::SEALED_PASSWORD))) {
        vector<unsigned char> older = entry.getRaw(book::SEALED_PASSWORD);
        entry.removeValue(book::SEALED_PASSWORD);
        sealEntryPassword(entry);
        if (!entry.hasValue(book::SEALED_PASSWORD))
            entry.setRaw(book::SEALED_PASSWORD, older);
    }
}

// An entry as a file holds it: in a file without a master password the
// sealed password and never the plain one (a password that could not be
// sealed is left out, with a warning when warn is set); under a master
// password the plain one, or the sealed bytes where none opened.
kx::message writtenForm(kx::message const& entry, bool encrypted, bool warn) {
    bool plain = entry.hasValue(book::PASSWORD);
    if (encrypted && !(plain && entry.hasValue(book::SEALED_PASSWORD)))
        return entry;
    kx::message written(entry);
    if (encrypted) {
        written.removeValue(book::SEALED_PASSWORD);
        return written;
    }
    if (!plain)
        return entry;
    written.removeValue(book::PASSWORD);
    if (warn && !entry.getStringRef(book::PASSWORD).empty() &&
        !entry.hasValue(book::SEALED_PASSWORD))
        logStream << "WARNING: the password of " << entry.getString(book::ADDRESS)
                  << " is not saved: it cannot be protected for this user" << endl;
    return written;
}

// Whether the message has a byte form within the book's record limit (a
// field past its own limit has none at all). Most entries lie far below it:
// their bound says so without making the form.
bool fitsRecord(kx::message const& m) {
    if (m.getFlatSize() <= BOOK_MAX_RECORD)
        return true;
    vector<unsigned char> flat;
    return m.flatten(flat) && flat.size() <= BOOK_MAX_RECORD;
}

void readRecords(ByteReader& in, BookContents& contents) {
    for (;;) {
        unsigned int length = 0;
        if (!in.readU32(length))
            return;
        if (length > BOOK_MAX_RECORD) {
            logStream << "ERROR: address book record of " << length << " bytes - stopped reading"
                      << endl;
            contents.cut = true;
            return;
        }
        unsigned char const* record = nullptr;
        if (!in.take(length, record)) {
            logStream << "ERROR: address book cut short - stopped reading" << endl;
            contents.cut = true;
            return;
        }
        kx::message entry;
        if (!entry.unflatten(record, length, 0)) {
            ++contents.skipped;
            continue;
        }
        // Opened where it was parsed and handed over: a parsed message is
        // never shared, so each copy of it would be a whole new one.
        openEntry(entry);
        contents.entries.push_back(kx::message());
        contents.entries.back().swap(entry);
    }
}

typedef map<string, vector<unsigned char>> OldRecord;

// One record of the older form; false when it took no bytes at all. A file
// that ends inside a record sets cut.
bool readOldRecord(ByteReader& in, OldRecord& record, bool& cut) {
    unsigned int start = in.position();
    for (;;) {
        if (in.atEnd())
            break;
        unsigned int size = 0;
        if (!in.readU16(size)) {
            cut = in.position() != start;
            break;
        }
        if (size == 0)
            break;
        unsigned char keyLength = 0;
        if (!in.read(&keyLength, 1)) {
            cut = true;
            break;
        }
        if (keyLength >= size) {
            logStream << "ERROR: bad record - skipping" << endl;
            in.skip(size - 1);
            continue;
        }
        string key(static_cast<unsigned int>(keyLength), '\0');
        if (!in.read(reinterpret_cast<unsigned char*>(key.data()), keyLength)) {
            logStream << "ERROR: could not read key" << endl;
            cut = true;
            break;
        }
        vector<unsigned char> value(size - keyLength - 1);
        if (!in.read(value.data(), value.size())) {
            logStream << "ERROR: could not read value" << endl;
            cut = true;
            break;
        }
        record[key] = value;
    }
    return in.position() != start;
}

string textOf(OldRecord const& record, char const* key, char const* otherwise) {
    OldRecord::const_iterator it = record.find(key);
    if (it == record.end())
        return otherwise;
    return string(reinterpret_cast<char const*>(it->second.data()), it->second.size());
}

bool flagOf(OldRecord const& record, char const* key, bool otherwise) {
    OldRecord::const_iterator it = record.find(key);
    if (it == record.end() || it->second.size() != 1)
        return otherwise;
    return it->second[0] != 0;
}

// Reads at most most records; true while more may follow.
bool readAddressRecords(ByteReader& in, BookContents& contents, unsigned int most) {
    for (unsigned int read = 0; read < most; ++read) {
        if (in.atEnd())
            return false;
        OldRecord record;
        if (!readOldRecord(in, record, contents.cut))
            return false;
        if (textOf(record, "type", "") != "addr")
            continue;
        kx::message entry;
        entry.setString(book::ADDRESS, textOf(record, "host", ""));
        entry.setString(book::LOGIN, textOf(record, "login", "admin"));
        entry.setString(book::PASSWORD, textOf(record, "pwd", ""));
        entry.setString(book::NOTE, textOf(record, "note", ""));
        entry.setString(book::GROUP, textOf(record, "group", ""));
        entry.setBool(book::SECURE, flagOf(record, "secure-mode", true));
        entry.setBool(book::KEEP_PASSWORD, flagOf(record, "keep-pwd", true));
        contents.entries.push_back(entry);
    }
    return !in.atEnd();
}

void readAddressList(ByteReader& in, BookContents& contents) {
    readAddressRecords(in, contents, 0xFFFFFFFFu);
}

void putField(vector<unsigned char>& out, char const* key, vector<unsigned char> const& value) {
    string k(key);
    unsigned int size = k.length() + value.size() + 1;
    if (size > 0xffff) {
        logStream << "WARNING: the value of " << k << " is too long for an address list" << endl;
        return;
    }
    putU16(out, size);
    out.push_back(static_cast<unsigned char>(k.length()));
    out.insert(out.end(), reinterpret_cast<unsigned char const*>(k.c_str()),
               reinterpret_cast<unsigned char const*>(k.c_str()) + k.length());
    out.insert(out.end(), value.begin(), value.end());
}

vector<unsigned char> textBytes(string const& text) {
    return vector<unsigned char>(reinterpret_cast<unsigned char const*>(text.c_str()),
                                 reinterpret_cast<unsigned char const*>(text.c_str()) +
                                     text.length());
}

} // namespace

BookContents readBook(unsigned char const* data, unsigned int n, bool oldAllowed,
                      string const& password) {
    BookContents contents;
    ByteReader in(data, n);
    unsigned int magic = 0;
    if (!in.readU32(magic)) {
        // An empty file is an empty book; a few stray bytes are not a book.
        if (n != 0)
            contents.status = BOOK_FOREIGN;
        return contents;
    }
    if (oldAllowed && magic == ADDRESS_LIST_MAGIC) {
        readAddressList(in, contents);
        return contents;
    }
    if (magic == BOOK_ENTRIES_MAGIC) {
        readRecords(in, contents);
        return contents;
    }
    if (magic != BOOK_ENCRYPTED_MAGIC) {
        contents.status = BOOK_FOREIGN;
        return contents;
    }
    if (password.empty()) {
        contents.status = BOOK_NEEDS_PASSWORD;
        return contents;
    }
    if (n < 4 + BOOK_NONCE_LENGTH + 4) {
        contents.status = BOOK_FOREIGN;
        return contents;
    }
    Rc4 rc4;
    keyStream(rc4, data + 4, password);
    vector<unsigned char> plain(data + 4 + BOOK_NONCE_LENGTH, data + n);
    rc4.xorStream(plain.data(), plain.data(), plain.size());
    ByteReader inner(plain.data(), plain.size());
    if (!inner.readU32(magic) || magic != BOOK_ENTRIES_MAGIC)
        contents.status = BOOK_NEEDS_PASSWORD;
    else
        readRecords(inner, contents);
    secureWipe(plain.data(), plain.size());
    return contents;
}

bool AddressListReader::start(vector<unsigned char>& bytes) {
    ByteReader in(bytes.data(), bytes.size());
    unsigned int magic = 0;
    if (!in.readU32(magic) || magic != ADDRESS_LIST_MAGIC)
        return false;
    m_bytes.swap(bytes);
    m_at = in.position();
    return true;
}

bool AddressListReader::readSome(unsigned int most, BookContents& contents) {
    ByteReader in(m_bytes.data(), m_bytes.size());
    in.skip(m_at);
    bool more = readAddressRecords(in, contents, most);
    m_at = in.position();
    if (!more)
        discard();
    return more;
}

void AddressListReader::discard() {
    secureWipe(m_bytes.data(), m_bytes.size());
    m_bytes = vector<unsigned char>();
    m_at = 0;
}

bool bookAcceptsPassword(unsigned char const* data, unsigned int n, string const& password) {
    ByteReader in(data, n);
    unsigned int magic = 0;
    if (!in.readU32(magic) || magic != BOOK_ENCRYPTED_MAGIC)
        return true;
    if (password.empty() || n < 4 + BOOK_NONCE_LENGTH + 4)
        return false;
    Rc4 rc4;
    keyStream(rc4, data + 4, password);
    unsigned char first[4];
    rc4.xorStream(data + 4 + BOOK_NONCE_LENGTH, first, 4);
    return (first[0] | (first[1] << 8) | (first[2] << 16) |
            (static_cast<unsigned int>(first[3]) << 24)) == BOOK_ENTRIES_MAGIC;
}

vector<unsigned char> bookBytes(vector<kx::message> const& entries, string const& password,
                                unsigned char const* nonce) {
    vector<unsigned char> file;
    wholeBookBytes(entries, password, nonce, file);
    return file;
}

namespace {

// The most a book of these entries takes (each entry's bound holds every
// field it has, more than its written form); 0 past what one buffer holds.
unsigned int bookBound(vector<kx::message> const& entries) {
    unsigned long long bound = 4 + BOOK_NONCE_LENGTH + 4;
    for (kx::message const& entry : entries)
        bound += 4 + static_cast<unsigned long long>(entry.getFlatSize());
    return bound < 0x7FFFFFFFull ? static_cast<unsigned int>(bound) : 0;
}

// Appends the record of the entry's written form (its length, then its
// bytes); false when it has no byte form or passes the record limit.
bool putRecord(vector<unsigned char>& file, kx::message const& written) {
    unsigned int at = file.size();
    unsigned int room = written.getFlatSize();
    file.resize(at + 4 + room);
    unsigned int length = room;
    bool flattened = written.flatten(file.data() + at + 4, &length);
    if (!flattened)
        length = 0;
    file.resize(at + 4 + length);
    for (unsigned int i = 0; i < 4; ++i)
        file[at + i] = static_cast<unsigned char>(length >> (8 * i));
    return flattened && length <= BOOK_MAX_RECORD;
}

} // namespace

// The file is made at its whole size at once and written in place: a long
// book is not copied as it grows, and under a master password no copy of
// its plain passwords is left behind on the heap on the way.
bool wholeBookBytes(vector<kx::message> const& entries, string const& password,
                    unsigned char const* nonce, vector<unsigned char>& file) {
    file.clear();
    file.reserve(bookBound(entries));
    bool encrypted = !password.empty();
    if (encrypted) {
        putU32(file, BOOK_ENCRYPTED_MAGIC);
        file.insert(file.end(), nonce, nonce + BOOK_NONCE_LENGTH);
    }
    unsigned int bodyAt = file.size();
    putU32(file, BOOK_ENTRIES_MAGIC);
    bool whole = true;
    // Under a master password the record holds the plain password.
    for (kx::message const& entry : entries)
        whole = putRecord(file, writtenForm(entry, encrypted, true)) && whole;
    if (encrypted) {
        Rc4 rc4;
        keyStream(rc4, nonce, password);
        rc4.xorStream(file.data() + bodyAt, file.data() + bodyAt, file.size() - bodyAt);
    }
    return whole;
}

bool fitsBookRecord(kx::message const& entry) {
    // Most entries lie far below the limit with both passwords in them.
    if (entry.getFlatSize() <= BOOK_MAX_RECORD)
        return true;
    return fitsRecord(writtenForm(entry, false, false)) &&
           fitsRecord(writtenForm(entry, true, false));
}

void sealEntryPassword(kx::message& entry) {
    entry.removeValue(book::SEALED_PASSWORD);
    string password = entry.getString(book::PASSWORD);
    WipeOnExit<string> wipePassword(password);
    vector<unsigned char> sealed;
    if (!password.empty() && sealPassword(password, sealed))
        entry.takeRaw(book::SEALED_PASSWORD, sealed);
}

vector<unsigned char> addressListBytes(vector<kx::message> const& entries, bool withPasswords) {
    vector<unsigned char> out;
    putU32(out, ADDRESS_LIST_MAGIC);
    for (kx::message const& entry : entries) {
        bool keep = entry.getBool(book::KEEP_PASSWORD, false);
        // Keys in byte order.
        putField(out, "group", textBytes(entry.getString(book::GROUP)));
        putField(out, "host", textBytes(entry.getString(book::ADDRESS)));
        putField(out, "keep-pwd", vector<unsigned char>(1, withPasswords && keep ? 1 : 0));
        putField(out, "login", textBytes(entry.getString(book::LOGIN)));
        putField(out, "note", textBytes(entry.getString(book::NOTE)));
        if (withPasswords && keep)
            putField(out, "pwd", textBytes(entry.getString(book::PASSWORD)));
        putField(out, "secure-mode",
                 vector<unsigned char>(1, entry.getBool(book::SECURE, false) ? 1 : 0));
        putField(out, "type", textBytes("addr"));
        putU16(out, 0);
    }
    return out;
}

// The open file's size in size where it can tell (0 where it cannot, or
// where the size would not fit a block). False when the file cannot be put
// back at its start.
bool measureOpenFile(FILE* f, unsigned int& size) {
    size = 0;
    if (fseek(f, 0, SEEK_END) != 0) {
        clearerr(f); // still at the start
        return true;
    }
    long end = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0)
        return false;
    if (end > 0 && static_cast<unsigned long>(end) < 0x7FFFFFFFul)
        size = static_cast<unsigned int>(end);
    return true;
}

FileReadResult readWholeFile(string const& path, vector<unsigned char>& bytes) {
    errno = 0;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return errno == ENOENT ? FILE_MISSING : FILE_UNREADABLE;
    bytes.clear();
    // The file's size as it opened is read in one piece, straight into its
    // block: a long book is many megabytes, and each move of a growing block
    // copies them again (under Wine also costs page faults). What the file
    // gained meanwhile comes after, piece by piece.
    unsigned int expected = 0;
    if (!measureOpenFile(f, expected)) {
        fclose(f);
        return FILE_UNREADABLE;
    }
    if (expected > 0) {
        bytes.resize(expected, 0);
        size_t got = fread(bytes.data(), 1, expected, f);
        bytes.resize(static_cast<unsigned int>(got), 0);
    }
    unsigned char buffer[16384];
    size_t got;
    while (!ferror(f) && (got = fread(buffer, 1, sizeof buffer, f)) > 0) {
        // The block at least doubles when it moves: a large file is copied a
        // few times over, not once per read.
        unsigned int wanted = bytes.size() + static_cast<unsigned int>(got);
        if (wanted > bytes.capacity())
            bytes.reserve(wanted > bytes.capacity() * 2 ? wanted : bytes.capacity() * 2);
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    bool ok = !ferror(f);
    fclose(f);
    return ok ? FILE_READ : FILE_UNREADABLE;
}

bool writeFileSafely(string const& path, vector<unsigned char> const& bytes) {
    if (g_failWrites) {
        logStream << "ERROR: no temporary file for " << path << endl;
        return false;
    }
    // Beside the target: the final move is a rename on one volume.
    string temporary = makeTempFileBeside(path);
    if (temporary.empty()) {
        logStream << "ERROR: no temporary file for " << path << endl;
        return false;
    }
    FILE* f = fopen(temporary.c_str(), "wb");
    // An empty vector's data may be null, which fwrite must not be given.
    bool ok = f && (bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size()) &&
              flushToDisk(f);
    if (f && fclose(f) != 0)
        ok = false;
    if (!ok)
        logStream << "ERROR: could not write " << temporary << endl;
    else if (!(ok = replaceFile(temporary, path)))
        logStream << "ERROR: could not move " << temporary << " over " << path << endl;
    if (!ok) {
        removeTempFile(temporary);
        return false;
    }
    ++g_writes;
    return true;
}

bool folderTakesNewFile(string const& target) {
    if (g_failWrites)
        return false;
    string probe = makeTempFileBeside(target);
    if (probe.empty())
        return false;
    // The probe is held like any temporary file: the hold goes with it
    // (a plain delete of a held file is refused on Windows).
    removeTempFile(probe);
    return true;
}

unsigned int safeWriteCount() {
    return g_writes;
}

void failSafeWrites(bool fail) {
    g_failWrites = fail;
}

vector<unsigned char> fileDigest(vector<unsigned char> const& bytes) {
    Sha1 sha1;
    sha1.update(bytes.data(), bytes.size());
    vector<unsigned char> digest(20);
    sha1.final(digest.data());
    return digest;
}

string folderOf(string const& path) {
    for (unsigned int i = path.length(); i > 0; --i)
        if (path[i - 1] == '/' || path[i - 1] == '\\')
            return path.substr(0, i - 1);
    return string();
}

bool folderExists(string const& folder) {
    vector<string> names;
    return folder.empty() || listFolder(folder, names);
}

bool sameFileName(string const& a, string const& b) {
    if (a.length() != b.length())
        return false;
    for (unsigned int i = 0; i < a.length(); ++i) {
        char x = a[i] == '\\' ? '/' : a[i];
        char y = b[i] == '\\' ? '/' : b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
