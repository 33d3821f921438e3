// The address book's file and the address lists it exports and imports.
//
// Book file (integers little-endian):
//   [0x4011f00d][32-byte nonce]   only in an encrypted file, in the clear
//   [0xc01df00d]                  then records to the end of the file:
//   [u32 n][n bytes: one entry's "M2" form] ...
// In an encrypted file every byte from 0xc01df00d on passes through RC4
// keyed with SHA-1(nonce, password), 768 keystream bytes dropped.
//
// Address list (the older record form): [0xbec0100f], then records, each a
// run of fields [u16 size][u8 key length][key][value] ended by a u16 0, where
// size = key length + value length + 1; keys in byte order.
//
// Without a master password, saved passwords are sealed for the current
// user (raw key 12 in place of string key 3, see password_seal.h); a plain
// password from an older file still reads. In memory an entry holds both,
// sealed once when its password is set or read, so that a save only writes.
// Sealed bytes that do not open here (a book copied from another machine or
// account) stay in their entry as they are, so a save never drops them.
#pragma once

#include "base/message.h"
#include "base/string.h"
#include "base/vector.h"

namespace book {
kx::string_id const ADDRESS(0x20000001);
kx::string_id const LOGIN(0x20000002);
kx::string_id const PASSWORD(0x20000003);
kx::string_id const NOTE(0x20000004);
kx::bool_id const SECURE(0x00000005);
kx::string_id const SESSION(0x20000006);
kx::bool_id const KEEP_PASSWORD(0x00000007);
kx::string_id const GROUP(0x20000008);
kx::u32_id const GROUP_ID(0x08000009);
kx::string_id const FILTER_TAG(0x2000000b);
kx::raw_id const SEALED_PASSWORD(0x3000000c);
} // namespace book

unsigned int const BOOK_ENCRYPTED_MAGIC = 0x4011f00du;
unsigned int const BOOK_ENTRIES_MAGIC = 0xc01df00du;
unsigned int const ADDRESS_LIST_MAGIC = 0xbec0100fu;
unsigned int const BOOK_NONCE_LENGTH = 32;
unsigned int const BOOK_MAX_RECORD = 0xffff;
unsigned int const BOOK_KEYSTREAM_DROP = 768;

enum BookStatus {
    // Read (an empty or missing file reads as no entries).
    BOOK_OK,
    // Encrypted, and the password is missing or does not open it.
    BOOK_NEEDS_PASSWORD,
    // Not an address book (nor an address list, where one was allowed).
    BOOK_FOREIGN,
};

struct BookContents {
    BookStatus status = BOOK_OK;
    vector<kx::message> entries;
    // Records that did not parse and were left out.
    unsigned int skipped = 0;
    // The records ended early: a bad length or a cut file.
    bool cut = false;
    // Read, but not whole: what a save would write would lose the rest.
    bool damaged() const { return cut || skipped != 0; }
};

// Reads a file's bytes; oldAllowed also takes an address list. Entries come
// with their sealed passwords opened where they open (the sealed bytes
// kept); a plain password comes as it is.
BookContents readBook(unsigned char const* data, unsigned int n, bool oldAllowed,
                      string const& password);
// An address list read a part at a time, so that a long import keeps the
// program answering; the records as readBook reads them.
class AddressListReader {
public:
    AddressListReader() : m_at(0) {}
    // Takes the bytes when they are an address list; false (nothing taken)
    // otherwise.
    bool start(vector<unsigned char>& bytes);
    // Reads at most most records into contents; true while more may follow.
    bool readSome(unsigned int most, BookContents& contents);
    // Wipes and drops the bytes (they hold the list's passwords).
    void discard();
    ~AddressListReader() { discard(); }
    AddressListReader(AddressListReader const&) = delete;
    AddressListReader& operator=(AddressListReader const&) = delete;

private:
    vector<unsigned char> m_bytes;
    unsigned int m_at;
};

// Whether the bytes open with the password; true for a file that is not
// encrypted.
bool bookAcceptsPassword(unsigned char const* data, unsigned int n, string const& password);
// The bytes of a book file; encrypted under a non-empty password with the
// nonce. Without a password the entries' sealed passwords are written (a
// password that could not be sealed is left out, with a warning); nothing
// is sealed here.
vector<unsigned char> bookBytes(vector<kx::message> const& entries, string const& password,
                                unsigned char const* nonce);
// The same into file; false when a record is past the record limit (or has
// no byte form): a book written so would not read again whole.
bool wholeBookBytes(vector<kx::message> const& entries, string const& password,
                    unsigned char const* nonce, vector<unsigned char>& file);
// Seals the entry's password into it (sealed bytes it held go); without a
// password, or where it cannot be sealed, it holds none.
void sealEntryPassword(kx::message& entry);
// Whether the entry's record fits the book's record limit, in the forms a
// save writes with and without a master password (the sealed password is
// larger than the plain one). A larger record would end every later read
// at it.
// The handler measures an entry as it stores it (with its group id and
// session).
bool fitsBookRecord(kx::message const& entry);
// The bytes of an address list; passwords only when asked and the entry
// keeps its password.
vector<unsigned char> addressListBytes(vector<kx::message> const& entries, bool withPasswords);

enum FileReadResult {
    FILE_READ,
    // There is no such file: the one case that means "start empty".
    FILE_MISSING,
    // It is there but does not open or read (held by another program, no
    // read right, a folder): nothing may be written over it.
    FILE_UNREADABLE,
};
// The whole file.
FileReadResult readWholeFile(string const& path, vector<unsigned char>& bytes);
// Writes the bytes to a new temporary file in the target's folder and, once
// they are all written and on the disk, moves it over the target. On failure the target is
// untouched, the temporary file is gone, and the result is false.
bool writeFileSafely(string const& path, vector<unsigned char> const& bytes);
// Whether a new file can be made beside the target now, as writeFileSafely
// makes its temporary file there (one is made and removed); false while
// failSafeWrites holds.
bool folderTakesNewFile(string const& target);
// Completed writes of writeFileSafely (tests).
unsigned int safeWriteCount();
// Has writeFileSafely fail, as in a folder that takes no new file, until
// it is called with false (tests).
void failSafeWrites(bool fail);

// A digest of a file's bytes: tells the file this copy read or wrote from
// one another program wrote since.
vector<unsigned char> fileDigest(vector<unsigned char> const& bytes);
// The folder part of a path (before its last '/' or '\'); empty for a bare
// name.
string folderOf(string const& path);
// Whether the folder can be listed; the empty name (the current folder) can.
bool folderExists(string const& folder);
// Whether two names name the same file the way the program's volumes tell
// names apart: either slash, letters in any case.
bool sameFileName(string const& a, string const& b);
