// The simulated device's file service: files of a folder served on channel
// 2 by the block protocol and at the path [2, 2] by open, read and close
// requests. A name ending in ".gz" whose file is missing is served as the
// file without that suffix, gzip-compressed on the spot with every optional
// header field (extra field, name, comment, header check). Switches cut the
// served bytes short to show a truncated file.
#pragma once

#include "devsim/core/device_session.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

struct FileConfig {
    std::string folder;
    // Serves at most this many bytes of each file (0: all).
    unsigned int truncate = 0;
    // At the end of a file, reads are answered with no data and without the
    // end flag, for ever.
    bool neverEnds = false;
    // The code byte of the error frame for a file that cannot be served.
    unsigned int errorCode = 2;
    // Files made in memory, served by name in place of the folder's.
    std::shared_ptr<std::map<std::string, std::vector<unsigned char>> const> served;
    // The transfer switches (file_transfer_service.h): 1 refuses every
    // open, else the piece refused or the piece from which nothing is
    // answered (0: none).
    unsigned int refuseOpen = 0;
    unsigned int failPiece = 0;
    unsigned int silentFromPiece = 0;
};

class FileService : public IDeviceService, public IChannelService {
public:
    explicit FileService(FileConfig const& config) : m_config(config), m_nextSession(1) {}

    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;
    bool onChunk(DeviceSession& session, unsigned int channel,
                 vector<unsigned char> const& payload) override;

    // The bytes served for a name; false when there is no such file.
    bool contentOf(std::string const& name, std::vector<unsigned char>& bytes) const;

private:
    struct OpenFile {
        std::vector<unsigned char> bytes;
        size_t position = 0;
    };

    FileConfig m_config;
    std::map<unsigned int, OpenFile> m_open;
    unsigned int m_nextSession;
};

// gzip with FEXTRA, FNAME, FCOMMENT and FHCRC set.
std::vector<unsigned char> gzipWithEveryHeaderField(std::vector<unsigned char> const& plain,
                                                    std::string const& name);

// Reads --files DIR, --files-truncate N, --files-error N, --files-refuse-open
// 0|1, --files-fail-piece N and --files-silent-piece N out of the arguments; false with a message
// for a bad value.
bool takeFileOptions(std::vector<std::string>& args, FileConfig& config, bool& wanted,
                     std::string& error);

} // namespace devsim
