// The simulated device's side of file transfers at the path [2, 2]: open
// for upload (1), upload piece (2), open for download (3), download piece
// (4), end a transfer (5, any direction, no reply) and create a folder (6),
// over the folder of --files. Names are device names, folders separated by
// "/"; a name with an empty, "." or ".." component or a backslash is
// refused, so the device stays inside its folder. An upload is written to a
// hidden temporary file that takes its name on the last piece; an ended one
// is deleted. Switches make it refuse every open, refuse the n-th piece or
// stop answering from a transfer's n-th piece on. Commands 4 and 5 for sessions it
// did not open are left to the file service beside it (the fetcher's).
#pragma once

#include "devsim/core/device_session.h"

#include <stdio.h>

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

struct TransferConfig {
    std::string folder;
    bool refuseOpen = false;
    // Pieces of a transfer, counted from 1 (0: none).
    unsigned int failPiece = 0;
    unsigned int silentFromPiece = 0;
    // Told after an upload was stored or a folder made (the file table
    // reads the folder again).
    std::function<void(DeviceSession&)> changed;
};

class FileTransferService : public IDeviceService {
public:
    explicit FileTransferService(TransferConfig const& config) : m_config(config) {}
    ~FileTransferService() override;

    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

private:
    struct Transfer {
        bool upload = false;
        std::string name;
        std::string path;
        std::string temp;
        FILE* file = nullptr;
        // The file's stdio buffer, which must outlive it.
        std::shared_ptr<std::vector<char>> buffer;
        unsigned long long bytes = 0;
        unsigned int pieces = 0;
    };

    bool open(DeviceSession& session, bool upload, std::string const& name, kx::message& reply);
    void uploadPiece(DeviceSession& session, Transfer& transfer, unsigned int id,
                     kx::message const& request, kx::message& reply);
    void downloadPiece(DeviceSession& session, Transfer& transfer, unsigned int id,
                       kx::message const& request, kx::message& reply);
    void end(unsigned int id, bool keep);
    std::string pathOf(std::string const& name) const;

    TransferConfig m_config;
    std::map<unsigned int, Transfer> m_transfers;
    // Ids apart from the fetcher's sessions, which count from 1.
    unsigned int m_nextId = 0x10000;
};

} // namespace devsim
