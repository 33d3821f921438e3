// Reading a descriptor file one element at a time, and reading a file list.
//
// A descriptor file is one array of service objects. It is fed in pieces to a
// parser whose stop depth is 2, which stops after each element of the outer
// array; the element is handed on, the parser (and with it the element's
// memory) is dropped, and a fresh parser fed "[[]" stands inside the same
// outer array behind an empty dummy element, ready for ',' or ']'.
#pragma once

#include "gen/jsparser.h"

// Receives the elements of a descriptor file's outer array in file order.
// The node and everything under it die when the call returns.
class IDescriptorElementSink {
public:
    virtual void element(JSNode* node) = 0;

protected:
    ~IDescriptorElementSink() {}
};

class DescriptorFileReader {
public:
    // The size of the pieces a descriptor file is read in.
    static constexpr unsigned int PIECE_SIZE = 2048;

    explicit DescriptorFileReader(IDescriptorElementSink* sink);
    ~DescriptorFileReader();
    DescriptorFileReader(DescriptorFileReader const&) = delete;
    DescriptorFileReader& operator=(DescriptorFileReader const&) = delete;

    // Feeds the next piece of the file and hands on every element completed
    // in it. False once the text is invalid: not an array, a syntax error, or
    // anything but white space after the array's end.
    bool feed(char const* piece, unsigned int length);

    // At the end of the file: true when the outer array was closed and no
    // error came; false for invalid text and for a file that ends inside it
    // (a truncated file, an empty file).
    bool finish() const { return closed_ && !failed_; }

    bool failed() const { return failed_; }
    // The file offset of the character that made the text invalid.
    unsigned long long errorOffset() const { return errorOffset_; }
    // The number of elements handed on so far.
    unsigned int elementCount() const { return elements_; }

private:
    void restart();
    bool fail(unsigned long long offset);
    bool trailing(char const* p, char const* end);

    IDescriptorElementSink* sink_;
    JSParser* parser_;
    bool opened_;
    bool restarted_;
    bool closed_;
    bool failed_;
    unsigned int elements_;
    unsigned long long offset_;
    unsigned long long errorOffset_;
};

// Reads the text of a file list (object literals, each followed by a comma;
// whatever follows the last comma is ignored) as one array, with a fresh
// parser: the text is cut before its last ',' and fed between "[" and "]".
// Returns the array (owned by the parser) or null when the cut text is not
// consumed whole or the "]" does not complete the array.
JSNode* parseDescriptorList(JSParser& parser, char const* text, unsigned int length);
