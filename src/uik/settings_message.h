// The toolkit's settings store: IMessage, a small ordered map from a text key
// to an uninterpreted byte value, that writes itself to a file as a run of
// length-prefixed records and reads itself back, plus its packed form for
// nesting one message inside another's value. A settings file is nothing but
// messages written one after the other.
//
// Record (little-endian): len (2 bytes: key length + value length + 1),
// keyLen (1 byte), key, value; len 0 is the end record. The record limits a
// key to 255 bytes and key plus value to 65534 bytes, so set and insert
// refuse longer entries instead of letting write store cut lengths; the
// message remembers what it refused, so that a save can say so.
#pragma once

#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "uik/pack.h"

#include <stdio.h>

class ostream;

enum {
    MaxSettingsKeyLength = 255,
    // Key plus value: len is 16 bits and counts the keyLen byte too.
    MaxSettingsEntryLength = 65534,
};

class IMessage : public virtual IBase {
public:
    ~IMessage() override {}

    // Adds the entry when the key is absent; a present key keeps its value.
    virtual void insert(string const& key, string const& value) = 0;
    // The stored value, or null; valid until that entry changes.
    virtual string const* get(string const& key) = 0;
    virtual void erase(string const& key) = 0;
    // The number of entries.
    virtual unsigned int entryCount() = 0;
    // Stores the value, replacing an existing one.
    virtual void set(string const& key, string const& value) = 0;
    // Writes the packed form into the buffer; the bytes written, or -1 (with
    // the log line "shit: " and the key) when the entries do not fit.
    virtual int pack(unsigned char* buffer, unsigned int size) = 0;
    // Sets the entries of a packed buffer; true when it was consumed exactly.
    // Entries taken before a malformed part stay set.
    virtual bool unpack(unsigned char const* buffer, unsigned int size) = 0;
    // Writes the records and the end record; the bytes written, 0 when a
    // write failed.
    virtual unsigned int write(FILE* file) = 0;
    // Reads records up to the end record, inserting each (an earlier key
    // wins); the bytes of the accepted records plus the end record, 0 at the
    // end of the file. Errors end the message early with a log line.
    virtual unsigned int read(FILE* file) = 0;
    // One line per entry: key "=" then " " and each byte in decimal, or "#"
    // and the length when the value is longer than 31 bytes.
    virtual void dump(ostream& out) = 0;
    // Appends the keys whose last set or insert was refused for the record
    // limits (the key keeps its earlier value, if any), until a set of the
    // key fits or the key is erased.
    virtual void refusedKeys(vector<string>& keys) = 0;
};

// A new, empty message (count 0).
IMessage* createMessage();

// Values. A missing key (a null pointer from get) unpacks as false.
string packData(string const& text);
// 4 bytes, little-endian.
string packData(unsigned int number);
bool unpackData(string const* value, string& out);
// The number of a 4-byte value; a value of another length reads as 0.
bool unpackData(string const* value, unsigned int& out);
// One byte per element (its low 8 bits).
string packArray8(vector<unsigned int> const& numbers);
// packArray16 and packArray32 (two and four bytes per element, little-endian)
// come with uik/pack.h.
bool unpackArray8(string const* value, vector<unsigned int>& numbers);
// A trailing odd byte is ignored.
bool unpackArray16(string const* value, vector<unsigned int>& numbers);
// A trailing partial word is ignored.
bool unpackArray32(string const* value, vector<unsigned int>& numbers);
