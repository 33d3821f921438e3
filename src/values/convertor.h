// The value convertor: the one interface through which a field value is turned
// into text and back, checked, ordered, grouped and described. A convertor is
// handed a pointer to the first byte of a value whose representation its kind
// fixes; it knows nothing of where the value lives. Kinds are made by factory
// functions (see the other headers of this folder) that return them with a
// reference count of 0.
#pragma once

#include "base/reference.h"
#include "base/string.h"

class Notifier;

// The interface id that a convertor answers with itself.
const unsigned int CONVERTOR_ID = 210;
// The interface id of an enumeration (answered by some convertors).
const unsigned int ENUM_ID = 200;
// The category of a value that belongs to no group.
const unsigned int NO_CATEGORY = 0xFFFFFFFFu;

class IConvertor : public virtual IBase {
public:
    // Itself for 210, null for every other id; the enumeration kinds also
    // answer 200 with their enumeration.
    void* cast(unsigned int id) override;

    // The display text of the value.
    virtual string toString(void const* value) = 0;
    // Parses the text and stores the result. Callers pass only text that
    // isValid accepted.
    virtual void fromString(void* value, string const& text) = 0;
    // The text parses and the result lies within the kind's limits.
    virtual bool isValid(string const& text) = 0;
    // False for kinds that only show values and read no text at all: a
    // field over one is shown read-only, never as an editor that cannot
    // be valid.
    virtual bool readsText() { return true; }
    // False for the kind's "not set" value.
    virtual bool hasValue(void const* value) = 0;
    // False here; optional wrappers answer the negation of hasValue.
    virtual bool isNone(void const* value);
    // An explanatory text for a field text; empty here.
    virtual string hint(string const& text);
    // Writes the kind's initial value.
    virtual void setDefault(void* value) = 0;
    // Writes the kind's "not set" value; here the same as setDefault.
    virtual void setNone(void* value);
    // The expected input as a lower-case noun phrase ("integer", "text").
    virtual string describe() = 0;
    // Fires when the texts change without the value changing; null when they
    // never do. The caller does not take ownership.
    virtual Notifier* getNotifier();
    // The strict order of table rows by this field.
    virtual bool less(void const* a, void const* b) = 0;
    // A number whose order is exactly less's (less(a, b) when key(a) <
    // key(b), and equal keys for values neither is less than), so that a
    // table can keep it beside its rows and compare without the row; false
    // here, for orders that are not a number's.
    virtual bool orderKey(void const* value, unsigned long long* key);
    // The group key for "Show Categories"; 0xFFFFFFFF here.
    virtual unsigned int category(void const* value);
    // The header text of the value's group; toString here.
    virtual string categoryName(void const* value);
    // The font style of the value's cell: 0 normal, 1 bold, 2 italic.
    virtual int textStyle(void const* value);
};

// Two unsigned 32-bit words: a range's ends, a date and a time of day...
struct NumberPair {
    unsigned int first;
    unsigned int second;
};

// By the first words, then by the second.
bool numPairLess(NumberPair* a, NumberPair* b);

// The value in a radix from 2 to 36 (lower-case letters above 9); any other
// radix prints decimal.
string number2string(unsigned int value, unsigned int radix);
// Signed decimal.
string integer2string(int value);
// "decimal", "hexadecimal", "binary", or "<n> base".
string radixName(unsigned int radix);
// A byte count in b, kb (hundredths of a KiB) or Mb (hundredths of a MiB),
// after the prefix; empty for 0.
string sizeToString(char const* prefix, unsigned int bytes);
// A number whose unsigned order is the order of versions ("6.49beta3" before
// "6.49rc1" before "6.49" before "6.49.1"); 0 for a text that is no version.
unsigned int versionNumber(string const& text);
// A copy with every character lower-cased (C locale).
string lowerCopy(string const& text);
// A notifier that forwards listeners to both notifiers; either may be null,
// and then the other is returned itself. A new combined notifier comes with a
// count of 0 and holds one reference on each part.
Notifier* combineNotifiers(Notifier* a, Notifier* b);
