// Throughput of the terminal emulator (decoder and cell model) beside
// libvterm on the same 10 MB stream of text, colours, cursor moves, erasing
// and scrolling, fed in 4 KB pieces as a connection delivers them. Prints
// both rates and their ratio. --once feeds a small stream once, so CI keeps
// the program working without timing anything.
#include <cstdio>

#include "app/terminal_emulator.h"
#include "base/stream.h"

#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

// Size of the generated stream in bytes; --once lowers it to 64 KB. makeStream stops only after
// the piece that reaches or passes it, so the stream can run a little longer, which the reserve of
// 256 extra bytes allows for.
size_t streamBytes = 10u << 20;
// Each write gets this many bytes; the last piece holds whatever is left and may be shorter.
const size_t kPieceBytes = 4096;
// How many times each emulator is timed; only the fastest round is reported.
int rounds = 3;

std::string makeStream() {
    // A fixed seed, so every run produces the same stream and the comparison is repeatable.
    std::mt19937 random(20240611u);
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::string out;
    out.reserve(streamBytes + 256);
    while (out.size() < streamBytes) {
        // Twenty kinds with fixed shares: 0 to 8 give printable text (45%), 9 to 12 give a
        // carriage return and line feed (20%), 13 to 15 set colours (15%), and 16, 17, 18 and 19
        // each take 5%.
        int kind = pick(0, 19);
        if (kind < 9) {
            int n = pick(5, 70);
            for (int i = 0; i < n; ++i)
                out += static_cast<char>(pick(0x20, 0x7E));
        } else if (kind < 13) {
            out += "\r\n";
        } else if (kind < 16) {
            // Attribute setting: reset or bold, then a foreground from 30 to 37 and a background
            // from 40 to 47, for example ESC [1;31;44m.
            out += "\x1b[" + std::to_string(pick(0, 1)) + ";" + std::to_string(pick(30, 37)) + ";" +
                   std::to_string(pick(40, 47)) + "m";
        } else if (kind == 16) {
            // Cursor position with row 1 to 24 and column 1 to 80, which stays inside the 24 x 80
            // screen libvterm is given.
            out += "\x1b[" + std::to_string(pick(1, 24)) + ";" + std::to_string(pick(1, 80)) + "H";
        } else if (kind == 17) {
            // Erases from the cursor to the end of the line.
            out += "\x1b[K";
        } else if (kind == 18) {
            // Moves the cursor one to five places up, down, right or left (A, B, C or D).
            out += "\x1b[" + std::to_string(pick(1, 5)) + "ABCD"[pick(0, 3)];
        } else {
            // A scrolling region that scrolls a few times, then the whole screen again.
            out += "\x1b[5;20r\x1b[20;1H\n\n\n\x1b[r\x1b[24;1H";
        }
    }
    return out;
}

std::vector<std::string> split(std::string const& stream) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < stream.size(); at += kPieceBytes)
        pieces.push_back(stream.substr(at, kPieceBytes));
    return pieces;
}

// Calls feed once per round and returns the shortest wall time. Each lambda builds its own
// terminal, so every round starts from a fresh screen.
template <class Feed> double bestSeconds(Feed feed) {
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        feed();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--once") {
        streamBytes = 64u << 10;
        rounds = 1;
    }
    std::string stream = makeStream();
    std::vector<std::string> pieces = split(stream);
    // The pieces are copied into the project's string type before timing, so the copy is not
    // counted against the emulator.
    std::vector<string> ourPieces;
    for (std::string const& p : pieces)
        ourPieces.push_back(string(p.data(), static_cast<unsigned int>(p.size())));

    // Dirty cells are summed over every round. The exit status depends on the sum, so the results
    // of write stay in use.
    long long cells = 0;
    double ours = bestSeconds([&] {
        Reference<TerminalEmulator> t(createTerminalEmulator());
        for (string const& p : ourPieces) {
            Rect dirty = t->write(p);
            cells += dirty.width() * dirty.height();
        }
    });
    double theirs = bestSeconds([&] {
        // Same 24 x 80 screen as the emulator, with UTF-8 decoding off, and the screen layer reset
        // so that it processes the input as well.
        VTerm* vt = vterm_new(24, 80);
        vterm_set_utf8(vt, 0);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        for (std::string const& p : pieces)
            vterm_input_write(vt, p.data(), p.size());
        vterm_free(vt);
    });

    // Megabytes counted as 2^20 bytes.
    double mb = static_cast<double>(stream.size()) / (1 << 20);
    std::printf("stream: %.1f MB in %zu pieces of %zu bytes (best of %d)\n", mb, pieces.size(),
                kPieceBytes, rounds);
    std::printf("terminal emulator: %8.1f MB/s\n", mb / ours);
    std::printf("libvterm:          %8.1f MB/s\n", mb / theirs);
    // Above 1 means the emulator is faster. For example, libvterm at 2.0 s and the emulator at 1.0
    // s print 2.00.
    std::printf("ratio (emulator / libvterm): %.2f\n", theirs / ours);
    // Returns 0 unless the cell count went negative.
    return cells < 0;
}
