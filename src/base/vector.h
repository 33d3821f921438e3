// The system's sequence container: an untyped core (vector_base) that keeps
// one realloc'd heap block between two pointers, a thin typed layer over it,
// and the byte buffer vector<unsigned char> with out-of-line operations.
//
// Elements are relocated by realloc and memmove, never by their constructors,
// so an element type must survive being moved as bytes (string, Reference,
// vector and plain values all do). The capacity is read back from the heap.
#pragma once

#include "base/heap.h"
#include "base/string.h"

#include <initializer_list>
#include <new>
#include <type_traits>

class vector_base {
public:
    vector_base() : m_begin(nullptr), m_end(nullptr) {}
    ~vector_base();
    vector_base(vector_base const&) = delete;
    vector_base& operator=(vector_base const&) = delete;

    void swap(vector_base& other);
    // Grows the block to hold n bytes (rounded up to 8); contents and size stay.
    void reserve_raw(unsigned int n, unsigned int elementSize);
    // Opens a gap of count elements at pos; returns the gap's start in the
    // (possibly moved) block. The gap's bytes are left for the caller.
    void* insert_raw(void* pos, unsigned int count, unsigned int elementSize);
    // Moves the bytes from last to end down to first; returns first.
    void* erase_raw(void* first, void* last);

    unsigned int byteSize() const { return static_cast<unsigned int>(m_end - m_begin); }
    unsigned int byteCapacity() const { return blockSize(m_begin); }

protected:
    // Lends blocks of a parsed message's arena to vectors (base/arena.h).
    friend class Arena;

    // The doubling growth of push_back: room for max(2 x count, 1) elements.
    void growForPush(unsigned int elementSize);
    // count x elementSize, stopping the process when it passes 32 bits.
    static unsigned int bytesFor(unsigned int count, unsigned int elementSize);
    bool holds(void const* p) const {
        return m_begin && static_cast<unsigned char const*>(p) >= m_begin &&
               static_cast<unsigned char const*>(p) < m_end;
    }

    unsigned char* m_begin;
    unsigned char* m_end;
};

// Element types whose push_back of a non-const lvalue moves it in: a pushed
// string hands its block to the vector and is left empty.
template <class T> struct vector_push_moves : std::false_type {};
template <> struct vector_push_moves<string> : std::true_type {};

template <class T> class vector : public vector_base {
public:
    typedef T value_type;
    typedef T* iterator;
    typedef T const* const_iterator;

    vector() {}
    explicit vector(unsigned int n) { resize(n); }
    vector(unsigned int n, T const& value) { insert(end(), n, value); }
    vector(T const* first, T const* last) { insert(end(), first, last); }
    vector(std::initializer_list<T> items) { insert(end(), items.begin(), items.end()); }
    vector(vector const& other) { insert(end(), other.begin(), other.end()); }
    vector(vector&& other) { vector_base::swap(other); }
    ~vector() { destroy(begin(), end()); }

    vector& operator=(vector const& other) {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    vector& operator=(vector&& other) {
        if (this != &other) {
            clear();
            vector_base::swap(other);
        }
        return *this;
    }

    unsigned int size() const { return byteSize() / sizeof(T); }
    unsigned int capacity() const { return byteCapacity() / sizeof(T); }
    bool empty() const { return m_begin == m_end; }

    iterator begin() { return reinterpret_cast<T*>(m_begin); }
    iterator end() { return reinterpret_cast<T*>(m_end); }
    const_iterator begin() const { return reinterpret_cast<T const*>(m_begin); }
    const_iterator end() const { return reinterpret_cast<T const*>(m_end); }
    T* data() { return begin(); }
    T const* data() const { return begin(); }
    T& operator[](unsigned int i) { return begin()[i]; }
    T const& operator[](unsigned int i) const { return begin()[i]; }
    T& front() { return *begin(); }
    T const& front() const { return *begin(); }
    T& back() { return end()[-1]; }
    T const& back() const { return end()[-1]; }

    void reserve(unsigned int n) { reserve_raw(bytesFor(n, sizeof(T)), sizeof(T)); }

    void push_back(T const& value) { emplaceBack(value); }
    void push_back(T&& value) { emplaceBack(static_cast<T&&>(value)); }
    // A non-const lvalue: copied, or moved in for the types that ask for it.
    void push_back(T& value) {
        if constexpr (vector_push_moves<T>::value)
            emplaceBack(static_cast<T&&>(value));
        else
            emplaceBack(static_cast<T const&>(value));
    }
    void pop_back() {
        m_end -= sizeof(T);
        end()->~T();
    }

    iterator insert(iterator pos, T const& value) { return insert(pos, 1, value); }
    iterator insert(iterator pos, unsigned int n, T const& value) {
        if (holds(&value))
            return insertCopyOf(pos, n, value);
        T* gap = static_cast<T*>(insert_raw(pos, n, sizeof(T)));
        for (unsigned int i = 0; i < n; ++i)
            new (gap + i) T(value);
        return gap;
    }
    // Inserting one of the vector's own elements goes through a copy, kept
    // out of line: inlined, the copy's release followed by the caller's
    // own release of a counted object reads to GCC as a use after free.
    [[gnu::noinline]] iterator insertCopyOf(iterator pos, unsigned int n, T const& value) {
        T copy(value);
        return insert(pos, n, copy);
    }
    iterator insert(iterator pos, T const* first, T const* last) {
        if (first != last && holds(first)) {
            vector copy(first, last);
            return insert(pos, copy.begin(), copy.end());
        }
        unsigned int n = static_cast<unsigned int>(last - first);
        T* gap = static_cast<T*>(insert_raw(pos, n, sizeof(T)));
        for (unsigned int i = 0; i < n; ++i)
            new (gap + i) T(first[i]);
        return gap;
    }

    iterator erase(iterator first, iterator last) {
        destroy(first, last);
        return static_cast<T*>(erase_raw(first, last));
    }
    iterator erase(iterator pos) { return erase(pos, pos + 1); }
    void clear() { erase(begin(), end()); }

    void assign(T const* first, T const* last) {
        if (first != last && holds(first)) {
            vector copy(first, last);
            assign(copy.begin(), copy.end());
            return;
        }
        clear();
        insert(begin(), first, last);
    }
    void assign(unsigned int n, T const& value) {
        T copy(value);
        clear();
        insert(begin(), n, copy);
    }
    void resize(unsigned int n, T const& value = T()) {
        unsigned int count = size();
        if (n > count)
            insert(end(), n - count, value);
        else
            erase(begin() + n, end());
    }
    void swap(vector& other) { vector_base::swap(other); }

private:
    template <class V> void emplaceBack(V&& value) {
        if (byteSize() + sizeof(T) > byteCapacity()) {
            if (holds(&value)) {
                // The value lives in the block that is about to move.
                T copy(static_cast<V&&>(value));
                growForPush(sizeof(T));
                new (m_end) T(static_cast<T&&>(copy));
                m_end += sizeof(T);
                return;
            }
            growForPush(sizeof(T));
        }
        new (m_end) T(static_cast<V&&>(value));
        m_end += sizeof(T);
    }
    static void destroy(T* first, T* last) {
        if constexpr (!std::is_trivially_destructible<T>::value) {
            for (T* p = first; p != last; ++p)
                p->~T();
        }
    }
};

// The byte buffer of the whole system.
template <> class vector<unsigned char> : public vector_base {
public:
    typedef unsigned char value_type;
    typedef unsigned char* iterator;
    typedef unsigned char const* const_iterator;

    vector() {}
    // n zero bytes.
    explicit vector(unsigned int n);
    vector(unsigned int n, unsigned char const& value);
    vector(unsigned char const* first, unsigned char const* last);
    vector(std::initializer_list<unsigned char> bytes);
    vector(vector const& other);
    // The min(other.size() - pos, n) bytes from pos.
    vector(vector const& other, unsigned int pos, unsigned int n);
    vector(vector&& other) { vector_base::swap(other); }
    ~vector();

    vector& operator=(vector const& other);
    vector& operator=(vector&& other);

    unsigned int size() const { return byteSize(); }
    unsigned int capacity() const { return byteCapacity(); }
    bool empty() const { return m_begin == m_end; }
    iterator begin() { return m_begin; }
    iterator end() { return m_end; }
    const_iterator begin() const { return m_begin; }
    const_iterator end() const { return m_end; }
    unsigned char* data() { return m_begin; }
    unsigned char const* data() const { return m_begin; }
    unsigned char& operator[](unsigned int i) { return m_begin[i]; }
    unsigned char operator[](unsigned int i) const { return m_begin[i]; }
    unsigned char& front() { return *m_begin; }
    unsigned char front() const { return *m_begin; }
    unsigned char& back() { return m_end[-1]; }
    unsigned char back() const { return m_end[-1]; }

    // A fresh block for n bytes with begin = end at its start (null for 0);
    // the previous block is not freed (constructors only).
    void alloc_int(unsigned int n);
    // Grows the block to hold n bytes (rounded up to 8); the size stays.
    void reserve_int(unsigned int n);
    void reserve(unsigned int n) { reserve_int(n); }
    // reserve_int, then zeroes every byte from the end to the block's end.
    void reserveZeroed(unsigned int n);
    // Opens a gap of n bytes at pos; returns its start in the (moved) block.
    unsigned char* openGap(unsigned char* pos, unsigned int n);

    unsigned char* insert(unsigned char* pos, unsigned char const* first,
                          unsigned char const* last);
    unsigned char* insert(unsigned char* pos, unsigned int n, unsigned char const& value);
    unsigned char* insert(unsigned char* pos, unsigned char const& value) {
        return insert(pos, 1, value);
    }
    void assign(unsigned char const* first, unsigned char const* last);
    void assign(unsigned int n, unsigned char const& value);
    unsigned char* erase(unsigned char* first, unsigned char* last);
    unsigned char* erase(unsigned char* pos) { return erase(pos, pos + 1); }
    void resize(unsigned int n, unsigned char const& value = 0);
    void push_back(unsigned char const& value);
    void pop_back() { --m_end; }
    void clear() { m_end = m_begin; }
    void swap(vector& other) { vector_base::swap(other); }
};

bool operator==(vector<unsigned char> const& a, vector<unsigned char> const& b);
inline bool operator!=(vector<unsigned char> const& a, vector<unsigned char> const& b) {
    return !(a == b);
}
