// The entries of the long address books that the address-book benchmarks
// open and import: each with an address of its own, a password, a note and
// one of seven groups.
#pragma once

#include "base/message.h"
#include "link/address_book.h"

#include <string>

inline vector<kx::message> longBookEntries(unsigned int n) {
    vector<kx::message> all;
    for (unsigned int i = 0; i < n; ++i) {
        std::string address = "10." + std::to_string(i >> 16) + "." +
                              std::to_string((i >> 8) & 255) + "." + std::to_string(i & 255);
        kx::message e;
        e.setString(book::ADDRESS, address.c_str());
        e.setString(book::LOGIN, "admin");
        e.setString(book::PASSWORD, ("pw-" + std::to_string(i)).c_str());
        e.setString(book::NOTE, "rack 4, row 2, the switch by the door");
        e.setString(book::GROUP, ("site " + std::to_string(i % 7)).c_str());
        e.setBool(book::SECURE, true);
        e.setBool(book::KEEP_PASSWORD, true);
        all.push_back(e);
    }
    return all;
}
