// The simulated device's descriptor set (see descriptor_files.h).

#include "devsim/core/descriptor_files.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>

namespace devsim {

char const DESCRIPTOR_SET_VERSION[] = "7.14.2";

namespace {

typedef std::vector<unsigned char> Bytes;

bool endsWith(std::string const& text, char const* tail) {
    size_t n = strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Appends the whole file in reads of up to 65536 bytes. It returns false when the file cannot be
// opened or a read error ends the loop; in that case bytes may already hold part of the file.
bool readWhole(std::string const& path, Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// A plain gzip stream: the 10-byte header, deflate data and the trailer.
Bytes gzip(Bytes const& plain) {
    // windowBits 31 (15 plus 16) asks zlib for the gzip wrapper, and the output buffer is
    // deflateBound plus slack so that one Z_FINISH call completes. A failed init or any result
    // other than Z_STREAM_END yields an empty vector.
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    Bytes out(deflateBound(&stream, plain.size()) + 32);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : Bytes();
}

Bytes bytesOf(std::string const& text) {
    return Bytes(text.begin(), text.end());
}

// The CRC-32 of the content appears as an unsigned decimal. Backslashes and single quotes in the
// name get a backslash, so "a'b" is listed as 'a\'b'. The version is inserted as given, without
// escaping.
std::string listRow(std::string const& name, Bytes const& content, std::string const& version) {
    unsigned long crc = crc32(0, content.data(), static_cast<uInt>(content.size()));
    std::string escaped;
    for (char c : name) {
        if (c == '\\' || c == '\'')
            escaped += '\\';
        escaped += c;
    }
    return "{name:'" + escaped + "', size:" + std::to_string(content.size()) +
           ", crc:" + std::to_string(crc) + ", version:'" + version + "'},\n";
}

} // namespace

// Lists the folder's ".jg" and ".png" names and puts "dalmrth.jg" first. It then reads each file,
// adds its row to the list and serves it: pictures as read, descriptors gzip-compressed under both
// names. The damage switches replace contents, the version or the gzip body, and "list" is stored
// last, once every row is known.
bool buildDescriptorSet(DescriptorSetConfig const& config, ServedFiles& files, std::string& error) {
    DIR* dir = opendir(config.folder.c_str());
    if (!dir) {
        error = "--descriptors: cannot read " + config.folder;
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if ((endsWith(name, ".jg") || endsWith(name, ".png")) && name != "state.jg")
            names.push_back(name);
    }
    closedir(dir);
    // The main descriptor first, as a device lists it.
    std::sort(names.begin(), names.end(), [](std::string const& a, std::string const& b) {
        // Two names where only one is "dalmrth.jg" are ordered by that alone, and the rest
        // alphabetically. So {"b.jg", "dalmrth.jg", "a.png"} sorts to dalmrth.jg, a.png, b.jg.
        return (a == "dalmrth.jg") != (b == "dalmrth.jg") ? a == "dalmrth.jg" : a < b;
    });
    if (names.empty() || names[0] != "dalmrth.jg") {
        error = "--descriptors: no dalmrth.jg in " + config.folder;
        return false;
    }
    // This name is not in the folder; its content is made up below instead of read, and it sorts
    // last because it is appended after the sort.
    if (config.badName)
        names.push_back("..\\evil.jg");
    std::string list;
    for (std::string const& name : names) {
        Bytes content;
        if (name == "..\\evil.jg")
            content = bytesOf("[{name:'Evil'}]");
        else if (config.badDescriptor && name == "services.jg")
            content = bytesOf("[{name:'Broken' c:[]}]");
        else if (!readWhole(config.folder + "/" + name, content) || content.empty()) {
            // An empty file is refused like an unreadable one, and the files served so far stay in
            // files.
            error = "--descriptors: cannot read " + name;
            return false;
        }
        bool picture = endsWith(name, ".png");
        std::string version = picture ? "" : DESCRIPTOR_SET_VERSION;
        if (config.badVersion && name == "dalmrth.jg")
            version = std::string("..\\\\") + DESCRIPTOR_SET_VERSION;
        // The row is made from the uncompressed content, so its size and CRC describe the plain
        // file, not the gzip bytes served for it.
        list += listRow(name, content, version);
        if (picture) {
            files[name] = content;
            continue;
        }
        Bytes packed = gzip(content);
        // Past the 10-byte header: a block of the reserved type.
        if (config.damagedGzip && name == "dalmrth.jg" && packed.size() > 10)
            packed[10] = 0xff;
        // The block protocol of channel 2 asks by the plain name alone, and
        // descriptors always travel compressed.
        files[name + ".gz"] = packed;
        files[name] = packed;
    }
    // Prefixing an unmatched "{name:" to the whole list leaves its rows intact.
    if (config.corruptList)
        list = "{name:" + list;
    files["list"] = bytesOf(list);
    return true;
}

// Walks the arguments once, taking --descriptors with its folder and each known switch. Every
// other argument is kept in order and replaces args only on success, and any other word that
// begins with the 14 characters "--descriptors-" is refused. Switches may come before or after
// --descriptors, since the folder is checked after the loop. On failure args is unchanged, though
// config may already hold earlier options.
bool takeDescriptorOptions(std::vector<std::string>& args, DescriptorSetConfig& config,
                           bool& wanted, std::string& error) {
    struct Switch {
        char const* name;
        bool DescriptorSetConfig::*flag;
    };
    static Switch const switches[] = {
        {"--descriptors-corrupt-list", &DescriptorSetConfig::corruptList},
        {"--descriptors-damaged-gzip", &DescriptorSetConfig::damagedGzip},
        {"--descriptors-bad-descriptor", &DescriptorSetConfig::badDescriptor},
        {"--descriptors-bad-version", &DescriptorSetConfig::badVersion},
        {"--descriptors-bad-name", &DescriptorSetConfig::badName},
    };
    std::vector<std::string> rest;
    bool damaged = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string const& option = args[i];
        if (option == "--descriptors") {
            if (i + 1 >= args.size()) {
                error = "--descriptors needs a folder";
                return false;
            }
            config.folder = args[++i];
            wanted = true;
            continue;
        }
        bool taken = false;
        for (Switch const& s : switches)
            if (option == s.name) {
                // Sets the switch's flag through its member pointer.
                config.*s.flag = true;
                damaged = taken = true;
            }
        if (!taken && option.compare(0, 14, "--descriptors-") == 0) {
            error = "unknown option " + option;
            return false;
        }
        if (!taken)
            rest.push_back(option);
    }
    if (damaged && !wanted) {
        error = "the --descriptors- switches need --descriptors DIR";
        return false;
    }
    args.swap(rest);
    return true;
}

} // namespace devsim
