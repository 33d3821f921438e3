// The simulated device's side of file transfers, which the Windows tests
// and the benchmark rely on: it never leaves its folder, and an ended
// upload leaves no file behind.

#include "base/keys.h"
#include "devsim/core/file_transfer_service.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// These are the keys of an open's file name, a piece's bytes and a piece's last flag.
kx::string_id const FILE_NAME(0x20000001);
kx::raw_id const PIECE_DATA(0x30000003);
kx::bool_id const PIECE_LAST(0x00000004);

class DeviceTransfers : public ::testing::Test {
protected:
    DeviceTransfers() : session(devsim::DeviceConfig()) {}
    void SetUp() override {
        // The process id keeps each run's folder apart, and every test starts from a fresh service
        // on it.
        folder = ::testing::TempDir() + "xfer-device-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0755);
        devsim::TransferConfig config;
        config.folder = folder;
        service.reset(new devsim::FileTransferService(config));
    }
    void TearDown() override {
        service.reset();
        remove((folder + "/sub/a.txt").c_str());
        rmdir((folder + "/sub").c_str());
        rmdir(folder.c_str());
    }
    kx::message ask(unsigned int command, kx::message request) {
        vector<unsigned int>& to = request.editU32Array(kx::SYS_TO);
        to.push_back(2);
        to.push_back(2);
        request.setU32(kx::SYS_CMD, command);
        kx::message reply;
        EXPECT_TRUE(service->handle(session, request, reply));
        return reply;
    }
    // Both commands 1 and 3 take a FILE_NAME. The upload test reads the id of the transfer that
    // command 1 opens.
    kx::message open(unsigned int command, char const* name) {
        kx::message request;
        request.setString(FILE_NAME, name);
        return ask(command, request);
    }
    bool exists(std::string const& name) {
        struct stat info;
        return stat((folder + "/" + name).c_str(), &info) == 0;
    }

    devsim::DeviceSession session;
    std::unique_ptr<devsim::FileTransferService> service;
    std::string folder;
};

TEST_F(DeviceTransfers, NamesThatLeaveTheFolderAreRefused) {
    // Each name climbs out, is absolute, has an empty component or a trailing slash, holds a
    // backslash, or is "." or empty. Each must fail under both open commands.
    for (char const* name : {"../x", "a/../../x", "/abs", "sub//a", "sub/", "a\\b", ".", ""})
        for (unsigned int command : {1u, 3u})
            EXPECT_TRUE(open(command, name).getU32(kx::SYS_STATUS, 1) == kx::STATUS_ERROR)
                << name << " " << command;
}

TEST_F(DeviceTransfers, RefusingSwitchRefusesEveryOpen) {
    devsim::TransferConfig config;
    config.folder = folder;
    config.refuseOpen = true;
    // This service replaces the one SetUp made. Neither open may leave a part file behind.
    service.reset(new devsim::FileTransferService(config));
    for (unsigned int command : {1u, 3u})
        EXPECT_TRUE(open(command, "a.txt").getU32(kx::SYS_STATUS, 1) == kx::STATUS_ERROR);
    EXPECT_FALSE(exists("a.txt.devsim-part"));
}

TEST_F(DeviceTransfers, UploadTakesItsNameOnlyWhenWholeAndEndedOneLeavesNothing) {
    kx::message folderRequest;
    folderRequest.setString(FILE_NAME, "sub");
    // Command 6 makes the folder "sub", which TearDown removes.
    ask(6, folderRequest);
    unsigned int id = open(1, "sub/a.txt").getU32(kx::STD_ID, 0);
    ASSERT_NE(0u, id);
    kx::message piece;
    piece.setU32(kx::STD_ID, id);
    vector<unsigned char> data;
    data.push_back('x');
    piece.setRaw(PIECE_DATA, data);
    // A piece without the last flag only feeds the part file, so the final name does not exist
    // yet.
    ask(2, piece);
    EXPECT_FALSE(exists("sub/a.txt"));
    kx::message end;
    end.setU32(kx::STD_ID, id);
    // Command 5 ends the upload early, and the part file goes with it.
    ask(5, end);
    EXPECT_FALSE(exists("sub/a.txt"));
    EXPECT_FALSE(exists("sub/a.txt.devsim-part"));

    id = open(1, "sub/a.txt").getU32(kx::STD_ID, 0);
    piece.setU32(kx::STD_ID, id);
    // The same one-byte piece with the last flag set completes the upload under its name.
    piece.setBool(PIECE_LAST, true);
    ask(2, piece);
    EXPECT_TRUE(exists("sub/a.txt"));
}

} // namespace
