// Parsing speed of descriptor text: a generated 5 MB descriptor file parsed
// whole and element by element (as the program loads it), side by side with
// node's JSON.parse on the same tree written as JSON, and their ratio.
// MB here is 10^6 bytes; each figure is the best of several runs. --once
// parses a small file once, so CI keeps the program working without timing
// anything.
#include "gen/descriptorfile.h"
#include "gen/jsparser.h"
#include "jsdump/node_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

// The generator checks this only before starting each service, so the text ends somewhat past it;
// --once lowers it to 50,000 bytes.
size_t targetBytes = 5 * 1000 * 1000;
// Number of timed runs per figure, written into the node script as well so both sides take the
// best of the same count.
int runs = 7;

// A descriptor file in the shape devices serve: services with containers and
// slot lists, typed key texts, hexadecimal paths and commands, quoted titles.
std::string generateDescriptorFile() {
    // The fixed seed makes every run generate the same text, so figures from different runs parse
    // identical input.
    std::mt19937 random(99);
    // Returns a value from 0 to n - 1, e.g. pick(2) gives 0 or 1.
    auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    static const char* const kTypes[] = {"string",  "number",   "bool",  "enm",     "ipaddr",
                                         "network", "interval", "bytes", "macaddr", "flag"};
    static const char* const kWords[] = {"Address", "Interface", "Gateway", "Comment",
                                         "Name",    "Distance",  "Rx",      "Tx",
                                         "MTU",     "Timeout",   "Server"};
    std::string out = "[\n";
    char buf[256];
    for (unsigned service = 0; out.size() < targetBytes; ++service) {
        // The ",\n" separator goes before every service but the first, keeping the outer list free
        // of a leading comma.
        std::snprintf(buf, sizeof buf,
                      "%s{name:'Service %u', group:'Group %u', title:'Service %u List', "
                      "prio:%u,\n c:[\n",
                      service ? ",\n" : "", service, service % 17, service, 100 + service % 900);
        out += buf;
        // One or two containers per service.
        unsigned containers = 1 + pick(2);
        for (unsigned c = 0; c < containers; ++c) {
            std::snprintf(buf, sizeof buf,
                          "  {type:'map', title:\"Entry %u\", name:'Entry', path:[0x%x,%u], "
                          "getallcmd:0xfe%04x,\n   c:[\n",
                          c, 0x10 + pick(40), pick(8), pick(0x10000));
            out += buf;
            // Four to fifteen slots per container.
            unsigned slots = 4 + pick(12);
            for (unsigned s = 0; s < slots; ++s) {
                // Each slot mixes hexadecimal, decimal and octal numbers with single-quoted
                // strings holding backslash escapes, so the parser meets each of these forms in
                // every slot.
                std::snprintf(buf, sizeof buf,
                              "    {type:'%s', name:'%s %u', id:'u%x', min:%u, max:%u, "
                              "def:0%o, postfix:'it\\'s \\t%u'}%s\n",
                              kTypes[pick(10)], kWords[pick(11)], s, 0x10000 + pick(0x100),
                              pick(10), 1000 + pick(1000000), pick(4096), s,
                              s + 1 < slots ? "," : "");
                out += buf;
            }
            // Every container but the last is followed by a comma.
            out += c + 1 < containers ? "   ]},\n" : "   ]}\n";
        }
        out += " ]}";
    }
    out += "\n]\n";
    return out;
}

// MB is 10^6 bytes: 5,000,000 bytes in 0.01 s gives 500 MB/s.
double megabytesPerSecond(size_t bytes, std::chrono::steady_clock::duration d) {
    double seconds = std::chrono::duration<double>(d).count();
    return static_cast<double>(bytes) / 1e6 / seconds;
}

// Keeps the highest rate over all runs, which is the fastest run.
template <typename Run> double best(size_t bytes, Run run) {
    double top = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        top = std::max(top, megabytesPerSecond(bytes, std::chrono::steady_clock::now() - start));
    }
    return top;
}

void parseWhole(std::string const& text) {
    JSParser parser;
    // Stops feeding once the parser reports a result, so text after the closing bracket is never
    // fed.
    for (size_t pos = 0; pos < text.size() && !parser.result();) {
        size_t n = std::min<size_t>(DescriptorFileReader::PIECE_SIZE, text.size() - pos);
        // A negative return from feed means a parse error, which aborts the benchmark rather than
        // timing a failure.
        if (parser.feed(text.data() + pos, static_cast<unsigned>(n)) < 0)
            std::abort();
        pos += n;
    }
    if (!parser.result())
        std::abort();
}

void parseElements(std::string const& text) {
    // The sink only counts the elements the reader hands it; a count of zero after finish aborts.
    struct Count : IDescriptorElementSink {
        unsigned n = 0;
        void element(JSNode*) override { ++n; }
    } sink;
    DescriptorFileReader reader(&sink);
    for (size_t pos = 0; pos < text.size();) {
        size_t n = std::min<size_t>(DescriptorFileReader::PIECE_SIZE, text.size() - pos);
        // feed returning false, or finish failing after the last piece, aborts.
        if (!reader.feed(text.data() + pos, static_cast<unsigned>(n)))
            std::abort();
        pos += n;
    }
    if (!reader.finish() || sink.n == 0)
        std::abort();
}

// Runs node on the JSON text; returns its best JSON.parse figure, 0 when node
// cannot be run.
double nodeJsonParse(std::string const& json) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path();
    fs::path jsonPath = dir / "bench_descriptor.json";
    fs::path scriptPath = dir / "bench_descriptor.js";
    fs::path outPath = dir / "bench_descriptor.out";
    std::FILE* f = std::fopen(jsonPath.string().c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(json.data(), 1, json.size(), f);
    std::fclose(f);
    f = std::fopen(scriptPath.string().c_str(), "wb");
    if (!f)
        return 0;
    // The script parses twice untimed before the timed loop, exits with status 1 if a result has
    // no length, and writes its best MB/s to the output file; Buffer.byteLength counts the UTF-8
    // bytes, so its MB matches the one used here.
    std::fprintf(f,
                 "const fs = require('fs');\n"
                 "const text = fs.readFileSync(process.argv[2], 'utf8');\n"
                 "const bytes = Buffer.byteLength(text);\n"
                 "JSON.parse(text); JSON.parse(text);\n"
                 "let best = 0;\n"
                 "for (let i = 0; i < %d; i++) {\n"
                 "  const t0 = process.hrtime.bigint();\n"
                 "  const v = JSON.parse(text);\n"
                 "  const s = Number(process.hrtime.bigint() - t0) / 1e9;\n"
                 "  if (!v.length) process.exit(1);\n"
                 "  best = Math.max(best, bytes / 1e6 / s);\n"
                 "}\n"
                 "fs.writeFileSync(process.argv[3], String(best));\n",
                 runs);
    std::fclose(f);
    std::string command = "node \"" + scriptPath.string() + "\" \"" + jsonPath.string() + "\" \"" +
                          outPath.string() + "\"";
    // Stays 0 when node cannot be started, exits nonzero, or leaves an output file without a
    // number.
    double figure = 0;
    if (std::system(command.c_str()) == 0) {
        f = std::fopen(outPath.string().c_str(), "rb");
        if (f) {
            if (std::fscanf(f, "%lf", &figure) != 1)
                figure = 0;
            std::fclose(f);
        }
    }
    fs::remove(jsonPath);
    fs::remove(scriptPath);
    fs::remove(outPath);
    return figure;
}

} // namespace

int main(int argc, char** argv) {
    // --once is recognised only as the first argument.
    if (argc > 1 && std::string(argv[1]) == "--once") {
        targetBytes = 50 * 1000;
        runs = 1;
    }
    std::string text = generateDescriptorFile();
    std::string json;
    {
        // The whole text goes to the parser in a single feed to build the tree for the JSON copy;
        // the block frees the parser before any timing starts.
        JSParser parser;
        if (parser.feed(text.data(), static_cast<unsigned>(text.size())) < 0 || !parser.result())
            return 1;
        NodeTextStyle style;
        style.json = true;
        json = nodeText(parser.result(), style);
    }
    // Both figures are MB/s over the descriptor text, and the ratios printed below divide these by
    // node's MB/s, so a ratio above 1 means the descriptor parser is faster.
    double whole = best(text.size(), [&] { parseWhole(text); });
    double elements = best(text.size(), [&] { parseElements(text); });
    double node = nodeJsonParse(json);

    std::printf("descriptor text %.2f MB, the same tree as JSON %.2f MB\n", text.size() / 1e6,
                json.size() / 1e6);
    std::printf("descriptor parser, whole file in 2048-byte pieces:   %8.1f MB/s\n", whole);
    std::printf("descriptor parser, element by element (as loaded):   %8.1f MB/s\n", elements);
    // A node figure of 0 means node gave no result, so no ratio is printed.
    if (node > 0) {
        std::printf("node JSON.parse on the JSON text:                    %8.1f MB/s\n", node);
        std::printf("ratio descriptor parser (whole) / node JSON.parse:   %8.2f\n", whole / node);
        std::printf("ratio descriptor parser (elements) / node JSON.parse:%8.2f\n",
                    elements / node);
    } else {
        std::printf("node JSON.parse: node could not be run, no ratio\n");
    }
    return 0;
}
