// Opening a book whose saved passwords each carry a sealed key of their own
// that does not open here, as a crafted file may: every key is asked of the
// user's protection once and then known, so the open takes time in
// proportion to the entries with a tree's log n. Goal: 32,000 such entries
// at most 6 times the time of 8,000 (their square would be 16 times).
//
// Natively the keys are asked of a stand-in protection, which turns each
// away at once: what is measured is the program's own look-up. The Windows
// build, run under Wine, asks the user's own data protection, as the
// program does.
//
//   bench_sealed_keys [--once]
// --once opens a small such book once, so CI keeps the program working
// without timing anything.
#include "base/stream.h"
#include "link/address_book_file.h"
#include "link/password_seal.h"
#include "link/user_protect.h"

#include "common/stand_in_protection.h"

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <string.h>

namespace {

unsigned int const SMALL = 8000;
unsigned int const BIG = 32000;
unsigned int const ONCE_ENTRIES = 200;
unsigned int const RUNS = 5;
double const GOAL_GROWTH = 6.0;
// A sealed key as the platform makes it: a long header every blob shares,
// then bytes of its own.
unsigned int const BLOB_HEADER = 180;
unsigned int const BLOB_OWN = 20;
unsigned int const IV_AND_TEXT = 32;
unsigned int const MAC = 32;

typedef std::chrono::steady_clock Clock;

void putU32(vector<unsigned char>& out, unsigned int value) {
    for (unsigned int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A kept-key seal whose key is the n-th blob.
vector<unsigned char> sealedUnder(unsigned int n) {
    vector<unsigned char> sealed;
    for (char c : {'S', 'P', 'K', '1'})
        sealed.push_back(static_cast<unsigned char>(c));
    unsigned int blob = BLOB_HEADER + BLOB_OWN;
    sealed.push_back(static_cast<unsigned char>(blob));
    sealed.push_back(static_cast<unsigned char>(blob >> 8));
    for (unsigned int i = 0; i < BLOB_HEADER; ++i)
        sealed.push_back(0x01);
    for (unsigned int i = 0; i < BLOB_OWN; ++i)
        sealed.push_back(static_cast<unsigned char>(n >> (8 * (i % 4))));
    for (unsigned int i = 0; i < IV_AND_TEXT + MAC; ++i)
        sealed.push_back(0x5c);
    return sealed;
}

vector<unsigned char> craftedBook(unsigned int n) {
    vector<unsigned char> file;
    putU32(file, BOOK_ENTRIES_MAGIC);
    for (unsigned int i = 0; i < n; ++i) {
        kx::message entry;
        entry.setString(book::ADDRESS, "10.0.0." + toString(i));
        entry.setString(book::LOGIN, "admin");
        entry.setRaw(book::SEALED_PASSWORD, sealedUnder(i));
        vector<unsigned char> flat;
        entry.flatten(flat);
        putU32(file, flat.size());
        file.insert(file.end(), flat.begin(), flat.end());
    }
    return file;
}

// The best of the runs of reading the book, each as in a new run of the
// program (no key known yet).
double secondsToOpen(unsigned int n, unsigned int runs) {
    vector<unsigned char> file = craftedBook(n);
    double best = 1e9;
    for (unsigned int run = 0; run < runs; ++run) {
        forgetSealingKeys();
        Clock::time_point start = Clock::now();
        BookContents contents = readBook(file.data(), file.size(), false, string());
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        if (contents.entries.size() != n)
            fprintf(stderr, "%u of %u entries read\n", contents.entries.size(), n);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    bool once = argc > 1 && !strcmp(argv[1], "--once");
#ifndef _WIN32
    standin::useStandInProtection();
#endif
    // Each entry warns that its password did not open: not what is measured.
    stringbuf quiet;
    streambuf* log = logStream.rdbuf();
    logStream.init(&quiet);
    if (once) {
        secondsToOpen(ONCE_ENTRIES, 1);
        logStream.init(log);
        printf("sealed keys: a book of %u keys of their own opened once\n", ONCE_ENTRIES);
        return 0;
    }
    double small = secondsToOpen(SMALL, RUNS);
    double big = secondsToOpen(BIG, RUNS);
    logStream.init(log);
    double growth = small > 0 ? big / small : 0;
    printf("sealed keys: %u entries %.1f ms, %u: %.1f ms, %.1fx\n", BIG, big * 1000, SMALL,
           small * 1000, growth);
    printf("SUMMARY\taddress book open, a key of its own per password, %u entries\t%.1f ms\t"
           "%.1f ms (%u)\t%.1fx\t<= %.0fx\t%s\n",
           BIG, big * 1000, small * 1000, SMALL, growth, GOAL_GROWTH,
           growth <= GOAL_GROWTH ? "met" : "missed");
    return 0;
}
