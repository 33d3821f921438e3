// The simulated device's side of file transfers (see file_transfer_service.h).

#include "devsim/core/file_transfer_service.h"

#include "base/keys.h"
#include "devsim/core/service_util.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

namespace devsim {

namespace {

// Command values as they arrive in SYS_CMD on the path [2, 2].
unsigned int const CMD_OPEN_UPLOAD = 1;
unsigned int const CMD_UPLOAD_PIECE = 2;
unsigned int const CMD_OPEN_DOWNLOAD = 3;
unsigned int const CMD_DOWNLOAD_PIECE = 4;
unsigned int const CMD_END = 5;
unsigned int const CMD_CREATE_FOLDER = 6;
kx::string_id const FILE_NAME(0x20000001);
kx::u32_id const PIECE_WANTED(0x08000002);
kx::raw_id const PIECE_DATA(0x30000003);
kx::bool_id const PIECE_LAST(0x00000004);

// A piece is a system call only every other time with this much buffer: the
// default 4 KiB made each piece two and the download's end check a third.
size_t const FILE_BUFFER_SIZE = 1 << 16;

// The service also runs inside the program's Windows tests.
void makeFolder(std::string const& path) {
#ifdef _WIN32
    // The result is ignored: a folder that cannot be made, or already exists, still gets the same
    // held reply.
    _mkdir(path.c_str());
#else
    mkdir(path.c_str(), 0755);
#endif
}

void log(DeviceSession& session, std::string const& line) {
    session.log(line.c_str());
}

// Opens a transfer's file with a buffer of FILE_BUFFER_SIZE, which the caller
// keeps until the file is closed.
FILE* openBuffered(std::string const& path, char const* mode,
                   std::shared_ptr<std::vector<char>>& buffer) {
    // A buffer is allocated only after fopen succeeds. setvbuf is called before any read or write
    // on the stream, which stdio requires.
    FILE* file = fopen(path.c_str(), mode);
    if (!file)
        return nullptr;
    // A shared_ptr, so the Transfer can be copied into m_transfers while the stream keeps the same
    // buffer memory.
    buffer = std::make_shared<std::vector<char>>(FILE_BUFFER_SIZE);
    setvbuf(file, buffer->data(), _IOFBF, FILE_BUFFER_SIZE);
    return file;
}

} // namespace

// Ends every open transfer without keeping it, so the temporary file of each unfinished upload is
// deleted.
FileTransferService::~FileTransferService() {
    while (!m_transfers.empty())
        end(m_transfers.begin()->first, false);
}

// Returns an empty string for any name it refuses. The loop also visits the part after a final
// slash, so "a/" fails on its empty last part, and "/a" and "a//b" fail the same way. For example,
// "docs/a.txt" maps to the folder + "/docs/a.txt".
std::string FileTransferService::pathOf(std::string const& name) const {
    if (name.empty() || name.find('\\') != std::string::npos)
        return std::string();
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return std::string();
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return m_config.folder + "/" + name;
}

bool FileTransferService::handle(DeviceSession& session, kx::message const& request,
                                 kx::message& reply) {
    if (!addressedTo(request, {2, 2}))
        return false;
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    // The name is read for every command but used only by the open and create-folder ones.
    std::string name = request.getString(FILE_NAME).c_str();
    switch (command) {
    case CMD_OPEN_UPLOAD:
        return open(session, true, name, reply);
    case CMD_OPEN_DOWNLOAD:
        return open(session, false, name, reply);
    case CMD_CREATE_FOLDER: {
        std::string path = pathOf(name);
        log(session, "transfer mkdir " + name);
        if (!path.empty())
            makeFolder(path);
        // The folder case always holds its reply and always signals changed, even when the name
        // was refused or mkdir failed.
        session.holdReply();
        if (m_config.changed)
            m_config.changed(session);
        return true;
    }
    case CMD_UPLOAD_PIECE:
    case CMD_DOWNLOAD_PIECE:
    case CMD_END:
        break;
    default:
        return false;
    }
    // A request without an id reads as 0xFFFFFFFF, which open() never hands out.
    unsigned int id = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
    auto it = m_transfers.find(id);
    if (it == m_transfers.end()) {
        // The fetcher's sessions belong to the file service.
        if (command != CMD_UPLOAD_PIECE)
            return false;
        reply.merge(errorReply(kx::ERROR_UNKNOWNID, "no such transfer"));
        return true;
    }
    if (command == CMD_END) {
        log(session, "transfer end " + std::to_string(id));
        end(id, false);
        session.holdReply();
        return true;
    }
    // Only pieces are counted; an end is not. With silentFromPiece 3 and failPiece 5, piece 3 is
    // held, and so is every later one, so the refusal at 5 never happens, because the silent check
    // comes first.
    unsigned int piece = ++it->second.pieces;
    if (m_config.silentFromPiece && piece >= m_config.silentFromPiece) {
        log(session, "transfer silent at piece " + std::to_string(piece));
        session.holdReply();
        return true;
    }
    if (piece == m_config.failPiece) {
        log(session, "transfer refused piece " + std::to_string(piece));
        reply.merge(errorReply(kx::ERROR_FAILED, "piece refused"));
        // A refused piece also ends the transfer, so a refused upload's temporary file is deleted.
        end(id, false);
        return true;
    }
    if (command == CMD_UPLOAD_PIECE)
        uploadPiece(session, it->second, id, request, reply);
    else
        downloadPiece(session, it->second, id, request, reply);
    return true;
}

// Always returns true: a refused open is answered with an error, and no id is used up for it.
bool FileTransferService::open(DeviceSession& session, bool upload, std::string const& name,
                               kx::message& reply) {
    char const* kind = upload ? "upload" : "download";
    std::string path = pathOf(name);
    Transfer transfer;
    transfer.upload = upload;
    transfer.name = name;
    transfer.path = path;
    if (!m_config.refuseOpen && !path.empty()) {
        if (upload) {
            // The upload goes to a temporary name next to its final one. end() renames it only
            // after the last piece.
            transfer.temp = path + ".devsim-part";
            transfer.file = openBuffered(transfer.temp, "wb", transfer.buffer);
        } else {
            struct stat info;
            // Only existing regular files can be downloaded, so a folder name gets "no such file".
            if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                transfer.file = openBuffered(path, "rb", transfer.buffer);
        }
    }
    if (!transfer.file) {
        log(session, std::string("transfer ") + kind + " open " + name + " refused");
        reply.merge(errorReply(kx::ERROR_FAILED, upload ? "cannot create file" : "no such file"));
        return true;
    }
    unsigned int id = m_nextId++;
    m_transfers[id] = transfer;
    log(session, std::string("transfer ") + kind + " open " + name + " as " + std::to_string(id));
    reply.setU32(kx::STD_ID, id);
    return true;
}

void FileTransferService::uploadPiece(DeviceSession& session, Transfer& transfer, unsigned int id,
                                      kx::message const& request, kx::message& reply) {
    // A missing data field reads as empty: an empty last piece stores the file without writing
    // anything.
    vector<unsigned char> const& data = request.getRawRef(PIECE_DATA);
    bool last = request.getBool(PIECE_LAST, false);
    // An upload piece on a download transfer is treated like a failed write and ends that
    // transfer.
    if (!transfer.upload ||
        (!data.empty() && fwrite(data.data(), 1, data.size(), transfer.file) != data.size())) {
        reply.merge(errorReply(kx::ERROR_FAILED, "write failed"));
        end(id, false);
        return;
    }
    transfer.bytes += data.size();
    log(session, "transfer piece " + std::to_string(id) + " " + std::to_string(data.size()) +
                     (last ? " last" : ""));
    if (!last)
        return;
    log(session, "transfer stored " + transfer.name + " " + std::to_string(transfer.bytes));
    // The rename in end() runs before changed, so the table's rescan already sees the final name.
    end(id, true);
    if (m_config.changed)
        m_config.changed(session);
}

void FileTransferService::downloadPiece(DeviceSession& session, Transfer& transfer, unsigned int id,
                                        kx::message const& request, kx::message& reply) {
    // Unlike the upload case, a wrong-direction piece here leaves the transfer open.
    if (transfer.upload) {
        reply.merge(errorReply(kx::ERROR_FAILED, "not a download"));
        return;
    }
    unsigned int wanted = request.getU32(PIECE_WANTED, 0);
    vector<unsigned char>& data = reply.editRaw(PIECE_DATA);
    data.resize(wanted);
    // Reads up to `wanted` bytes; a request without a size asks for 0 and reads nothing.
    size_t n = wanted ? fread(data.data(), 1, wanted, transfer.file) : 0;
    data.resize(static_cast<unsigned int>(n));
    transfer.bytes += n;
    // Reads one byte ahead and puts it back, so the piece that carries the file's final bytes is
    // already marked last. For example, a 10-byte file read with wanted 10 gives 10 bytes and last
    // in one reply.
    int next = fgetc(transfer.file);
    bool last = next == EOF;
    if (!last)
        ungetc(next, transfer.file);
    log(session,
        "transfer piece " + std::to_string(id) + " " + std::to_string(n) + (last ? " last" : ""));
    if (last) {
        reply.setBool(PIECE_LAST, true);
        end(id, true);
    }
}

// Unknown ids are ignored, so it can be called twice. With keep, an upload's temporary file takes
// its final name; without keep, it is deleted. Downloads are only closed.
void FileTransferService::end(unsigned int id, bool keep) {
    auto it = m_transfers.find(id);
    if (it == m_transfers.end())
        return;
    Transfer& transfer = it->second;
    if (transfer.file)
        fclose(transfer.file);
    if (transfer.upload) {
        if (keep)
            rename(transfer.temp.c_str(), transfer.path.c_str());
        else
            remove(transfer.temp.c_str());
    }
    m_transfers.erase(it);
}

} // namespace devsim
