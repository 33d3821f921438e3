// The connect window's list records against their handlers' messages: each
// field under its key, loaded and saved back unchanged.
#include "app/connect_lists.h"

#include "data/object_map.h"
#include "data/packer.h"
#include "gen/predicate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

TEST(ConnectLists, SavedDeviceFieldsTravelUnderTheirKeys) {
    kx::message m;
    m.setString(kx::string_id(0x20000001), "10.0.0.1");
    m.setString(kx::string_id(0x20000002), "admin");
    m.setString(kx::string_id(0x20000003), "secret");
    m.setString(kx::string_id(0x20000004), "rack 2");
    m.setString(kx::string_id(0x20000006), "s1");
    m.setString(kx::string_id(0x20000008), "lab");
    m.setU32(kx::u32_id(0x08000009), 3);
    m.setString(kx::string_id(0x2000000b), "10.0.0.9");
    m.setBool(kx::bool_id(0x00000007), true);
    m.setBool(kx::bool_id(0x0000000a), true);
    ManagedRecord record;
    record.getPacker()->load(m, &record);
    EXPECT_EQ("10.0.0.1", text(record.address));
    EXPECT_EQ("admin", text(record.user));
    EXPECT_EQ("secret", text(record.password));
    EXPECT_EQ("rack 2", text(record.note));
    EXPECT_EQ("s1", text(record.session));
    EXPECT_EQ("lab", text(record.group));
    EXPECT_EQ(3u, record.groupId);
    EXPECT_EQ("10.0.0.9", text(record.agent));
    EXPECT_EQ(1, record.keepPassword);
    EXPECT_EQ(1, record.noSaveSession);
    EXPECT_EQ("10.0.0.1", text(record.toString())); // named by its address

    kx::message back;
    record.getPacker()->save(back, &record);
    EXPECT_EQ("lab", text(back.getString(kx::string_id(0x20000008))));
    EXPECT_TRUE(back.getBool(kx::bool_id(0x0000000a)));
}

TEST(ConnectLists, SavedDevicesAreRemovableButNotAddable) {
    Reference<ObjectMap> managed(createManagedList());
    EXPECT_FALSE(managed->isAddEnabled());
    EXPECT_TRUE(managed->isRemoveEnabled());
}

TEST(ConnectLists, PeluxNeighbourKeepsItsPathAndActiveFlag) {
    vector<vector<unsigned char>> path;
    path.push_back(vector<unsigned char>(6, 0x11));
    path.push_back(vector<unsigned char>(6, 0x22));
    kx::message m;
    m.setRaw(kx::raw_id(0x30000001), vector<unsigned char>(6, 0xAB));
    m.setRawArray(kx::raw_array_id(0xb0000005), path);
    m.setU32(kx::u32_id(0x08000003), 2);
    m.setString(kx::string_id(0x20000006), "core");
    m.setBool(kx::bool_id(0x00000008), true);
    PeluxNeighbourRecord record;
    record.getPacker()->load(m, &record);
    ASSERT_EQ(2u, record.path.size());
    EXPECT_EQ(0x22, record.path[1][0]);
    EXPECT_EQ(6u, record.address.size());
    EXPECT_EQ(2u, record.hops);
    EXPECT_EQ("core", text(record.identity));
    EXPECT_EQ(1, record.active);

    Predicate* active = createActiveNeighbourTest();
    EXPECT_TRUE(active->test(static_cast<IObject*>(&record)));
    record.active = 0;
    EXPECT_FALSE(active->test(static_cast<IObject*>(&record)));
    delete active;
}

} // namespace
