// Differential check against node: generated descriptor texts (objects,
// arrays, strings, unsigned numbers in every notation, white space between
// tokens) must give the tree that node evaluates for the same text. Skipped
// where node is not installed.
#include "parse_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// Builds random descriptor texts recursively from one mt19937_64, so a given seed always yields
// the same sequence of documents.
class DocumentGenerator {
public:
    explicit DocumentGenerator(unsigned seed) : random_(seed) {}

    std::string document() {
        std::string out;
        value(out, 0);
        return out;
    }

private:
    // Returns a value in [0, n); n must be nonzero.
    unsigned pick(unsigned n) { return static_cast<unsigned>(random_() % n); }

    void space(std::string& out) {
        static const char kSpace[] = {' ', '\t', '\n', '\r', '\v', '\f'};
        // Each round continues with a chance of one in four, so most gaps are empty and a few hold
        // several white-space characters.
        while (pick(4) == 0)
            out += kSpace[pick(sizeof kSpace)];
    }

    void value(std::string& out, int depth) {
        space(out);
        // The top level picks only object or array (0 or 1). Depth 5 and deeper picks only string
        // or number (2 + pick(2)), which bounds the nesting. Any other depth picks among all four
        // kinds.
        unsigned kind = depth >= 5 ? 2 + pick(2) : pick(depth == 0 ? 2 : 4);
        switch (kind) {
        case 0:
            object(out, depth);
            break;
        case 1:
            array(out, depth);
            break;
        case 2:
            string(out);
            break;
        default:
            number(out);
        }
    }

    void object(std::string& out, int depth) {
        out += '{';
        // Keys start with a letter and are unique: node folds duplicates and
        // reorders keys that look like array indexes.
        std::vector<std::string> keys;
        // Zero to five members, so empty objects occur.
        unsigned count = pick(6);
        for (unsigned i = 0; i < count; ++i) {
            std::string key;
            // A key is a letter followed by zero to six characters, each a letter two times in
            // three and a digit otherwise. A key that repeats an earlier one is drawn again.
            do {
                key = std::string(1, letter());
                for (unsigned n = pick(7); n > 0; --n)
                    key += pick(3) ? letter() : static_cast<char>('0' + pick(10));
            } while (std::find(keys.begin(), keys.end(), key) != keys.end());
            keys.push_back(key);
            if (i > 0)
                out += ',';
            space(out);
            out += key + ':';
            value(out, depth + 1);
            space(out);
        }
        space(out);
        out += '}';
    }

    void array(std::string& out, int depth) {
        out += '[';
        // Zero to five elements; an empty array is written as the brackets with optional white
        // space between them.
        unsigned count = pick(6);
        for (unsigned i = 0; i < count; ++i) {
            if (i > 0)
                out += ',';
            value(out, depth + 1);
            space(out);
        }
        space(out);
        out += ']';
    }

    char letter() {
        unsigned n = pick(52);
        return static_cast<char>(n < 26 ? 'a' + n : 'A' + n - 26);
    }

    void string(std::string& out) {
        char quote = pick(2) ? '\'' : '"';
        out += quote;
        // Escapes whose meaning both readers share: the three control
        // characters, the backslash, both quotes, and letters without a
        // meaning of their own.
        static const char* const kEscapes[] = {"\\n",  "\\r", "\\t", "\\\\", "\\'",
                                               "\\\"", "\\q", "\\z", "\\G",  "\\%"};
        // Zero to eleven characters, about one in five of them an escape from the table.
        for (unsigned n = pick(12); n > 0; --n) {
            if (pick(5) == 0) {
                out += kEscapes[pick(sizeof kEscapes / sizeof *kEscapes)];
                continue;
            }
            // Printable ASCII 0x20 to 0x7e. The chosen quote and the backslash become 'x', so the
            // string cannot end early or start an escape outside the table.
            char c = static_cast<char>(0x20 + pick(0x5f));
            if (c == quote || c == '\\')
                c = 'x';
            out += c;
        }
        out += quote;
    }

    void number(std::string& out) {
        // Below 2^53, where node's numbers are exact.
        unsigned long long value = random_() & ((1ull << (1 + pick(53))) - 1);
        char text[32];
        switch (pick(4)) {
        case 0:
            std::snprintf(text, sizeof text, pick(2) ? "0x%llx" : "0X%llX", value);
            break;
        case 1:
            // The octal form takes a leading 0; zero itself is written as a plain "0" rather than
            // "00".
            std::snprintf(text, sizeof text, value ? "0%llo" : "0", value);
            break;
        default:
            std::snprintf(text, sizeof text, "%llu", value);
        }
        out += text;
    }

    std::mt19937_64 random_;
};

// Encodes a document as a JSON string through the JSON text style, so the script can read the
// whole list with JSON.parse.
std::string jsonString(std::string const& text) {
    NodeTextStyle json;
    json.json = true;
    JSNode node{};
    node.type = JSNode::STRING;
    node.value.text = const_cast<char*>(text.c_str());
    return nodeText(&node, json);
}

// Splits on '\n' and drops any text after the last newline; the script ends its output with one.
std::vector<std::string> lines(std::string const& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        out.push_back(text.substr(from, at - from));
    return out;
}

TEST(NodeDifferential, GeneratedDocumentsGiveNodesTree) {
#ifdef _WIN32
    GTEST_SKIP() << "node runs only in the native build";
#endif
    // A nonzero status means the node command could not be run.
    if (std::system("node --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed";

    const int kDocuments = 400;
    // The fixed seed keeps the documents the same from run to run.
    DocumentGenerator generator(20240611);
    std::vector<std::string> documents;
    std::string input = "[";
    for (int i = 0; i < kDocuments; ++i) {
        documents.push_back(generator.document());
        // The input becomes a JSON array with one string per document, in generation order.
        input += (i ? "," : "") + jsonString(documents.back());
    }
    input += "]";

    std::string dir = testing::TempDir();
    std::string inPath = dir + "descriptor_docs.json";
    std::string outPath = dir + "descriptor_trees.txt";
    std::string scriptPath = dir + "descriptor_eval.js";
    std::FILE* f = std::fopen(inPath.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
    f = std::fopen(scriptPath.c_str(), "wb");
    ASSERT_TRUE(f);
    // Indirect eval: sloppy mode, where 017 is an octal literal.
    std::fputs("const fs = require('fs');\n"
               "const docs = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));\n"
               "const out = docs.map(d => JSON.stringify((0, eval)('(' + d + ')')));\n"
               "fs.writeFileSync(process.argv[3], out.join('\\n') + '\\n');\n",
               f);
    std::fclose(f);
    std::string command = "node " + scriptPath + " " + inPath + " " + outPath;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> expected = lines(readFile(outPath));
    // The script maps the documents in order, so expected[i] belongs to documents[i].
    ASSERT_EQ(expected.size(), documents.size());

    NodeTextStyle json;
    json.json = true;
    std::mt19937 random(7);
    for (size_t i = 0; i < documents.size(); ++i) {
        // A number at the top completes only on the character after it.
        std::string text = documents[i] + " ";
        std::vector<size_t> cuts;
        // The first cut falls within 0 to 15 and each later cut is 1 to 16 bytes further on,
        // always inside the text. For example, draws of 3 then 4 give cuts at 3 and 8.
        for (size_t at = random() % 16; at < text.size(); at += 1 + random() % 16)
            cuts.push_back(at);
        JSParser parser;
        size_t from = 0;
        // Feeding stops once a result exists; the piece after the last cut runs to the end of the
        // text.
        for (size_t c = 0; c <= cuts.size() && !parser.result(); ++c) {
            size_t to = c < cuts.size() ? cuts[c] : text.size();
            // A negative return marks the text as invalid, which no generated document should be.
            ASSERT_GE(parser.feed(text.data() + from, static_cast<unsigned>(to - from)), 0)
                << documents[i];
            from = to;
        }
        ASSERT_NE(parser.result(), nullptr) << documents[i];
        // Both sides are compact JSON, so this compares against node's JSON.stringify output.
        EXPECT_EQ(nodeText(parser.result(), json), expected[i]) << documents[i];
    }
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    std::remove(scriptPath.c_str());
}

} // namespace
