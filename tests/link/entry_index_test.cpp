// The address book's hash index: ids under one hash told apart by the
// caller, removed ones skipped and their slots given back as it grows, and
// the hash of an address and login that keeps the two apart.
#include "link/entry_index.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Finds the id the caller wants among those under the hash.
unsigned int findId(EntryIndex const& index, unsigned int hash, unsigned int wanted) {
    return index.find(hash, [wanted](unsigned int id) { return id == wanted; });
}

TEST(EntryIndex, IdsUnderOneHashAreToldApartByTheCaller) {
    EntryIndex index;
    EXPECT_EQ(0u, findId(index, 7, 1));
    for (unsigned int id = 1; id <= 3; ++id)
        index.insert(7, id);
    index.insert(7 + 16, 4); // the same first slot in a small table
    for (unsigned int id = 1; id <= 3; ++id)
        EXPECT_EQ(id, findId(index, 7, id));
    EXPECT_EQ(0u, findId(index, 7, 4)) << "another hash";
    EXPECT_EQ(4u, findId(index, 7 + 16, 4));

    index.erase(7, 2);
    index.erase(7, 9); // not there: nothing
    EXPECT_EQ(0u, findId(index, 7, 2));
    EXPECT_EQ(3u, findId(index, 7, 3)) << "found past a removed slot";
    EXPECT_EQ(3u, index.size());

    // Many more ids, some removed on the way: every one still held is found.
    for (unsigned int id = 10; id < 5000; ++id) {
        index.insert(id * 2654435761u, id);
        if (id % 3 == 0)
            index.erase((id - 5) * 2654435761u, id - 5);
    }
    for (unsigned int id = 10; id < 4990; ++id)
        EXPECT_EQ((id + 5) % 3 == 0 ? 0u : id, findId(index, id * 2654435761u, id)) << id;
    index.clear();
    EXPECT_EQ(0u, findId(index, 7, 1));
    EXPECT_EQ(0u, index.size());
}

TEST(EntryIndex, TheHashKeepsAddressAndLoginApart) {
    struct Case {
        char const *address, *login;
    };
    Case const cases[] = {{"10.0.0.1", "admin"},
                          {"10.0.0.1a", "dmin"},
                          {"10.0.0.1", "admin "},
                          {"", "10.0.0.1admin"}};
    for (Case const& a : cases)
        for (Case const& b : cases) {
            std::string aa(a.address), al(a.login), ba(b.address), bl(b.login);
            bool same = aa == ba && al == bl;
            EXPECT_EQ(same, entryKeyHash(aa.data(), aa.size(), al.data(), al.size()) ==
                                entryKeyHash(ba.data(), ba.size(), bl.data(), bl.size()))
                << aa << "/" << al << " " << ba << "/" << bl;
        }
}

} // namespace
