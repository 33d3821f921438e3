// Value tests, device facts and the two combinations. Texts are kept as the
// descriptor gave them (NUL-terminated heap copies) and compared exactly:
// equal length and equal bytes.
#include "gen/predicate_kinds.h"

#include "base/stream.h"
#include "base/string.h"
#include "data/login_info.h"
#include "gen/addons.h"

#include <stdlib.h>

namespace {

// Holds for no value and no device; every faulty node ends as one of these.
class PNever : public Predicate {
public:
    bool test(void const*) override { return false; }
};

// --- value tests ---

class PBool : public Predicate {
public:
    // The value is read as one byte and holds only when it is exactly 1 for true or 0 for false,
    // so a byte of 2 fails both.
    explicit PBool(bool value) : Predicate(PRED_BYTE), m_value(value) {}
    bool test(void const* value) override {
        return value && *static_cast<unsigned char const*>(value) == (m_value ? 1 : 0);
    }

private:
    bool m_value;
};

class PNumber : public Predicate {
public:
    explicit PNumber(vector<unsigned int> const& values) : Predicate(PRED_U32), m_values(values) {}
    // Holds when the 32-bit value is any listed number: with {3, 7}, a value of 7 holds and 5
    // fails; an empty list never holds.
    bool test(void const* value) override {
        if (!value)
            return false;
        unsigned int number = *static_cast<unsigned int const*>(value);
        for (unsigned int listed : m_values) {
            if (listed == number)
                return true;
        }
        return false;
    }

private:
    vector<unsigned int> m_values;
};

class PNumArrayAny : public Predicate {
public:
    explicit PNumArrayAny(unsigned int value) : Predicate(PRED_U32_LIST), m_value(value) {}
    // Here the value is the address of a vector of 32-bit numbers; it holds when any element
    // equals the number, and an empty vector fails.
    bool test(void const* value) override {
        if (!value)
            return false;
        for (unsigned int element : *static_cast<vector<unsigned int> const*>(value)) {
            if (element == m_value)
                return true;
        }
        return false;
    }

private:
    unsigned int m_value;
};

class PBitmap : public Predicate {
public:
    PBitmap(unsigned int mask, unsigned int value)
        : Predicate(PRED_U32), m_mask(mask), m_value(value) {}
    // Only the masked bits are compared: with mask 0x0C and value 0x04, a field of 0x05 gives 0x04
    // and holds, while 0x0C fails; a value with a bit outside the mask never holds.
    bool test(void const* value) override {
        return value && (*static_cast<unsigned int const*>(value) & m_mask) == m_value;
    }

private:
    unsigned int m_mask;
    unsigned int m_value;
};

// The kinds that hold one text. Without a text they never hold.
class TextPredicate : public Predicate {
public:
    // Takes the text and frees it with free() on destruction; test checks for a null text before
    // holds runs, so the kinds below read text() without checking it.
    TextPredicate(PredicateValue reads, char* text) : Predicate(reads), m_text(text) {}
    ~TextPredicate() override { free(m_text); }
    bool test(void const* value) override { return m_text && holds(value); }

protected:
    virtual bool holds(void const* value) = 0;
    bool equals(string const& s) const { return s == m_text; }
    char const* text() const { return m_text; }

private:
    char* m_text;
};

class PString : public TextPredicate {
public:
    explicit PString(char* text) : TextPredicate(PRED_STRING, text) {}

private:
    // The value is the address of a string.
    bool holds(void const* value) override {
        return value && equals(*static_cast<string const*>(value));
    }
};

// --- device facts ---

class PAddon : public TextPredicate {
public:
    explicit PAddon(char* name) : TextPredicate(PRED_ANY, name) {}

private:
    // Ignores the value and asks the add-on list for the name.
    bool holds(void const*) override { return hasAddon(string(text())); }
};

class PArch : public TextPredicate {
public:
    explicit PArch(char* text) : TextPredicate(PRED_ANY, text) {}

private:
    // Compares the text with the board's architecture.
    bool holds(void const*) override { return equals(boardArch); }
};

// The family is asked first, so one descriptor line can gate a whole family
// while another names a single board.
class PBoard : public TextPredicate {
public:
    explicit PBoard(char* text) : TextPredicate(PRED_ANY, text) {}

private:
    bool holds(void const*) override { return equals(boardFamily) || equals(boardName); }
};

class PDaughterboard : public TextPredicate {
public:
    explicit PDaughterboard(char* text) : TextPredicate(PRED_ANY, text) {}

private:
    // Compares the text with the daughterboard name.
    bool holds(void const*) override { return equals(daughter); }
};

class PBrisklay : public Predicate {
public:
    explicit PBrisklay(unsigned int bit) : m_bit(bit) {}
    // The bit number is taken modulo 32, so bit 33 tests bit 1 of blCaps.
    bool test(void const*) override { return (blCaps >> (m_bit % 32)) & 1; }

private:
    unsigned int m_bit;
};

// The descriptor asks whether this client reads it.
class PTolvex : public Predicate {
public:
    bool test(void const*) override { return true; }
};

// --- combinations ---

class POr : public Predicate {
public:
    // Takes its parts and deletes them with itself; its reads kind comes from makeOrPredicate, and
    // an empty list never holds.
    POr(PredicateValue reads, vector<Predicate*> const& parts) : Predicate(reads), m_parts(parts) {}
    ~POr() override {
        for (Predicate* part : m_parts)
            delete part;
    }
    bool test(void const* value) override {
        // The first part that holds ends the test; the parts after it are not tested.
        for (Predicate* part : m_parts) {
            if (part->test(value))
                return true;
        }
        return false;
    }

private:
    vector<Predicate*> m_parts;
};

class PNot : public Predicate {
public:
    // Reads what its part reads, so a slot check made for the part still fits the negation; the
    // part must not be null, which makeNotPredicate ensures.
    explicit PNot(Predicate* part) : Predicate(part->reads()), m_part(part) {}
    ~PNot() override { delete m_part; }
    bool test(void const* value) override { return !m_part->test(value); }

private:
    Predicate* m_part;
};

// Names a value kind for the mixing log line only.
char const* valueName(PredicateValue value) {
    switch (value) {
    case PRED_BYTE:
        return "bool";
    case PRED_U32:
        return "number";
    case PRED_U32_LIST:
        return "number array";
    case PRED_STRING:
        return "string";
    case PRED_OBJECT:
        return "object";
    default:
        return "nothing";
    }
}

} // namespace

Predicate* makeNeverPredicate() {
    return new PNever;
}

Predicate* makeBoolPredicate(bool value) {
    return new PBool(value);
}

Predicate* makeNumberPredicate(vector<unsigned int> const& values) {
    return new PNumber(values);
}

Predicate* makeNumArrayAnyPredicate(unsigned int value) {
    return new PNumArrayAny(value);
}

Predicate* makeBitmapPredicate(unsigned int mask, unsigned int value) {
    return new PBitmap(mask, value);
}

Predicate* makeStringPredicate(char* text) {
    return new PString(text);
}

Predicate* makeAddonPredicate(char* name) {
    return new PAddon(name);
}

Predicate* makeArchPredicate(char* text) {
    return new PArch(text);
}

Predicate* makeBoardPredicate(char* text) {
    return new PBoard(text);
}

Predicate* makeDaughterboardPredicate(char* text) {
    return new PDaughterboard(text);
}

Predicate* makeBrisklayPredicate(unsigned int bit) {
    return new PBrisklay(bit);
}

Predicate* makeTolvexPredicate() {
    return new PTolvex;
}

Predicate* makeOrPredicate(vector<Predicate*> const& parts) {
    // Parts that read anything fit every kind; the first part with a kind of its own sets it, and
    // a part of a second kind ends the build. Bool and addon parts make an or that reads a byte;
    // bool and number parts log "pred or mixes bool and number values", delete every part and
    // never hold.
    PredicateValue reads = PRED_ANY;
    for (Predicate* part : parts) {
        if (part->reads() == PRED_ANY || part->reads() == reads)
            continue;
        if (reads == PRED_ANY) {
            reads = part->reads();
            continue;
        }
        logStream << "pred or mixes " << valueName(reads) << " and " << valueName(part->reads())
                  << " values" << endl;
        for (Predicate* p : parts)
            delete p;
        return new PNever;
    }
    return new POr(reads, parts);
}

Predicate* makeNotPredicate(Predicate* part) {
    // A missing part gives a predicate that never holds.
    if (!part)
        return new PNever;
    return new PNot(part);
}
