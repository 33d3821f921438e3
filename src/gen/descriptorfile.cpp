// Element-by-element reading of descriptor files and reading of file lists.
#include "gen/descriptorfile.h"

namespace {

// The six C white-space characters, tested directly so the locale cannot change the answer.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

DescriptorFileReader::DescriptorFileReader(IDescriptorElementSink* sink)
    : sink_(sink), parser_(new JSParser), opened_(false), restarted_(false), closed_(false),
      failed_(false), elements_(0), offset_(0), errorOffset_(0) {
    // Stop depth 2 makes feed() return as soon as one element of the outer array is complete.
    parser_->stopDepth = 2;
}

DescriptorFileReader::~DescriptorFileReader() {
    delete parser_;
}

// Deleting the old parser frees the element it built. The new one is fed "[[]" so it already
// stands inside an outer array after one empty element. restarted_ tells feed() to skip that
// dummy.
void DescriptorFileReader::restart() {
    delete parser_;
    parser_ = new JSParser;
    parser_->feed("[[]", 3);
    parser_->stopDepth = 2;
    restarted_ = true;
}

// Returns false so callers can write return fail(...). failed_ then makes every later feed()
// return false at once.
bool DescriptorFileReader::fail(unsigned long long offset) {
    failed_ = true;
    errorOffset_ = offset;
    return false;
}

// After the outer array only white space may follow.
bool DescriptorFileReader::trailing(char const* p, char const* end) {
    // The error offset is that of the first non-space: with offset_ 100 and the piece "  x", it is
    // 102.
    for (char const* q = p; q < end; ++q) {
        if (!isSpace(*q))
            return fail(offset_ + static_cast<unsigned long long>(q - p));
    }
    offset_ += static_cast<unsigned long long>(end - p);
    return true;
}

bool DescriptorFileReader::feed(char const* piece, unsigned int length) {
    if (failed_)
        return false;
    char const* p = piece;
    char const* end = piece + length;
    // Leading white space is only counted, and a piece holding nothing else returns true and keeps
    // waiting. The '[' itself is not consumed here: it is fed to the first parser.
    if (!opened_) {
        // Only an array can be a descriptor file; say so at its first character.
        while (p < end && isSpace(*p))
            ++p;
        offset_ += static_cast<unsigned long long>(p - piece);
        if (p == end)
            return true;
        if (*p != '[')
            return fail(offset_);
        opened_ = true;
    }
    while (p < end) {
        if (closed_)
            return trailing(p, end);
        int used = parser_->feed(p, static_cast<unsigned int>(end - p));
        // The parser's error offset is relative to p, so offset_ (the file offset of p) is added.
        if (used < 0)
            return fail(offset_ + parser_->errorOffset());
        JSNode* outer = parser_->result();
        // No result: the parser took the rest of the piece without finishing an element, so all of
        // it is counted and the next piece continues there.
        if (!outer) {
            offset_ += static_cast<unsigned long long>(end - p);
            return true;
        }
        p += used;
        offset_ += static_cast<unsigned int>(used);
        JSNode* element = outer->firstChild();
        // No element left means the ']' closed the array: for the first parser "[]", otherwise "]"
        // right after the dummy.
        if (restarted_ && element)
            element = element->next; // the dummy element of the restart
        if (!element)
            closed_ = true;
        for (; element; element = element->next) {
            ++elements_;
            sink_->element(element);
        }
        // Only an open array restarts. A closed one sends the loop to trailing() for the rest of
        // the piece.
        if (!closed_)
            restart();
    }
    return true;
}

// For "{a},{b},x" the cut scans back to the last comma, keeps "{a},{b}" and feeds "[{a},{b}]".
// Text without any comma is cut to nothing and gives an empty array.
JSNode* parseDescriptorList(JSParser& parser, char const* text, unsigned int length) {
    unsigned int cut = length;
    while (cut > 0 && text[cut - 1] != ',')
        --cut;
    if (cut > 0)
        --cut; // drop the comma itself
    if (parser.feed("[", 1) != 1)
        return nullptr;
    if (parser.feed(text, cut) != static_cast<int>(cut))
        return nullptr;
    if (parser.feed("]", 1) != 1)
        return nullptr;
    return parser.result();
}
