// descload: the benchmark of streamed descriptor loading. It writes a
// descriptor file of the given size (50 MB by default; MB = 10^6 bytes)
// whose elements make no service (arrays of numbers and texts), then times
// loadDescriptorFile on it beside the parser alone on the same bytes (the
// element reader fed the same 2048-byte reads, handing the elements to
// nobody), and measures the heap that loading takes above what was in use
// before it. Prints both times, their ratio and the peak, and a SUMMARY line
// per goal: at most 1.2 times the parser's time, under 4 MB of heap.
//   descload [--once] [--megabytes N]
// --once loads a small file once, so that the tests keep the program working
// without timing anything.
#include "app/descriptor_load.h"
#include "base/stream.h"
#include "gen/descriptorfile.h"
// The generator's columns want the interface font, which the native build
// has not.
#include "fuzz/native_font.h"

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <string>

// --- counting the heap -------------------------------------------------------
// Every malloc of the program's library and every operator new come through
// here (the link wraps malloc, free, realloc and calloc).

extern "C" {
void* __real_malloc(size_t size);
void __real_free(void* block);
void* __real_realloc(void* block, size_t size);
void* __real_calloc(size_t count, size_t size);
}

namespace {

size_t g_inUse = 0;
size_t g_peak = 0;

void* counted(void* block) {
    if (block) {
        g_inUse += malloc_usable_size(block);
        if (g_inUse > g_peak)
            g_peak = g_inUse;
    }
    return block;
}

void uncount(void* block) {
    if (block)
        g_inUse -= malloc_usable_size(block);
}

} // namespace

extern "C" {
void* __wrap_malloc(size_t size) {
    return counted(__real_malloc(size));
}
void __wrap_free(void* block) {
    uncount(block);
    __real_free(block);
}
void* __wrap_realloc(void* block, size_t size) {
    size_t old = block ? malloc_usable_size(block) : 0;
    void* moved = __real_realloc(block, size);
    if (moved || size == 0)
        g_inUse -= old;
    return counted(moved);
}
void* __wrap_calloc(size_t count, size_t size) {
    return counted(__real_calloc(count, size));
}
}

void* operator new(size_t size) {
    void* block = __wrap_malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    __wrap_free(block);
}
void operator delete[](void* block) noexcept {
    __wrap_free(block);
}
void operator delete(void* block, size_t) noexcept {
    __wrap_free(block);
}
void operator delete[](void* block, size_t) noexcept {
    __wrap_free(block);
}

namespace {

// Elements that are no objects, in the shapes descriptor text takes.
std::string writeFile(size_t bytes) {
    char name[] = "/tmp/tlvxdescloadXXXXXX";
    int fd = mkstemp(name);
    FILE* out = fdopen(fd, "wb");
    fputs("[\n", out);
    size_t written = 2;
    char line[256];
    for (unsigned int i = 0; written < bytes; ++i) {
        int n = snprintf(line, sizeof line,
                         "%s[0x%x, %u, 'Entry %u', \"it\\'s \\t%u\", [%u, 'x'], 0%o]\n",
                         i ? "," : "", i, i * 7u, i, i % 97, i % 13, i % 64);
        fwrite(line, 1, static_cast<size_t>(n), out);
        written += static_cast<size_t>(n);
    }
    fputs("]\n", out);
    fclose(out);
    return name;
}

class Nobody : public IDescriptorElementSink {
public:
    void element(JSNode*) override {}
};

// The element reader alone on the same reads.
bool parseAlone(std::string const& path) {
    FILE* in = fopen(path.c_str(), "rb");
    if (!in)
        return false;
    Nobody nobody;
    DescriptorFileReader reader(&nobody);
    char piece[DESCRIPTOR_READ_SIZE];
    bool ok = true;
    size_t n;
    while (ok && (n = fread(piece, 1, sizeof piece, in)) > 0)
        ok = reader.feed(piece, static_cast<unsigned int>(n));
    fclose(in);
    return ok && reader.finish();
}

template <class F> double bestSeconds(int runs, F run) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!run()) {
            fprintf(stderr, "descload: the file did not load\n");
            exit(1);
        }
        double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took < best)
            best = took;
    }
    return best;
}

void summary(char const* name, std::string const& ours, std::string const& reference, double ratio,
             char const* goal, bool met) {
    printf("SUMMARY\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", name, ours.c_str(), reference.c_str(), ratio,
           goal, met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    bool once = false;
    size_t megabytes = 50;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--once"))
            once = true;
        else if (!strcmp(argv[i], "--megabytes") && i + 1 < argc)
            megabytes = static_cast<size_t>(atoi(argv[++i]));
    }
    std::string path = writeFile(once ? 100000 : megabytes * 1000000);
    // The log line of each load goes nowhere.
    logStream.setstate(ios::badbit);
    int runs = once ? 1 : 3;
    size_t before = g_inUse;
    g_peak = g_inUse;
    double load = bestSeconds(runs, [&] { return loadDescriptorFile(path.c_str()); });
    size_t peak = g_peak - before;
    double alone = bestSeconds(runs, [&] { return parseAlone(path); });
    remove(path.c_str());
    double mb = static_cast<double>(once ? 100000 : megabytes * 1000000) / 1e6;
    printf("loadDescriptorFile: %.1f MB in %.3f s (%.1f MB/s), peak heap %.1f KB above start\n", mb,
           load, mb / load, static_cast<double>(peak) / 1024);
    printf("parser alone:       %.1f MB in %.3f s (%.1f MB/s)\n", mb, alone, mb / alone);
    if (once)
        return 0;
    char ours[32], reference[32], heap[32];
    snprintf(ours, sizeof ours, "%.3f s", load);
    snprintf(reference, sizeof reference, "%.3f s", alone);
    snprintf(heap, sizeof heap, "%.1f KB", static_cast<double>(peak) / 1024);
    summary("loadDescriptorFile of a 50 MB file vs the parser alone", ours, reference, load / alone,
            "<= 1.20x", load / alone <= 1.2);
    summary("peak heap of that load above start", heap, "4096.0 KB",
            static_cast<double>(peak) / (4096.0 * 1024), "< 1.00x", peak < 4096u * 1024);
    return 0;
}
