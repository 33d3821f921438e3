// The simulated device's file table, which the file window's tests read:
// one row per file and folder with its container, the hostile rows beside
// them, and moves that go through the disk and refuse a folder into
// itself.

#include "base/keys.h"
#include "devsim/core/file_table_service.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

namespace {

kx::u32_id const TYPE_KEY(1);
kx::u32_id const CONTAINER_KEY(2);
kx::string_id const NAME_KEY(3);
kx::string_id const BASENAME_KEY(5);

class DeviceFileTable : public ::testing::Test {
protected:
    DeviceFileTable() : session(devsim::DeviceConfig()) {}
    void SetUp() override {
        // The folder name carries the process id, so parallel runs never share it; each folder is
        // made after its parent, and top.txt is the one file the move test carries around.
        folder = ::testing::TempDir() + "file-table-" + std::to_string(getpid());
        for (char const* sub : {"", "/flash", "/flash/dir"})
            mkdir((folder + sub).c_str(), 0755);
        FILE* f = fopen((folder + "/top.txt").c_str(), "wb");
        fputs("top", f);
        fclose(f);
    }
    void TearDown() override {
        // Files go before folders because rmdir refuses a folder that still has entries; top.txt
        // is removed at each place a move may leave it.
        for (char const* name : {"/top.txt", "/flash/top.txt", "/flash/dir/top.txt"})
            remove((folder + name).c_str());
        for (char const* sub : {"/flash/dir", "/flash", "/dir", "/dir/dir", ""})
            rmdir((folder + sub).c_str());
    }
    kx::message ask(devsim::FileTableService& table, unsigned int command, kx::message request) {
        // Each request is addressed to 72 and tagged with its command; a request that handle does
        // not claim fails the test, but its empty reply is still returned.
        request.editU32Array(kx::SYS_TO).push_back(72);
        request.setU32(kx::SYS_CMD, command);
        kx::message reply;
        EXPECT_TRUE(table.handle(session, request, reply));
        return reply;
    }
    // name -> {type, container name, basename}
    std::map<std::string, std::string> rows(devsim::FileTableService& table) {
        // GETALL returns every row as a serialized message in STD_OBJS. The first pass maps each
        // id to its name, so the second pass can name a row's container whatever order the rows
        // came in. For example, the row "flash/dir" with flash's id as container becomes "5 flash
        // dir".
        kx::message all = ask(table, kx::CMD_GETALL, kx::message());
        std::map<unsigned int, std::string> names;
        std::vector<kx::message> records;
        for (vector<unsigned char> const& bytes : all.getMessageArrayRef(kx::STD_OBJS)) {
            records.push_back(kx::message(bytes));
            names[records.back().getU32(kx::STD_ID, 0)] =
                records.back().getString(NAME_KEY).c_str();
        }
        std::map<std::string, std::string> out;
        for (kx::message const& r : records) {
            unsigned int container = r.getU32(CONTAINER_KEY, 0);
            // A container of 0xFFFFFFFF means the row sits at the top and is shown as "-". An id
            // with no matching row shows as an empty name.
            std::string in = container == 0xFFFFFFFFu ? "-" : names[container];
            out[r.getString(NAME_KEY).c_str()] = std::to_string(r.getU32(TYPE_KEY, 0)) + " " + in +
                                                 " " + r.getString(BASENAME_KEY).c_str();
        }
        return out;
    }
    bool failed(kx::message const& reply) {
        // A reply with no status reads as 1, so it counts as failed only if 1 equals STATUS_ERROR.
        return reply.getU32(kx::SYS_STATUS, 1) == kx::STATUS_ERROR;
    }
    kx::message moveTo(devsim::FileTableService& table, char const* name, unsigned int folder) {
        kx::message request;
        // The row is found by its current name. Its container is set to the target's id, or to
        // 0xFFFFFFFF to move it to the top.
        request.setU32(kx::STD_ID, table.idOf(name));
        request.setU32(CONTAINER_KEY, folder);
        return ask(table, kx::CMD_SETOBJ, request);
    }

    devsim::DeviceSession session;
    std::string folder;
};

TEST_F(DeviceFileTable, RowsNameTheirFoldersAndTheHostileOnesStandBeside) {
    devsim::FileTableConfig config;
    config.folder = folder;
    // The hostile switch adds rows under "hostile" whose basenames are traversal, drive,
    // separator, device, trailing-dot and overlong names, all beside the real rows.
    config.hostile = true;
    devsim::FileTableService table(config);
    std::map<std::string, std::string> got = rows(table);
    EXPECT_EQ("5 - flash", got["flash"]);
    EXPECT_EQ("5 flash dir", got["flash/dir"]);
    EXPECT_EQ("1 - top.txt", got["top.txt"]);
    for (char const* name : {"..", "C:x", "a/b", "CON", "nul.txt", "x."})
        EXPECT_EQ(std::string("1 hostile ") + name, got[std::string("hostile/") + name]) << name;
    EXPECT_EQ("1 hostile " + std::string(300, 'n'), got["hostile/" + std::string(300, 'n')]);
    // A folder that is its own container.
    EXPECT_EQ("5 hostile/self self", got["hostile/self"]);
}

TEST_F(DeviceFileTable, MovesGoThroughTheDiskAndNeverIntoThemselves) {
    devsim::FileTableConfig config;
    config.folder = folder;
    devsim::FileTableService table(config);
    unsigned int flash = table.idOf("flash"), dir = table.idOf("flash/dir");
    unsigned int topId = table.idOf("top.txt");
    // The file lands on disk in flash/dir and keeps its id under its new name. Moves of flash into
    // its own child, into itself, or into a file all fail.
    EXPECT_FALSE(failed(moveTo(table, "top.txt", dir)));
    struct stat info;
    EXPECT_EQ(0, stat((folder + "/flash/dir/top.txt").c_str(), &info));
    EXPECT_EQ(topId, table.idOf("flash/dir/top.txt"));
    EXPECT_TRUE(failed(moveTo(table, "flash", dir)));
    EXPECT_TRUE(failed(moveTo(table, "flash", flash)));
    EXPECT_TRUE(failed(moveTo(table, "flash/dir/top.txt", topId)));
    // A folder to the top: its rows keep their ids under the new names.
    EXPECT_FALSE(failed(moveTo(table, "flash/dir", 0xFFFFFFFFu)));
    EXPECT_EQ(dir, table.idOf("dir"));
    EXPECT_EQ(topId, table.idOf("dir/top.txt"));
    EXPECT_EQ("1 dir top.txt", rows(table)["dir/top.txt"]);
    // This puts the file back at the top, where TearDown removes it.
    rename((folder + "/dir/top.txt").c_str(), (folder + "/top.txt").c_str());
}

} // namespace
