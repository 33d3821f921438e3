// A plain pair of two values, for the lists the object models hand around
// ({name, value} subtypes, {id, object} replacements).
#pragma once

template <class A, class B> struct pair {
    pair() : first(), second() {}
    pair(A const& a, B const& b) : first(a), second(b) {}
    A first;
    B second;
};

template <class A, class B> pair<A, B> makePair(A const& a, B const& b) {
    return pair<A, B>(a, b);
}
