// Test helpers: feed descriptor text to a parser in chosen pieces and describe
// the outcome as one comparable text.
#pragma once

#include "gen/descriptorfile.h"
#include "gen/jsparser.h"
#include "jsdump/node_text.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What feeding a text produced: the compact tree text of the result, or
// "INVALID" / "INCOMPLETE", and the total bytes the feeds reported as used.
struct ParseOutcome {
    std::string tree;
    long long used = 0;
    bool operator==(ParseOutcome const& o) const { return tree == o.tree && used == o.used; }
};

inline std::ostream& operator<<(std::ostream& os, ParseOutcome const& o) {
    return os << o.tree << " (used " << o.used << ")";
}

// Feeds the text cut at the given offsets (ascending, inside the text). Stops
// at the first piece that ends the parse, as a caller would.
inline ParseOutcome parsePieces(std::string const& text, std::vector<size_t> const& cuts,
                                unsigned stopDepth = 1) {
    JSParser parser;
    parser.stopDepth = stopDepth;
    ParseOutcome out;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        size_t to = i < cuts.size() ? cuts[i] : text.size();
        int r = parser.feed(text.data() + from, static_cast<unsigned>(to - from));
        if (r < 0) {
            out.tree = "INVALID";
            out.used = -1;
            return out;
        }
        out.used += r;
        if (parser.result()) {
            out.tree = nodeText(parser.result());
            return out;
        }
        from = to;
    }
    out.tree = "INCOMPLETE";
    return out;
}

inline ParseOutcome parseWhole(std::string const& text, unsigned stopDepth = 1) {
    return parsePieces(text, {}, stopDepth);
}

// Reads a descriptor file's text through the element reader in pieces of the
// given sizes (cycled); returns each element's compact text, then "END" when
// the file was complete or "ERROR@offset" when it was not.
inline std::vector<std::string> readElements(std::string const& text,
                                             std::vector<size_t> const& sizes) {
    struct Sink : IDescriptorElementSink {
        std::vector<std::string> items;
        void element(JSNode* node) override { items.push_back(nodeText(node)); }
    } sink;
    DescriptorFileReader reader(&sink);
    size_t pos = 0;
    for (size_t i = 0; pos < text.size(); ++i) {
        size_t n = std::min(sizes[i % sizes.size()], text.size() - pos);
        if (!reader.feed(text.data() + pos, static_cast<unsigned>(n)))
            break;
        pos += n;
    }
    if (reader.failed())
        sink.items.push_back("ERROR@" + std::to_string(reader.errorOffset()));
    else
        sink.items.push_back(reader.finish() ? "END" : "TRUNCATED");
    return sink.items;
}

inline std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The container of that name in a descriptor set's services; null when none.
inline JSNode* findContainer(JSNode* root, char const* name) {
    for (JSNode* service = root->firstChild(); service; service = service->next) {
        JSNode* list = service->child("c");
        for (JSNode* node = list ? list->firstChild() : nullptr; node; node = node->next) {
            JSNode* n = node->child("name");
            if (n && n->type == JSNode::STRING && std::string(n->value.text) == name)
                return node;
        }
    }
    return nullptr;
}
