// Opening and importing a long address book through its handler, as the
// connect window does on the program's message loop: a book file of
// 100,000 entries (each with a sealed password, a note and one of a few
// groups) opened, and an address list of as many imported into an empty
// book, each against the bare read of its file. Goal: each within a second,
// and 100,000 entries at most 25 times the time of 10,000 (in proportion to
// the entries with a tree's log n, where their square would be 100 times).
//
//   bench_address_book [--once]
// --once opens and imports a small book once, so CI keeps the program
// working without timing anything.
#include "base/files.h"
#include "base/keys.h"
#include "link/address_book.h"
#include "link/address_book_file.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/user_protect.h"
#include "uik/timer_manager.h"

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
double const GOAL_GROWTH = 25.0;
unsigned int const RUNS = 3;

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

vector<kx::message> entries(unsigned int n) {
    vector<kx::message> all;
    for (unsigned int i = 0; i < n; ++i) {
        std::string address = "10." + std::to_string(i >> 16) + "." +
                              std::to_string((i >> 8) & 255) + "." + std::to_string(i & 255);
        kx::message e;
        e.setString(book::ADDRESS, address.c_str());
        e.setString(book::LOGIN, "admin");
        e.setString(book::PASSWORD, ("pw-" + std::to_string(i)).c_str());
        e.setString(book::NOTE, "rack 4, row 2, the switch by the door");
        e.setString(book::GROUP, ("site " + std::to_string(i % 7)).c_str());
        e.setBool(book::SECURE, true);
        e.setBool(book::KEEP_PASSWORD, true);
        all.push_back(e);
    }
    return all;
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
    double open;
    double import;
};

// The best of the runs of each: the bare read, an open of the book, an
// import of the list into an empty book.
Figures measure(unsigned int n, unsigned int runs) {
    string bookFile = makeTempFileName();
    string listFile = makeTempFileName();
    string emptyFile = makeTempFileName();
    vector<kx::message> all = entries(n);
    unsigned char nonce[BOOK_NONCE_LENGTH] = {0};
    writeFileSafely(bookFile, bookBytes(all, string(), nonce));
    writeFileSafely(listFile, addressListBytes(all, true));
    Figures best = {1e9, 1e9, 1e9};
    for (unsigned int run = 0; run < runs; ++run) {
        ManualTimerClock clock;
        ITimerClock* old = getTimerManager()->getClock();
        getTimerManager()->setClock(&clock);
        createLocalHandlers();
        Reference<Handler> client = createHandler(nullptr, NO_HANDLER_ID);
        vector<unsigned char> bytes;
        Clock::time_point start = Clock::now();
        readWholeFile(bookFile, bytes);
        best.read = std::min(best.read, secondsSince(start));
        best.open = std::min(best.open, timedCommand(client, clock, book::CMD_OPEN, bookFile));
        // Into an empty book that is never saved (no time passes).
        timedCommand(client, clock, book::CMD_OPEN, emptyFile);
        best.import =
            std::min(best.import, timedCommand(client, clock, book::CMD_IMPORT, listFile));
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

void summary(char const* what, double big, double small, double read) {
    double growth = small > 0 ? big / small : 0;
    bool met = big <= GOAL_SECONDS && growth <= GOAL_GROWTH;
    printf("%s: %u entries %.0f ms (%u: %.1f ms, %.1fx), file read %.1f ms\n", what, BIG,
           big * 1000, SMALL, small * 1000, growth, read * 1000);
    printf("SUMMARY\taddress book %s, %u entries\t%.0f ms\t%.1f ms (file read)\t%.1fx (vs %u)\t"
           "<= %.0f ms, <= %.0fx\t%s\n",
           what, BIG, big * 1000, read * 1000, growth, SMALL, GOAL_SECONDS * 1000, GOAL_GROWTH,
           met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    bool once = argc > 1 && !strcmp(argv[1], "--once");
    standin::useStandInProtection();
    if (once) {
        measure(ONCE_ENTRIES, 1);
        printf("address book: %u entries opened and imported once\n", ONCE_ENTRIES);
        return 0;
    }
    Figures small = measure(SMALL, RUNS);
    Figures big = measure(BIG, RUNS);
    summary("open", big.open, small.open, big.read);
    summary("import", big.import, small.import, big.read);
    return 0;
}
