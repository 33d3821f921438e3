// The system's linked list: an untyped circular doubly linked core with a
// heap sentinel (list_base) and the typed layer list<T>. The list stores no
// count; the sentinel lives on the heap, so a list may be moved as bytes.
#pragma once

#include "base/heap.h"

#include <initializer_list>
#include <new>
#include <stdlib.h>

class list_base {
public:
    struct node {
        node* next;
        node* prev;
    };

    list_base();
    // Frees the sentinel; the typed owner destroys the nodes first.
    ~list_base();
    list_base(list_base const&) = delete;
    list_base& operator=(list_base const&) = delete;

    node* sentinel() const { return m_sentinel; }
    node* first() const { return m_sentinel->next; }
    bool empty() const { return m_sentinel->next == m_sentinel; }

    // Links n in before position.
    static void hook(node* n, node* position);
    // Unlinks [first, last) by joining first's predecessor with last; returns last.
    static node* unhook(node* first, node* last);
    // Unlinks one node; returns its successor.
    static node* unhook(node* n);
    // Walks from the first node, counting steps down, until steps is 0 or the
    // sentinel is reached; steps then holds how many steps were missing.
    node* advance(unsigned int& steps) const;
    // Moves [first, last) before position; nothing when position is first or
    // last. The position must not lie inside the run.
    static void splice(node* position, node* first, node* last);
    // Swaps next and prev in every node of the ring, the sentinel included.
    static void reverse(node* sentinel);
    void swap(list_base& other);

protected:
    node* m_sentinel;
};

template <class T> class list : public list_base {
    struct item : node {
        template <class V> explicit item(V&& v) : value(static_cast<V&&>(v)) {}
        T value;
    };

public:
    class iterator {
    public:
        iterator() : m_node(nullptr) {}
        explicit iterator(node* n) : m_node(n) {}
        T& operator*() const { return static_cast<item*>(m_node)->value; }
        T* operator->() const { return &static_cast<item*>(m_node)->value; }
        iterator& operator++() {
            m_node = m_node->next;
            return *this;
        }
        iterator& operator--() {
            m_node = m_node->prev;
            return *this;
        }
        bool operator==(iterator const& other) const { return m_node == other.m_node; }
        bool operator!=(iterator const& other) const { return m_node != other.m_node; }
        node* get() const { return m_node; }

    private:
        node* m_node;
    };
    typedef iterator const_iterator;

    list() {}
    list(std::initializer_list<T> items) {
        for (T const& v : items)
            push_back(v);
    }
    list(list const& other) {
        for (T const& v : other)
            push_back(v);
    }
    list(list&& other) { list_base::swap(other); }
    ~list() { clear(); }
    list& operator=(list const& other) {
        if (this != &other) {
            list copy(other);
            list_base::swap(copy);
        }
        return *this;
    }
    list& operator=(list&& other) {
        if (this != &other) {
            clear();
            list_base::swap(other);
        }
        return *this;
    }

    iterator begin() const { return iterator(m_sentinel->next); }
    iterator end() const { return iterator(m_sentinel); }
    // Counts the nodes.
    unsigned int size() const {
        unsigned int n = 0;
        for (node* at = m_sentinel->next; at != m_sentinel; at = at->next)
            ++n;
        return n;
    }
    T& front() const { return *begin(); }
    T& back() const { return *iterator(m_sentinel->prev); }

    iterator insert(iterator position, T const& value) { return emplace(position, value); }
    iterator insert(iterator position, T&& value) {
        return emplace(position, static_cast<T&&>(value));
    }
    void push_back(T const& value) { emplace(end(), value); }
    void push_back(T&& value) { emplace(end(), static_cast<T&&>(value)); }
    void push_front(T const& value) { emplace(begin(), value); }
    void push_front(T&& value) { emplace(begin(), static_cast<T&&>(value)); }

    iterator erase(iterator position) {
        node* next = unhook(position.get());
        destroy(position.get());
        return iterator(next);
    }
    iterator erase(iterator first, iterator last) {
        while (first != last)
            first = erase(first);
        return last;
    }
    void pop_front() { erase(begin()); }
    void pop_back() { erase(iterator(m_sentinel->prev)); }
    void clear() { erase(begin(), end()); }

    // The element index steps from the front, or end() when there are fewer.
    iterator at(unsigned int index) const {
        unsigned int steps = index;
        return iterator(advance(steps));
    }
    // Moves all of other's elements before position.
    void splice(iterator position, list& other) {
        if (&other != this && !other.empty())
            list_base::splice(position.get(), other.first(), other.sentinel());
    }
    // Moves [first, last) (from this or another list) before position.
    void splice(iterator position, iterator first, iterator last) {
        list_base::splice(position.get(), first.get(), last.get());
    }
    void reverse() { list_base::reverse(m_sentinel); }
    // Removes every element equal to the value; returns how many went.
    unsigned int remove(T const& value) {
        unsigned int removed = 0;
        for (iterator at = begin(); at != end();) {
            if (*at == value) {
                at = erase(at);
                ++removed;
            } else {
                ++at;
            }
        }
        return removed;
    }
    void swap(list& other) { list_base::swap(other); }

private:
    template <class V> iterator emplace(iterator position, V&& value) {
        void* block = malloc(sizeof(item));
        if (!block)
            fatalAbort("list node out of memory");
        item* n = new (block) item(static_cast<V&&>(value));
        hook(n, position.get());
        return iterator(n);
    }
    static void destroy(node* n) {
        static_cast<item*>(n)->~item();
        free(n);
    }
};
