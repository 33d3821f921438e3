// The device-state file: the objects a simulated device holds, per device
// path, written in the descriptor dialect with typed key texts as member
// keys. A table lists its objects; a settings object (one object without
// id, read with CMD_GET and written with CMD_SET) is given alone:
//
//   [{path:[0x10,1], objects:[{ufe0001:5, Sfe001c:['a','b']}]},
//    {path:[0x10,3], ordered:1, objects:[{s1:'first'}, {s1:'second'}]},
//    {path:[0x20,9], object:{u1:5}, refuse:{u1:13}}]
//
// Key texts are a type letter and the key number in hexadecimal: b (bool),
// u (32 bits), q (64 bits), s (text), a (an IPv6 address as its text, an
// IPv4 one mapped), r (raw bytes as an array of byte numbers), m (nested
// object), and the arrays U, Q, S, A, R and M. Each object becomes the
// message the device sends for it. "refuse" lists values the device
// refuses to take: a write of any of them fails and changes nothing.
#pragma once

#include "base/message.h"

#include <string>
#include <vector>

struct JSNode;

namespace devsim {

// The objects at one device path.
struct StatePath {
    std::vector<unsigned int> path;
    // A settings object: exactly one object, without id.
    bool single = false;
    // A table that keeps a device order (STD_NEXTID) and allows moves.
    bool ordered = false;
    std::vector<kx::message> objects;
    // Field values a write is refused for.
    kx::message refuse;
    // Every typed key the file gives an object of the path: (letter, key).
    std::vector<std::pair<char, unsigned int>> keys;
};

// One object of the file as a message; false with a reason for a member
// whose key or value the format does not allow. Adds each of its typed keys
// not yet in keys, when given.
bool readStateObject(JSNode const* object, kx::message& out, std::string& error,
                     std::vector<std::pair<char, unsigned int>>* keys = nullptr);
// Every entry of a parsed file; false with a reason for a broken one.
bool readDeviceState(JSNode const* root, std::vector<StatePath>& out, std::string& error);
// Reads and parses the file.
bool loadDeviceState(std::string const& file, std::vector<StatePath>& out, std::string& error);
// The path as dotted decimal words ("32.1").
std::string pathText(std::vector<unsigned int> const& path);
// A field of the message as the log shows it ("u1=1500", "s1='lan'"); empty
// when the message lacks it.
std::string stateFieldText(kx::message const& m, char letter, unsigned int key);

} // namespace devsim
