// jsdump: parses descriptor text and prints its node tree in the descriptor
// dialect (so the output parses again), or the first error with its line,
// column and byte offset.
//
//   jsdump [--value|--list] [--json] FILE
//
// Default: FILE is a descriptor file, one array read element by element in
// 2048-byte pieces as the program reads it. --value: FILE holds any one
// value. --list: FILE is a file list (objects each followed by a comma).
// Exit status: 0 parsed, 1 invalid or incomplete text, 2 usage or I/O error.
#include "gen/descriptorfile.h"
#include "gen/jsparser.h"
#include "jsdump/node_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class Mode { File, Value, List };

struct Options {
    Mode mode = Mode::File;
    NodeTextStyle style;
    const char* path = nullptr;
};

int usage() {
    std::fprintf(stderr, "usage: jsdump [--value|--list] [--json] FILE\n");
    return 2;
}

bool readAll(const char* path, std::string& text) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// "FILE:LINE:COLUMN: what (byte N): near 'c'" on standard error.
int report(Options const& o, std::string const& text, unsigned long long offset, const char* what) {
    unsigned long long line = 1, column = 1;
    for (unsigned long long i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    std::fprintf(stderr, "%s:%llu:%llu: %s (byte %llu)", o.path, line, column, what, offset);
    if (offset < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[offset]);
        if (c >= 0x20 && c < 0x7f)
            std::fprintf(stderr, ": unexpected '%c'", c);
        else
            std::fprintf(stderr, ": unexpected byte 0x%02x", c);
    }
    std::fprintf(stderr, "\n");
    return 1;
}

int dumpFile(Options const& o, std::string const& text) {
    struct Printer : IDescriptorElementSink {
        NodeTextStyle style;
        bool first = true;
        void element(JSNode* node) override {
            // One level deeper than the outer array; texts hold no raw line feeds.
            std::string out = nodeText(node, style);
            std::string pad(static_cast<size_t>(style.indent), ' ');
            for (size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1))
                out.insert(at + 1, pad);
            std::printf("%s\n%s%s", first ? "[" : ",", pad.c_str(), out.c_str());
            first = false;
        }
    } printer;
    printer.style = o.style;
    DescriptorFileReader reader(&printer);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t n = std::min<size_t>(DescriptorFileReader::PIECE_SIZE, text.size() - pos);
        if (!reader.feed(text.data() + pos, static_cast<unsigned>(n)))
            break;
        pos += n;
    }
    std::printf("%s]\n", printer.first ? "[" : "\n");
    if (reader.failed())
        return report(o, text, reader.errorOffset(), "parse error");
    if (!reader.finish())
        return report(o, text, text.size(), "text ends inside the outer array");
    std::fprintf(stderr, "%s: %u elements\n", o.path, reader.elementCount());
    return 0;
}

int dumpValue(Options const& o, std::string const& text) {
    JSParser parser;
    size_t pos = 0;
    while (pos < text.size() && !parser.result()) {
        size_t n = std::min<size_t>(DescriptorFileReader::PIECE_SIZE, text.size() - pos);
        int used = parser.feed(text.data() + pos, static_cast<unsigned>(n));
        if (used < 0)
            return report(o, text, pos + parser.errorOffset(), "parse error");
        pos += static_cast<size_t>(used);
    }
    if (!parser.result())
        return report(o, text, text.size(), "text ends inside the value");
    std::printf("%s\n", nodeText(parser.result(), o.style).c_str());
    size_t rest = text.find_first_not_of(" \t\n\v\f\r", pos);
    if (rest != std::string::npos)
        return report(o, text, rest, "text after the value");
    return 0;
}

int dumpList(Options const& o, std::string const& text) {
    JSParser parser;
    JSNode* rows = parseDescriptorList(parser, text.data(), static_cast<unsigned>(text.size()));
    if (!rows) {
        std::fprintf(stderr, "%s: corrupted list.gum file\n", o.path);
        return 1;
    }
    std::printf("%s\n", nodeText(rows, o.style).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    o.style.indent = 2;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--value"))
            o.mode = Mode::Value;
        else if (!std::strcmp(argv[i], "--list"))
            o.mode = Mode::List;
        else if (!std::strcmp(argv[i], "--json"))
            o.style.json = true;
        else if (argv[i][0] == '-' || o.path)
            return usage();
        else
            o.path = argv[i];
    }
    if (!o.path)
        return usage();
    std::string text;
    if (!readAll(o.path, text)) {
        std::fprintf(stderr, "could not open %s\n", o.path);
        return 2;
    }
    switch (o.mode) {
    case Mode::Value:
        return dumpValue(o, text);
    case Mode::List:
        return dumpList(o, text);
    case Mode::File:
        break;
    }
    return dumpFile(o, text);
}
