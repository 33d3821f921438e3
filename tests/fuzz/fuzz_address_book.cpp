// Feeds arbitrary files to the address book's reader: the plain book, the
// encrypted book (with bit 2 of the first byte the rest is enciphered under
// the password as a real encrypted file would be, so the records behind the
// cipher get read too) and, with bit 0, the older address-list form. The
// password check reads the same bytes. Nothing may crash, every entry read
// must be a message that writes back, and the entries the book takes (those
// that fit a record) must, once saved, read back whole: none lost, the file
// not damaged, sealed passwords that do not open here kept.
#include <stdint.h>

#include "base/stream.h"
#include "crypto/rc4.h"
#include "crypto/sha1.h"
#include "link/address_book_file.h"

#include "log_capture.h"

namespace {

vector<unsigned char> encrypted(uint8_t const* data, size_t size, string const& password) {
    unsigned char nonce[BOOK_NONCE_LENGTH];
    for (unsigned int i = 0; i < sizeof nonce; ++i)
        nonce[i] = static_cast<unsigned char>(i * 7);
    vector<unsigned char> body;
    unsigned int magic = BOOK_ENTRIES_MAGIC;
    for (unsigned int i = 0; i < 4; ++i)
        body.push_back(static_cast<unsigned char>(magic >> (8 * i)));
    body.insert(body.end(), data, data + size);
    Sha1 sha1;
    sha1.update(nonce, sizeof nonce);
    sha1.update(password);
    unsigned char key[20];
    sha1.final(key);
    Rc4 rc4;
    rc4.init(key, sizeof key);
    rc4.discard(BOOK_KEYSTREAM_DROP);
    rc4.xorStream(body.data(), body.data(), body.size());
    vector<unsigned char> file;
    magic = BOOK_ENCRYPTED_MAGIC;
    for (unsigned int i = 0; i < 4; ++i)
        file.push_back(static_cast<unsigned char>(magic >> (8 * i)));
    file.insert(file.end(), nonce, nonce + sizeof nonce);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The entries saved as the book saves them read back, all of them.
void checkSavedBookReadsWhole(vector<kx::message> const& entries, string const& password) {
    unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
    vector<unsigned char> saved = bookBytes(entries, password, nonce);
    BookContents again = readBook(saved.data(), saved.size(), false, password);
    if (again.status != BOOK_OK || again.damaged() || again.entries.size() != entries.size())
        __builtin_trap();
    for (unsigned int i = 0; i < entries.size(); ++i)
        if (entries[i].hasValue(book::SEALED_PASSWORD) !=
            again.entries[i].hasValue(book::SEALED_PASSWORD))
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 200000)
        return 0;
    LogCapture quiet;
    bool oldAllowed = data[0] & 1;
    string password = (data[0] & 2) ? "master" : "";
    vector<unsigned char> file = (data[0] & 4) ? encrypted(data + 1, size - 1, "master")
                                               : vector<unsigned char>(data + 1, data + size);
    BookContents contents = readBook(file.data(), file.size(), oldAllowed, password);
    vector<kx::message> taken;
    for (kx::message const& entry : contents.entries) {
        vector<unsigned char> flat;
        if (!entry.flatten(flat))
            __builtin_trap();
        if (fitsBookRecord(entry))
            taken.push_back(entry);
    }
    bookAcceptsPassword(file.data(), file.size(), password);
    checkSavedBookReadsWhole(taken, password);
    return 0;
}
