// Opening, importing and saving a long address book through its handler,
// as the connect window does on the program's message loop: a book file of
// 100,000 entries (each with a sealed password, a note and one of a few
// groups) opened, an address list of as many (every entry with a password)
// imported into an empty book, and that book saved once, beside the bare
// read and the bare write of its file. Goals: the open within a second, the
// import and the save each within two, and 100,000 entries at most 25 times
// the time of 10,000 (in proportion to the entries with a tree's log n,
// where their square would be 100 times).
//
// Natively the passwords are sealed by a stand-in; the Windows build, run
// under Wine (tools/bench.sh does), seals them with the user's own data
// protection, whose every call costs milliseconds there.
//
//   bench_address_book [--once]
// --once opens, imports and saves a small book once, so CI keeps the
// program working without timing anything.
#include "base/files.h"
#include "base/keys.h"
#include "link/address_book.h"
#include "link/address_book_file.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/password_seal.h"
#include "link/user_protect.h"
#include "uik/timer_manager.h"

#include "address_book_entries.h"
#include "common/stand_in_protection.h"

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <string.h>
#include <string>

namespace {

unsigned int const PATH[] = {0, ADDRESS_BOOK_ID, 0xFFFFFFFFu};
unsigned int const BIG = 100000;
unsigned int const SMALL = 10000;
unsigned int const ONCE_ENTRIES = 500;
double const GOAL_SECONDS = 1.0;
double const GOAL_IMPORT_SAVE_SECONDS = 2.0;
double const GOAL_GROWTH = 25.0;
unsigned int const RUNS = 3;
#ifdef _WIN32
char const* const PROTECTION = " (Wine, the user's data protection)";
#else
char const* const PROTECTION = "";
#endif

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class ReplyCounter : public EventListener {
public:
    void onEvent(IBase*) override { ++replies; }
    unsigned int replies = 0;
};

// Sends one command to the book and works it off; its seconds.
double timedCommand(Handler* client, ManualTimerClock& clock, unsigned int command,
                    string const& file) {
    kx::message m;
    m.setString(book::ADDRESS, file);
    Reference<ReplyCounter> reply(new ReplyCounter);
    Clock::time_point start = Clock::now();
    client->request(command, PATH, m, reply, 0);
    clock.advance(0);
    double seconds = secondsSince(start);
    if (reply->replies != 1)
        fprintf(stderr, "command %u: no reply\n", command);
    return seconds;
}

struct Figures {
    double read;
    double write;
    double open;
    double import;
    double stall;
    double save;
};

// The best of the runs of each: the bare read, an open of the book, an
// import of the list into an empty book, its save, the bare write of the
// bytes it saved.
Figures measure(unsigned int n, unsigned int runs) {
    string bookFile = makeTempFileName();
    string listFile = makeTempFileName();
    string emptyFile = makeTempFileName();
    vector<kx::message> all = longBookEntries(n);
    unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
    vector<kx::message> sealed = all;
    for (kx::message& entry : sealed)
        sealEntryPassword(entry);
    writeFileSafely(bookFile, bookBytes(sealed, string(), nonce));
    writeFileSafely(listFile, addressListBytes(all, true));
    Figures best = {1e9, 1e9, 1e9, 1e9, 1e9, 1e9};
    for (unsigned int run = 0; run < runs; ++run) {
        ManualTimerClock clock;
        ITimerClock* old = getTimerManager()->getClock();
        getTimerManager()->setClock(&clock);
        createLocalHandlers();
        Reference<Handler> client = createHandler(nullptr, NO_HANDLER_ID);
        // As in a new run: the key of the sealed passwords is opened once.
        forgetSealingKeys();
        vector<unsigned char> bytes;
        Clock::time_point start = Clock::now();
        readWholeFile(bookFile, bytes);
        best.read = std::min(best.read, secondsSince(start));
        best.open = std::min(best.open, timedCommand(client, clock, book::CMD_OPEN, bookFile));
        // Into an empty book, saved once after.
        remove(emptyFile.c_str());
        timedCommand(client, clock, book::CMD_OPEN, emptyFile);
        // The import goes on a slice a turn; the longest turn is how long the
        // window would not answer.
        double import = timedCommand(client, clock, book::CMD_IMPORT, listFile);
        double stall = import;
        for (unsigned int k = 0; k <= 3 * (n / book::IMPORT_SLICE + 1); ++k) {
            start = Clock::now();
            clock.advance(book::IMPORT_SLICE_DELAY_MS);
            double turn = secondsSince(start);
            import += turn;
            stall = std::max(stall, turn);
        }
        best.import = std::min(best.import, import);
        best.stall = std::min(best.stall, stall);
        unsigned int writes = safeWriteCount();
        start = Clock::now();
        clock.advance(book::SAVE_DELAY_MS);
        best.save = std::min(best.save, secondsSince(start));
        if (safeWriteCount() != writes + 1)
            fprintf(stderr, "the import was not saved\n");
        bytes.clear();
        readWholeFile(emptyFile, bytes);
        start = Clock::now();
        writeFileSafely(listFile + ".copy", bytes);
        best.write = std::min(best.write, secondsSince(start));
        remove((listFile + ".copy").c_str());
        client = nullptr;
        releaseLocalHandlers();
        releaseLooper();
        getTimerManager()->setClock(old);
    }
    remove(bookFile.c_str());
    remove(listFile.c_str());
    remove(emptyFile.c_str());
    return best;
}

void summary(char const* what, double big, double small, double bare, char const* bareWhat,
             double goal) {
    double growth = small > 0 ? big / small : 0;
    bool met = big <= goal && growth <= GOAL_GROWTH;
    printf("%s: %u entries %.0f ms (%u: %.1f ms, %.1fx), %s %.1f ms\n", what, BIG, big * 1000,
           SMALL, small * 1000, growth, bareWhat, bare * 1000);
    printf("SUMMARY\taddress book %s, %u entries%s\t%.0f ms\t%.1f ms (%s)\t%.1fx (vs %u)\t"
           "<= %.0f ms, <= %.0fx\t%s\n",
           what, BIG, PROTECTION, big * 1000, bare * 1000, bareWhat, growth, SMALL, goal * 1000,
           GOAL_GROWTH, met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    bool once = argc > 1 && !strcmp(argv[1], "--once");
#ifndef _WIN32
    standin::useStandInProtection();
#endif
    if (once) {
        measure(ONCE_ENTRIES, 1);
        printf("address book: %u entries opened, imported and saved once\n", ONCE_ENTRIES);
        return 0;
    }
    Figures small = measure(SMALL, RUNS);
    Figures big = measure(BIG, RUNS);
    summary("open", big.open, small.open, big.read, "file read", GOAL_SECONDS);
    summary("import", big.import, small.import, big.read, "file read", GOAL_IMPORT_SAVE_SECONDS);
    summary("save", big.save, small.save, big.write, "file write", GOAL_IMPORT_SAVE_SECONDS);
    // The longest the loop does not answer during the import: a figure of
    // the machine, shown without a goal.
    printf("import: longest turn of the loop %.0f ms (%u entries a turn)\n", big.stall * 1000,
           book::IMPORT_SLICE);
    printf("SUMMARY\taddress book import, longest turn of the loop%s\t%.0f ms\t\t\t\t\n",
           PROTECTION, big.stall * 1000);
    return 0;
}
