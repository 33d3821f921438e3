// The untyped linked-list core: hooking, unhooking, walking and splicing.
#include "base/list.h"

#include <stdlib.h>

// An empty list is the sentinel pointing to itself both ways. A failed allocation aborts instead
// of leaving a list without a sentinel.
list_base::list_base() {
    void* block = malloc(sizeof(node));
    if (!block)
        fatalAbort("list_base::list_base out of memory");
    m_sentinel = static_cast<node*>(block);
    m_sentinel->next = m_sentinel;
    m_sentinel->prev = m_sentinel;
}

list_base::~list_base() {
    free(m_sentinel);
}

// position->prev is read before it is overwritten; the order of the last two assignments matters.
void list_base::hook(node* n, node* position) {
    n->next = position;
    n->prev = position->prev;
    position->prev->next = n;
    position->prev = n;
}

// The removed nodes keep their own links, so the caller must relink them or destroy them.
list_base::node* list_base::unhook(node* first, node* last) {
    node* before = first->prev;
    before->next = last;
    last->prev = before;
    return last;
}

list_base::node* list_base::unhook(node* n) {
    return unhook(n, n->next);
}

// For example, steps 5 on a three-node list returns the sentinel and leaves steps at 2.
list_base::node* list_base::advance(unsigned int& steps) const {
    node* at = m_sentinel->next;
    while (steps > 0 && at != m_sentinel) {
        at = at->next;
        --steps;
    }
    return at;
}

void list_base::splice(node* position, node* first, node* last) {
    // Moving a run in front of its own start or end changes nothing.
    if (position == last || position == first || first == last)
        return;
    // lastIn must be read before unhook, because unhook overwrites last->prev.
    node* lastIn = last->prev;
    unhook(first, last);
    // Link [first, lastIn] before position.
    first->prev = position->prev;
    lastIn->next = position;
    position->prev->next = first;
    position->prev = lastIn;
}

// Swapping the links in the sentinel as well turns the whole ring around.
void list_base::reverse(node* sentinel) {
    node* at = sentinel;
    do {
        node* next = at->next;
        at->next = at->prev;
        at->prev = next;
        at = next;
    } while (at != sentinel);
}

// Only the sentinels are exchanged, so the nodes stay where they are and iterators follow their
// elements into the other list.
void list_base::swap(list_base& other) {
    node* sentinel = m_sentinel;
    m_sentinel = other.m_sentinel;
    other.m_sentinel = sentinel;
}
