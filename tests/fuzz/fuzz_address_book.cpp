// Feeds arbitrary files to the address book, first to its reader and writer
// and then through its handler as the connect window drives it. The first
// byte chooses: bit 0 the older address-list form allowed, bit 1 a master
// password, bit 2 the rest enciphered under it as a real encrypted file
// would be (so the records behind the cipher get read too), bit 3 the file
// imported into an empty book instead of opened as the book, bit 4 an entry
// near the record limit added (its note length from the input's size), bit 5
// the first entry edited with an empty password (as the form sends one whose
// sealed password did not open here), bit 6 a new master password set.
// Nothing may crash; every entry read must write back; what the book saves
// must read back whole with every entry it holds (sealed passwords kept);
// a book that is guarded or locked is never written.
#include <stdint.h>

#include "base/files.h"
#include "base/keys.h"
#include "base/stream.h"
#include "crypto/rc4.h"
#include "crypto/sha1.h"
#include "link/address_book.h"
#include "link/address_book_file.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/user_protect.h"
#include "uik/timer_manager.h"

#include "common/stand_in_protection.h"
#include "log_capture.h"

namespace {

unsigned int const BOOK_PATH[] = {0, ADDRESS_BOOK_ID, 0xFFFFFFFFu};
char const* const MASTER = "master";
char const* const NEW_MASTER = "other";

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

// The saved bytes read back whole: every entry, in order, its sealed
// password where it had one.
void checkReadsBack(vector<unsigned char> const& saved, string const& password,
                    vector<kx::message> const& entries) {
    BookContents again = readBook(saved.data(), saved.size(), false, password);
    if (again.status != BOOK_OK || again.damaged() || again.entries.size() != entries.size())
        __builtin_trap();
    for (unsigned int i = 0; i < entries.size(); ++i)
        if (entries[i].hasValue(book::SEALED_PASSWORD) !=
            again.entries[i].hasValue(book::SEALED_PASSWORD))
            __builtin_trap();
}

// The entries saved as the book saves them read back, all of them.
void checkSavedBookReadsWhole(vector<kx::message> const& entries, string const& password) {
    unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
    checkReadsBack(bookBytes(entries, password, nonce), password, entries);
}

void checkFileLayer(vector<unsigned char> const& file, bool oldAllowed, string const& password) {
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
}

class LastReply : public EventListener {
public:
    void onEvent(IBase* event) override { reply = asMessageEvent(event)->getMessage(); }
    kx::message reply;
};

// The book's handler with a client, on a clock of their own.
class BookDriver {
public:
    BookDriver() : m_old(getTimerManager()->getClock()) {
        getTimerManager()->setClock(&m_clock);
        createLocalHandlers();
        m_client = createHandler(nullptr, NO_HANDLER_ID);
    }
    ~BookDriver() {
        m_client = nullptr;
        releaseLocalHandlers();
        releaseLooper();
        getTimerManager()->setClock(m_old);
    }
    kx::message call(unsigned int command, kx::message m) {
        Reference<LastReply> last(new LastReply);
        m_client->request(command, BOOK_PATH, m, last, 0);
        m_clock.advance(0);
        return last->reply;
    }
    kx::message withFile(string const& file, string const& password) {
        kx::message m;
        m.setString(book::ADDRESS, file);
        m.setString(book::PASSWORD, password);
        return m;
    }
    // Every entry, in ascending id, and the first page's status text.
    vector<kx::message> entries(string& status) {
        vector<kx::message> all;
        kx::message request;
        for (unsigned int page = 0; page < 100000; ++page) {
            kx::message reply = call(kx::CMD_GETALL, request);
            if (page == 0) {
                vector<string> texts = reply.getStringArray(book::STATUS_TEXTS);
                status = texts.empty() ? string() : texts[0];
            }
            for (vector<unsigned char> const& record : reply.getMessageArray(kx::STD_OBJS))
                all.push_back(kx::message(record));
            if (!reply.hasU32(kx::STD_GETALLID))
                break;
            request.setU32(kx::STD_GETALLID, reply.getU32(kx::STD_GETALLID));
        }
        return all;
    }
    void settle() { m_clock.advance(2 * book::SAVE_DELAY_MS); }

private:
    ManualTimerClock m_clock;
    ITimerClock* m_old;
    Reference<Handler> m_client;
};

bool endsWith(string const& text, char const* tail) {
    string t(tail);
    return text.length() >= t.length() && text.substr(text.length() - t.length()) == t;
}

bool guardedText(string const& status) {
    return endsWith(status, book::DAMAGED) || endsWith(status, book::NOT_A_LIST) ||
           endsWith(status, book::UNREADABLE) || endsWith(status, book::TOO_BIG_TEXT);
}

void driveHandler(uint8_t control, uint8_t noteStep, vector<unsigned char> const& file,
                  string password) {
    static string const bookFile = makeTempFileName();
    static string const listFile = makeTempFileName();
    bool imported = control & 8;
    remove(bookFile.c_str());
    writeFileSafely(imported ? listFile : bookFile, file);
    BookDriver driver;
    unsigned int writesBefore = safeWriteCount();
    kx::message opened = driver.call(book::CMD_OPEN, driver.withFile(bookFile, password));
    bool locked = opened.getBool(book::LOCKED, false);
    if (imported)
        driver.call(book::CMD_IMPORT, driver.withFile(listFile, string()));
    string status;
    vector<kx::message> before = driver.entries(status);
    bool guarded = !imported && guardedText(status);
    if (control & 16) {
        kx::message big;
        big.setString(book::ADDRESS, "10.0.0.1");
        big.setString(book::LOGIN, "admin");
        big.setString(book::NOTE, string(65200 + 2u * noteStep, 'n'));
        driver.call(kx::CMD_ADDOBJ, big);
    }
    if ((control & 32) && !before.empty()) {
        kx::message edit(before[0]);
        edit.removeU32(kx::STD_ID);
        edit.removeValue(book::SEALED_PASSWORD);
        edit.setString(book::PASSWORD, string());
        edit.setBool(book::KEEP_PASSWORD, true);
        edit.setString(book::NOTE, "edited");
        driver.call(kx::CMD_ADDOBJ, edit);
    }
    if (control & 64) {
        kx::message set;
        set.setString(book::PASSWORD, NEW_MASTER);
        if (!isError(driver.call(book::CMD_SET_PASSWORD, set), nullptr, nullptr))
            password = NEW_MASTER, locked = false;
    }
    driver.settle();
    vector<kx::message> stored = driver.entries(status);
    if (safeWriteCount() == writesBefore)
        return;
    if (guarded || locked)
        __builtin_trap();
    vector<unsigned char> saved;
    if (readWholeFile(bookFile, saved) != FILE_READ)
        __builtin_trap();
    checkReadsBack(saved, password, stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 200000)
        return 0;
    LogCapture quiet;
    standin::useStandInProtection();
    uint8_t control = data[0];
    string password = (control & 2) ? MASTER : "";
    vector<unsigned char> file = (control & 4) ? encrypted(data + 1, size - 1, MASTER)
                                               : vector<unsigned char>(data + 1, data + size);
    checkFileLayer(file, control & 1, password);
    driveHandler(control, static_cast<uint8_t>(size), file, password);
    return 0;
}
