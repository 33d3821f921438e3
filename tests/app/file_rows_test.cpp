// The file table's rows as the transfers read them: by field name from the
// map at [72], with a field the type lacks or holds as another kind read as
// its default rather than reinterpreted.
#include "app/file_transfer.h"

#include "data/object.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "gen/container_map.h"
#include "gen/slot_numbers.h"
#include "gen/slot_texts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// These ids must match both the slots given in fileType and the values that row writes.
kx::u32_id const TYPE_KEY(0x08000001);
kx::u32_id const CONTAINER_KEY(0x08000002);
kx::string_id const NAME_KEY(0x20000003);
kx::u32_id const SIZE_KEY(0x08000004);
kx::string_id const BASENAME_KEY(0x20000005);

// The file table's type; with mistyped, "type" is a text and "basename"
// is missing.
CMap* fileType(bool mistyped) {
    // The type sits at path 72, the place the rows reader later finds the table, even though it is
    // given no table.
    CMap& type = *cmap(nullptr);
    type.path(72, 0xFFFFFFFFu);
    // In the mistyped layout, "type" is a string slot under another id, so it holds the text "5"
    // that row also writes.
    if (mistyped)
        type.add(sstring("type")->id(kx::string_id(0x20000001)));
    else
        type.add(snumber("type")->id(TYPE_KEY));
    type.add(snumber("container")->id(CONTAINER_KEY))
        .add(sstring("File Name")->id(NAME_KEY))
        .add(snumber("Size")->id(SIZE_KEY));
    // Without a basename slot, the mistyped table has no basename for the reader to find.
    if (!mistyped)
        type.add(sstring("basename")->id(BASENAME_KEY));
    type.realize();
    return &type;
}

// Sets the fields of both layouts, so one message serves the normal table and the mistyped one.
kx::message row(unsigned int type, unsigned int container, char const* name, unsigned int size,
                char const* basename) {
    kx::message m;
    m.setU32(TYPE_KEY, type);
    m.setString(kx::string_id(0x20000001), "5");
    m.setU32(CONTAINER_KEY, container);
    m.setString(NAME_KEY, name);
    m.setU32(SIZE_KEY, size);
    m.setString(BASENAME_KEY, basename);
    return m;
}

// The map is declared after type, so it is built from an already realized type; the destructor
// closes the map before the type's unique_ptr deletes the type.
struct Table {
    explicit Table(bool mistyped) : type(fileType(mistyped)), map(type->createContainer()) {}
    ~Table() {
        map->close();
        map = nullptr;
    }
    void add(unsigned int id, kx::message const& m) {
        // Creates row id on first use, then loads the message's values into it.
        IObject* object = map->getOrCreate(id);
        ASSERT_NE(nullptr, object);
        map->getPacker()->load(m, object);
    }
    std::unique_ptr<CMap> type;
    Reference<ObjectMap> map;
};

TEST(FileRows, ReadsRowsAndChildrenByFieldName) {
    Table table(false);
    table.add(1, row(FILE_ROW_FOLDER, NO_FILE_ROW, "logs", 0, "logs"));
    table.add(2, row(0, 1, "logs/a.txt", 1234, "a.txt"));
    table.add(3, row(0, NO_FILE_ROW, "top.txt", 9, "top.txt"));
    // Takes no argument, yet it sees the rows added to table above.
    Reference<IFileRows> rows(createFileMapRows());
    FileRow r;
    ASSERT_TRUE(rows->find(2, r));
    EXPECT_EQ(0u, r.type);
    EXPECT_EQ(1u, r.container);
    EXPECT_STREQ("logs/a.txt", r.name.c_str());
    EXPECT_EQ(1234u, r.size);
    EXPECT_STREQ("a.txt", r.basename.c_str());
    ASSERT_TRUE(rows->find(1, r));
    EXPECT_EQ(FILE_ROW_FOLDER, r.type);
    EXPECT_FALSE(rows->find(99, r));
    FileChildren children;
    rows->indexChildren(children);
    // The index holds one entry per child, keyed by its container: folder 1 holds row 2, and
    // NO_FILE_ROW holds rows 1 and 3 at the top.
    ASSERT_EQ(3u, children.size());
    ASSERT_EQ(1u, children.count(1));
    EXPECT_EQ(2u, children.find(1)->second);
    ASSERT_EQ(2u, children.count(NO_FILE_ROW));
    // The two top-level children are expected in id order, 1 then 3.
    FileChildren::iterator top = children.lower_bound(NO_FILE_ROW);
    EXPECT_EQ(1u, top->second);
    EXPECT_EQ(3u, (++top)->second);
}

TEST(FileRows, MissingOrMistypedFieldsReadAsDefaults) {
    Table table(true);
    table.add(1, row(FILE_ROW_FOLDER, NO_FILE_ROW, "logs", 0, "logs"));
    Reference<IFileRows> rows(createFileMapRows());
    FileRow r;
    ASSERT_TRUE(rows->find(1, r));
    // The text "5" is not a folder's type, and no basename means no name.
    EXPECT_EQ(0u, r.type);
    EXPECT_TRUE(r.basename.empty());
    EXPECT_STREQ("logs", r.name.c_str());
}

} // namespace
