// Writes a parsed descriptor tree back as text: in the descriptor dialect
// (bare keys, single-quoted strings), compact or indented, or as JSON. Used
// by the jsdump tool and by the tests to compare trees. Iterative, so that
// any nesting depth the parser accepts can be written.
#pragma once

#include "gen/jsnode.h"

#include <cstdio>
#include <string>
#include <vector>

struct NodeTextStyle {
    bool json = false; // quoted keys and JSON string escapes
    int indent = 0;    // spaces per level; 0 writes everything on one line
};

namespace nodetext {

inline void appendString(std::string& out, char const* text, bool json) {
    char quote = json ? '"' : '\'';
    out += quote;
    for (char const* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c == static_cast<unsigned char>(quote)) {
                out += '\\';
                out += quote;
            } else if (json && c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += quote;
}

inline void newline(std::string& out, NodeTextStyle const& style, size_t depth) {
    if (style.indent > 0) {
        out += '\n';
        out.append(depth * static_cast<size_t>(style.indent), ' ');
    }
}

inline bool isContainer(JSNode const* n) {
    return n->type == JSNode::OBJECT || n->type == JSNode::ARRAY || n->type == JSNode::ROOT;
}

} // namespace nodetext

inline std::string nodeText(JSNode const* node, NodeTextStyle const& style = NodeTextStyle()) {
    using namespace nodetext;
    struct Frame {
        JSNode const* next;
        bool object;
        bool started;
    };
    std::string out;
    std::vector<Frame> stack;
    auto open = [&](JSNode const* n) {
        if (!isContainer(n)) {
            if (n->type == JSNode::NUMBER)
                out += std::to_string(static_cast<unsigned long long>(n->value.number));
            else if (n->type == JSNode::STRING)
                appendString(out, n->value.text, style.json);
            else
                out += "<bad node type " + std::to_string(n->type) + ">";
            return;
        }
        bool object = n->type == JSNode::OBJECT;
        JSNode const* first = n->value.child;
        if (!first) {
            out += object ? "{}" : "[]";
            return;
        }
        out += object ? '{' : '[';
        stack.push_back(Frame{first, object, false});
    };
    open(node);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.next) {
            bool object = f.object;
            stack.pop_back();
            newline(out, style, stack.size());
            out += object ? '}' : ']';
            continue;
        }
        JSNode const* n = f.next;
        f.next = n->next;
        if (f.started)
            out += ',';
        f.started = true;
        bool object = f.object;
        newline(out, style, stack.size());
        if (object) {
            char const* key = n->key ? n->key : "";
            if (style.json)
                appendString(out, key, true);
            else
                out += key;
            out += style.indent > 0 ? ": " : ":";
        }
        open(n); // may grow the stack: f is not used after this
    }
    return out;
}
