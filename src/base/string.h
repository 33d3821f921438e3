// The system's text type: an 8-bit byte string held as one pointer to a heap
// block {32-bit length, characters, NUL}. Copies are deep; a default or
// moved-from string points at one shared read-only empty block. Blocks grow
// to exactly what an operation needs (rounded to 8 bytes, at least 15
// characters when grown by reserve; an assignment takes just its length, as a
// table's million names then take one 16-byte block each, not 24); the
// capacity is read back from the heap.
#pragma once

template <class T> class vector;

class string {
public:
    typedef char* iterator;
    typedef char const* const_iterator;
    // Returned by the searches when nothing is found; also "to the end" as a count.
    static constexpr unsigned int npos = 0xFFFFFFFFu;

    // --- construction, destruction and storage ---
    string() : m_block(const_cast<unsigned int*>(s_emptyBlock)) {}
    string(char const* text);
    string(char const* bytes, unsigned int n);
    string(char const* first, char const* last);
    string(unsigned int n, char c);
    string(string const& other);
    string(string const& other, unsigned int pos, unsigned int n = npos);
    string(string&& other) : m_block(other.m_block) { other.m_block = emptyBlock(); }
    ~string();

    string& operator=(string const& other);
    string& operator=(string&& other);
    string& operator=(char const* text) { return assign(text); }

    unsigned int length() const { return m_block[0]; }
    unsigned int size() const { return m_block[0]; }
    bool empty() const { return m_block[0] == 0; }
    char const* c_str() const { return chars(); }
    char const* data() const { return chars(); }
    // Writable characters; the string must own a heap block (see reserve).
    char* data() { return chars(); }

    iterator begin() { return chars(); }
    iterator end() { return chars() + length(); }
    const_iterator begin() const { return chars(); }
    const_iterator end() const { return chars() + length(); }
    char& operator[](unsigned int i) { return chars()[i]; }
    char operator[](unsigned int i) const { return chars()[i]; }

    // Makes the capacity at least n; owning a heap block afterwards even for 0.
    string& reserve(unsigned int n);
    unsigned int capacity() const;
    string& clear();
    void swap(string& other);

    // --- appending ---
    string& append(char const* first, char const* last);
    string& append(string const& s);
    string& append(string const& s, unsigned int pos, unsigned int n);
    string& append(char const* bytes, unsigned int n);
    string& append(char const* text);
    string& append(unsigned int n, char c);
    string& push_back(char c);
    string& operator+=(string const& s) { return append(s); }
    string& operator+=(char const* text) { return append(text); }
    string& operator+=(char c) { return push_back(c); }

    // --- assigning ---
    string& assign(char const* first, char const* last);
    string& assign(string const& s);
    string& assign(string const& s, unsigned int pos, unsigned int n);
    string& assign(char const* bytes, unsigned int n);
    string& assign(char const* text);
    string& assign(unsigned int n, char c);

    // --- inserting (at an index; the part form takes n unchanged) ---
    string& insert(unsigned int pos, unsigned int n, char c);
    string& insert(unsigned int pos, string const& s);
    string& insert(unsigned int pos, string const& s, unsigned int spos, unsigned int n);
    string& insert(unsigned int pos, char const* bytes, unsigned int n);
    string& insert(unsigned int pos, char const* text);
    // --- inserting (at a pointer into the characters) ---
    string& insert(iterator p, char c);
    string& insert(iterator p, unsigned int n, char c);
    string& insert(iterator p, char const* first, char const* last);

    // --- removing and cutting ---
    string& erase(iterator p);
    string& erase(iterator first, iterator last);
    string& erase(unsigned int pos, unsigned int n = npos);
    string& resize(unsigned int n, char c = '\0');

    // --- replacing: target as pos and n (n clamped) ---
    string& replace(unsigned int pos, unsigned int n, char const* first, char const* last);
    string& replace(unsigned int pos, unsigned int n, string const& s);
    string& replace(unsigned int pos, unsigned int n, string const& s, unsigned int spos,
                    unsigned int sn);
    string& replace(unsigned int pos, unsigned int n, char const* bytes, unsigned int count);
    string& replace(unsigned int pos, unsigned int n, char const* text);
    string& replace(unsigned int pos, unsigned int n, unsigned int count, char c);
    // --- replacing: target as a pointer range ---
    string& replace(iterator first, iterator last, char const* sfirst, char const* slast);
    string& replace(iterator first, iterator last, string const& s);
    string& replace(iterator first, iterator last, string const& s, unsigned int spos,
                    unsigned int sn);
    string& replace(iterator first, iterator last, char const* bytes, unsigned int count);
    string& replace(iterator first, iterator last, char const* text);
    string& replace(iterator first, iterator last, unsigned int count, char c);
    // Every occurrence of from, left to right; the inserted text is not rescanned.
    string& replaceAll(string const& from, string const& to);

    string substr(unsigned int pos = 0, unsigned int n = npos) const;
    // Copies min(length - pos, n) characters to dest (no NUL); returns that count.
    unsigned int copy(char* dest, unsigned int n, unsigned int pos = 0) const;
    // The pieces between the separators: separators + 1 pieces, some maybe empty.
    vector<string> split(char separator) const;

    // --- searching: an index, or npos ---
    unsigned int find(char c, unsigned int pos = 0) const;
    unsigned int find(char const* bytes, unsigned int pos, unsigned int n) const;
    unsigned int find(char const* text, unsigned int pos = 0) const;
    unsigned int find(string const& s, unsigned int pos = 0) const;
    unsigned int rfind(char c, unsigned int pos = npos) const;
    unsigned int rfind(char const* bytes, unsigned int pos, unsigned int n) const;
    unsigned int rfind(char const* text, unsigned int pos = npos) const;
    unsigned int rfind(string const& s, unsigned int pos = npos) const;
    unsigned int find_first_of(char const* set, unsigned int pos, unsigned int n) const;
    unsigned int find_first_of(char const* set, unsigned int pos = 0) const;
    unsigned int find_first_of(string const& set, unsigned int pos = 0) const;
    unsigned int find_last_of(char const* set, unsigned int pos, unsigned int n) const;
    unsigned int find_last_of(char const* set, unsigned int pos = npos) const;
    unsigned int find_last_of(string const& set, unsigned int pos = npos) const;
    unsigned int find_first_not_of(char const* set, unsigned int pos, unsigned int n) const;
    unsigned int find_first_not_of(char const* set, unsigned int pos = 0) const;
    unsigned int find_first_not_of(string const& set, unsigned int pos = 0) const;
    unsigned int find_first_not_of(char c, unsigned int pos = 0) const;
    unsigned int find_last_not_of(char const* set, unsigned int pos, unsigned int n) const;
    unsigned int find_last_not_of(char const* set, unsigned int pos = npos) const;
    unsigned int find_last_not_of(string const& set, unsigned int pos = npos) const;
    unsigned int find_last_not_of(char c, unsigned int pos = npos) const;

    // --- comparing: -1, 0 or 1; bytes compare as signed 8-bit values ---
    int compare(string const& s) const;
    int compare(char const* bytes, unsigned int n) const;
    int compare(char const* text) const;
    int compare(unsigned int pos, unsigned int n, char const* bytes, unsigned int count) const;
    int compare(unsigned int pos, unsigned int n, char const* text) const;

    // Allocates a block for n characters and writes length 0 and a NUL into it;
    // does not free the previous block (constructors only).
    void allocateBlock(unsigned int n);

private:
    // Lends blocks of a parsed message's arena to strings (base/arena.h).
    friend class Arena;

    static unsigned int const s_emptyBlock[2];
    static unsigned int* emptyBlock() { return const_cast<unsigned int*>(s_emptyBlock); }
    bool ownsBlock() const { return m_block != s_emptyBlock; }
    char* chars() const { return reinterpret_cast<char*>(m_block + 1); }
    void setLength(unsigned int n);
    // Room for n characters in place of the text: a new block is exactly
    // that size, since text that is replaced whole is seldom grown after.
    void fit(unsigned int n);
    bool aliases(char const* p) const;
    char* openGap(unsigned int pos, unsigned int k);
    string& replaceRange(unsigned int pos, unsigned int k, char const* src, unsigned int m);
    string& replaceFill(unsigned int pos, unsigned int k, unsigned int m, char c);

    // The block: m_block[0] is the length, the characters follow.
    unsigned int* m_block;
};

bool operator==(string const& a, string const& b);
bool operator==(string const& a, char const* b);
inline bool operator==(char const* a, string const& b) {
    return b == a;
}
inline bool operator!=(string const& a, string const& b) {
    return !(a == b);
}
inline bool operator!=(string const& a, char const* b) {
    return !(a == b);
}
inline bool operator!=(char const* a, string const& b) {
    return !(b == a);
}
inline bool operator<(string const& a, string const& b) {
    return a.compare(b) < 0;
}
inline bool operator>(string const& a, string const& b) {
    return a.compare(b) > 0;
}
inline bool operator<=(string const& a, string const& b) {
    return a.compare(b) <= 0;
}
inline bool operator>=(string const& a, string const& b) {
    return a.compare(b) >= 0;
}

string operator+(string const& a, string const& b);
string operator+(string const& a, char const* b);
string operator+(char const* a, string const& b);
string operator+(string const& a, char b);

inline void swap(string& a, string& b) {
    a.swap(b);
}

// Whether the text starts with the prefix, ASCII letters compared without
// their case.
bool startsWithIgnoringCase(string const& text, char const* prefix);

// Decimal text of a 32-bit value.
string toString(int value);
string toString(unsigned int value);
