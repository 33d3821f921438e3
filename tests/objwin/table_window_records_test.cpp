// The tabbed table window's records: "panes" read as whole 4-byte ids,
// "active" only at exactly 4 bytes, and the id list fitted to the tabs.
#include "objwin/table_window_records.h"
#include "uik/settings_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the project's vector into a std::vector so EXPECT_EQ can compare it with the expected
// lists and print it.
std::vector<unsigned int> std_(vector<unsigned int> const& ids) {
    return std::vector<unsigned int>(ids.begin(), ids.end());
}

TEST(TableWindowRecords, PanesReadWholeIdsOnly) {
    struct Case {
        std::string bytes;
        std::vector<unsigned int> ids;
    } const cases[] = {
        {"", {}},
        {std::string("\x07\x00\x00\x00", 4), {7}},
        {std::string("\x07\x00\x00\x00\xFF\xFF\xFF\xFF", 8), {7, NO_PANE_RECORD}},
        // A trailing partial id is not read.
        {std::string("\x01\x02\x00\x00\x05\x06", 6), {0x201}},
        {std::string("\x09\x00\x00", 3), {}},
    };
    for (Case const& c : cases) {
        Reference<IMessage> record(createMessage());
        record->set("panes", string(c.bytes.data(), (unsigned int)c.bytes.size()));
        vector<unsigned int> ids;
        // Seeded with 99 so the expectations show that the read replaces the list's contents
        // instead of appending to them.
        ids.push_back(99);
        // A present "panes" reads as true even when it is empty or shorter than one id. For
        // example, bytes 01 02 00 00 05 06 read little-endian give 0x201, and the trailing 05 06
        // are dropped.
        EXPECT_TRUE(readPaneRecordIds(record, ids));
        EXPECT_EQ(c.ids, std_(ids)) << c.bytes.size() << " bytes";
    }
    Reference<IMessage> none(createMessage());
    vector<unsigned int> ids;
    ids.push_back(99);
    // With no "panes" key the read returns false and still leaves the list empty.
    EXPECT_FALSE(readPaneRecordIds(none, ids));
    EXPECT_TRUE(ids.empty());
}

TEST(TableWindowRecords, IdsRoundTripAndFitTheTabs) {
    vector<unsigned int> ids;
    ids.push_back(5);
    ids.push_back(0x01020304);
    ids.push_back(6);
    Reference<IMessage> record(createMessage());
    writePaneRecordIds(record, ids);
    // The bytes show each id written low byte first: 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(string("\x05\x00\x00\x00\x04\x03\x02\x01\x06\x00\x00\x00", 12),
              *record->get("panes"));
    vector<unsigned int> back;
    readPaneRecordIds(record, back);
    EXPECT_EQ(std_(ids), std_(back));

    // Fitting to fewer tabs drops the trailing ids. Fitting to more pads the list with
    // NO_PANE_RECORD.
    fitPaneRecordIds(back, 2);
    EXPECT_EQ(std::vector<unsigned int>({5, 0x01020304}), std_(back));
    fitPaneRecordIds(back, 4);
    EXPECT_EQ(std::vector<unsigned int>({5, 0x01020304, NO_PANE_RECORD, NO_PANE_RECORD}),
              std_(back));
}

TEST(TableWindowRecords, ActiveTabOnlyAtFourBytes) {
    struct Case {
        std::string bytes;
        bool read;
        unsigned int index;
    } const cases[] = {
        {std::string("\x02\x00\x00\x00", 4), true, 2},
        {std::string("\x02\x00\x00", 3), false, 77},
        {std::string("\x02\x00\x00\x00\x00", 5), false, 77},
        {"", false, 77},
    };
    for (Case const& c : cases) {
        Reference<IMessage> record(createMessage());
        record->set("active", string(c.bytes.data(), (unsigned int)c.bytes.size()));
        // Starts at 77 so every rejected length (3, 5 or 0 bytes) is seen to leave the index
        // untouched.
        unsigned int index = 77;
        EXPECT_EQ(c.read, readActiveTab(record, &index)) << c.bytes.size() << " bytes";
        EXPECT_EQ(c.index, index);
    }
    Reference<IMessage> record(createMessage());
    // A written index reads back through readActiveTab, so the writer produces exactly the 4 bytes
    // the reader accepts.
    writeActiveTab(record, 3);
    unsigned int index = 0;
    EXPECT_TRUE(readActiveTab(record, &index));
    EXPECT_EQ(3u, index);
}

} // namespace
