// The simulated device's descriptor set: the descriptor files (".jg") and
// icon sheets (".png") of a folder, served through the file service with the
// file list "list" made at start (name, size, CRC-32 and device version of
// each file). Descriptors travel gzip-compressed: as "<name>.gz" to the file
// service's requests, and under their plain name on channel 2, whose
// requests carry no compressed flag. The
// folder's "state.jg" is the device's state (--state), not a descriptor, and
// is left out. Switches damage the set to show the client's refusals.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

// The device's software version, which names the client's cache folder.
extern char const DESCRIPTOR_SET_VERSION[];

struct DescriptorSetConfig {
    std::string folder;
    bool corruptList = false;   // "list" does not parse
    bool damagedGzip = false;   // the compressed body of "dalmrth.jg" is broken
    bool badDescriptor = false; // "services.jg" holds text that does not parse
    bool badVersion = false;    // the version of "dalmrth.jg" holds "..\"
    bool badName = false;       // the list names "..\evil.jg", which is served too
};

typedef std::map<std::string, std::vector<unsigned char>> ServedFiles;

// Reads the folder into the served files; false with a message when the
// folder cannot be read or has no "dalmrth.jg".
bool buildDescriptorSet(DescriptorSetConfig const& config, ServedFiles& files, std::string& error);

// Takes --descriptors DIR and its switches (--descriptors-corrupt-list,
// --descriptors-damaged-gzip, --descriptors-bad-descriptor,
// --descriptors-bad-version, --descriptors-bad-name) out of the arguments;
// false with a message for a switch without the folder or a missing value.
bool takeDescriptorOptions(std::vector<std::string>& args, DescriptorSetConfig& config,
                           bool& wanted, std::string& error);

} // namespace devsim
