// The simulated device's file service (see file_service.h).
#include "devsim/core/file_service.h"

#include "base/keys.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

namespace devsim {

namespace {

unsigned int const FILE_CHANNEL = 2;
// A block request is 11 name bytes, one byte at offset 11, a 2-byte big-endian count at 12 and a
// 4-byte big-endian offset at 14.
unsigned int const REQUEST_LENGTH = 18;
unsigned int const NAME_LENGTH = 11;
unsigned int const PATH_HOPS[2] = {2, 2};
unsigned int const CMD_OPEN = 7;
unsigned int const CMD_READ = 4;
unsigned int const CMD_CLOSE = 5;
kx::string_id const FILE_NAME(0x20000001);
kx::u32_id const READ_WANTED(0x08000002);
kx::raw_id const READ_DATA(0x30000003);
kx::bool_id const READ_END(0x00000004);

// Reads in 64 KiB pieces. bytes is cleared only once the file has opened, and the result is false
// on an open or read error.
bool readWhole(std::string const& path, std::vector<unsigned char>& bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    unsigned char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool endsWith(std::string const& text, std::string const& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Only requests addressed to exactly the two hops [2, 2] belong to this service.
bool atFileService(kx::message const& request) {
    if (!request.hasArray(kx::SYS_TO) || request.countU32Array(kx::SYS_TO) != 2)
        return false;
    vector<unsigned int> const& to = request.getU32ArrayRef(kx::SYS_TO);
    return to[0] == PATH_HOPS[0] && to[1] == PATH_HOPS[1];
}

void putBe16(std::vector<unsigned char>& out, unsigned int at, unsigned int value) {
    out[at] = static_cast<unsigned char>(value >> 8);
    out[at + 1] = static_cast<unsigned char>(value);
}

void putBe32(std::vector<unsigned char>& out, unsigned int at, unsigned int value) {
    for (unsigned int i = 0; i < 4; ++i)
        out[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

} // namespace

std::vector<unsigned char> gzipWithEveryHeaderField(std::vector<unsigned char> const& plain,
                                                    std::string const& name) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    // 16 + 15: a gzip wrapper around the deflate data.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The extra field is one subfield: two identifier bytes, a 2-byte little-endian length of 4,
    // then four data bytes.
    static unsigned char extra[] = {'T', 'X', 4, 0, 1, 2, 3, 4};
    std::string comment = "served by the simulated device";
    gz_header header;
    memset(&header, 0, sizeof header);
    header.extra = extra;
    header.extra_len = sizeof extra;
    header.name = reinterpret_cast<Bytef*>(const_cast<char*>(name.c_str()));
    header.comment = reinterpret_cast<Bytef*>(const_cast<char*>(comment.c_str()));
    header.hcrc = 1;
    deflateSetHeader(&stream, &header);
    // The buffer allows deflateBound plus room for the header's extra, name and comment, so a
    // single Z_FINISH call can complete. If it does not, the result is empty.
    std::vector<unsigned char> out(deflateBound(&stream, plain.size()) + 512 + name.size());
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::vector<unsigned char>();
}

// A name is looked up in the in-memory map if one is set, else in the folder. The ".gz" fallback
// applies only to the folder: "a.txt.gz" missing becomes "a.txt" compressed, while a bare ".gz"
// fails. The truncation comes last, so it can cut a compressed stream too.
bool FileService::contentOf(std::string const& name, std::vector<unsigned char>& bytes) const {
    // Only plain names of the folder itself.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    if (m_config.served) {
        auto found = m_config.served->find(name);
        if (found == m_config.served->end())
            return false;
        bytes = found->second;
    } else if (!readWhole(m_config.folder + "/" + name, bytes)) {
        if (!endsWith(name, ".gz"))
            return false;
        std::string plainName = name.substr(0, name.size() - 3);
        std::vector<unsigned char> plain;
        if (plainName.empty() || !readWhole(m_config.folder + "/" + plainName, plain))
            return false;
        bytes = gzipWithEveryHeaderField(plain, plainName);
        if (bytes.empty())
            return false;
    }
    if (m_config.truncate && bytes.size() > m_config.truncate)
        bytes.resize(m_config.truncate);
    return true;
}

bool FileService::onChunk(DeviceSession& session, unsigned int channel,
                          vector<unsigned char> const& payload) {
    // Only channel 2 is handled. A payload of the wrong size is logged and consumed without any
    // reply frame.
    if (channel != FILE_CHANNEL)
        return false;
    if (payload.size() != REQUEST_LENGTH) {
        session.log("bad file request of " + toString(payload.size()) + " bytes");
        return true;
    }
    // The name runs up to the first zero byte, and 11 bytes with no zero give an 11-character
    // name.
    std::string name(reinterpret_cast<char const*>(payload.data()),
                     strnlen(reinterpret_cast<char const*>(payload.data()), NAME_LENGTH));
    unsigned int wanted = (payload[12] << 8) | payload[13];
    unsigned int offset =
        (unsigned(payload[14]) << 24) | (payload[15] << 16) | (payload[16] << 8) | payload[17];
    session.log(("file request " + name + " at " + std::to_string(offset)).c_str());
    std::vector<unsigned char> content;
    // The reply echoes the 11 name bytes. Byte 11 is 1 for data, or 2 for an error followed by a
    // single code byte, which makes a 19-byte frame.
    std::vector<unsigned char> frame(REQUEST_LENGTH, 0);
    memcpy(frame.data(), payload.data(), NAME_LENGTH);
    if (!contentOf(name, content)) {
        session.log(("no file " + name).c_str());
        frame[11] = 2;
        frame.push_back(static_cast<unsigned char>(m_config.errorCode));
    } else {
        // Both start and n are clamped to the content. With a 100-byte file, offset 90 and 32
        // wanted, start is 90 and n is 10. An offset past the end gives n 0 with status 1, and the
        // offset is echoed as requested.
        size_t start = offset < content.size() ? offset : content.size();
        size_t n = content.size() - start < wanted ? content.size() - start : wanted;
        frame[11] = 1;
        putBe16(frame, 12, static_cast<unsigned int>(n));
        putBe32(frame, 14, offset);
        frame.insert(frame.end(), content.begin() + start, content.begin() + start + n);
    }
    session.sendRaw(FILE_CHANNEL, vector<unsigned char>(frame.data(), frame.data() + frame.size()));
    return true;
}

bool FileService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    if (!atFileService(request))
        return false;
    unsigned int command = request.getU32(kx::SYS_CMD, 0);
    // Opening loads the whole content into the session. Ids start at 1, grow by one and are not
    // reused.
    if (command == CMD_OPEN) {
        std::string name = request.getString(FILE_NAME).c_str();
        OpenFile file;
        if (!contentOf(name, file.bytes)) {
            session.log(("file open " + name + ": no such file").c_str());
            reply.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
            reply.setU32(kx::SYS_ERRNO, kx::ERROR_UNKNOWNID);
            reply.setString(kx::SYS_ERRSTR, "no such file");
            return true;
        }
        unsigned int id = m_nextSession++;
        m_open[id] = file;
        session.log(("file open " + name + " as " + std::to_string(id)).c_str());
        reply.setU32(kx::STD_ID, id);
        return true;
    }
    // A missing id becomes 0xFFFFFFFF, which is not found while ids stay below it.
    unsigned int id = request.getU32(kx::STD_ID, 0xFFFFFFFFu);
    auto it = m_open.find(id);
    // Closing answers success even for an id that is not open.
    if (command == CMD_CLOSE) {
        session.log(("file close " + std::to_string(id)).c_str());
        if (it != m_open.end())
            m_open.erase(it);
        return true;
    }
    if (command != CMD_READ || it == m_open.end()) {
        reply.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
        reply.setU32(kx::SYS_ERRNO, command == CMD_READ ? kx::ERROR_UNKNOWNID : kx::ERROR_NOTIMP);
        return true;
    }
    OpenFile& file = it->second;
    // With 10 bytes and 4 wanted, reads return 4, 4, then 2 with READ_END. A missing count reads
    // nothing, though an empty file still ends on its first read.
    size_t wanted = request.getU32(READ_WANTED, 0);
    size_t n =
        file.bytes.size() - file.position < wanted ? file.bytes.size() - file.position : wanted;
    session.log(("file read " + std::to_string(id) + " " + std::to_string(wanted) + " at " +
                 std::to_string(file.position))
                    .c_str());
    reply.setRaw(READ_DATA, vector<unsigned char>(file.bytes.data() + file.position,
                                                  file.bytes.data() + file.position + n));
    file.position += n;
    // The entry is removed at the end, so a later read with the same id gets ERROR_UNKNOWNID. With
    // neverEnds, reads at the end return empty data with no end flag.
    if (file.position == file.bytes.size() && !m_config.neverEnds) {
        reply.setBool(READ_END, true);
        m_open.erase(it);
    }
    return true;
}

bool takeFileOptions(std::vector<std::string>& args, FileConfig& config, bool& wanted,
                     std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string const& option = args[i];
        // Every --files option takes a value. Other arguments are kept in order and replace args
        // only on success.
        if (option != "--files" && option.compare(0, 8, "--files-") != 0) {
            rest.push_back(option);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return false;
        }
        std::string value = args[++i];
        char* end = nullptr;
        // Base 0 also accepts hexadecimal like 0x10 and octal like 010. isNumber rejects empty
        // text and any leftover characters.
        unsigned long number = strtoul(value.c_str(), &end, 0);
        bool isNumber = !value.empty() && *end == 0;
        if (option == "--files") {
            config.folder = value;
            wanted = true;
        } else if (option == "--files-truncate" && isNumber && number <= 0xFFFFFFFFul) {
            config.truncate = static_cast<unsigned int>(number);
        } else if (option == "--files-error" && isNumber && number <= 255) {
            config.errorCode = static_cast<unsigned int>(number);
        } else if (option == "--files-refuse-open" && isNumber && number <= 1) {
            // --files-refuse-open accepts only 0 or 1.
            config.refuseOpen = static_cast<unsigned int>(number);
        } else if (option == "--files-fail-piece" && isNumber && number <= 0xFFFFFFFFul) {
            config.failPiece = static_cast<unsigned int>(number);
        } else if (option == "--files-silent-piece" && isNumber && number <= 0xFFFFFFFFul) {
            config.silentFromPiece = static_cast<unsigned int>(number);
        } else {
            error = "bad option " + option + " " + value;
            return false;
        }
    }
    args.swap(rest);
    return true;
}

} // namespace devsim
