// Reading the device-state file (see device_state.h).
#include "devsim/core/device_state.h"

#include "gen/jsnode.h"
#include "gen/jsparser.h"
#include "gen/typedkey.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace devsim {

namespace {

// readObjects refuses any object whose STD_ID equals this value.
unsigned int const NO_ID = 0xFFFFFFFFu;

// A null node or any non-string node yields "", so a number where text is expected reads as empty
// text.
std::string textOf(JSNode const* node) {
    return node && node->type == JSNode::STRING ? node->value.text : "";
}

bool isArray(JSNode const* node) {
    return node && node->type == JSNode::ARRAY;
}

// An address text; anything else is an error.
bool readAddress(JSNode const* node, IP6Address& address, std::string& error) {
    std::string text = textOf(node);
    if (address.parse(text.c_str(), static_cast<unsigned int>(text.size())))
        return true;
    error = "an address that does not read: " + text;
    return false;
}

// Raw bytes as an array of byte numbers.
bool readBytes(JSNode const* node, vector<unsigned char>& bytes, std::string& error) {
    // Bytes are appended to what the vector holds, each item cut to its low 8 bits by the cast
    // (300 becomes 44).
    if (!isArray(node)) {
        error = "raw bytes that are not an array";
        return false;
    }
    for (JSNode* item = node->firstChild(); item; item = item->next)
        bytes.push_back(static_cast<unsigned char>(item->getU32(0)));
    return true;
}

// Lowercase letters take one value, and uppercase letters must have an array node. That is checked
// up front, so the array cases walk children without checking again. 'm' is lowercase but needs an
// object, which its own case checks. The key number is wrapped in the id type of the letter, so
// "u1" sets u32 key 1.
bool readValue(kx::message& m, char letter, unsigned int key, JSNode const* value,
               std::string& error) {
    bool scalar = letter >= 'a' && letter <= 'z';
    if (!scalar && !isArray(value)) {
        error = std::string("the array key ") + letter + " has no array";
        return false;
    }
    switch (letter) {
    case 'b':
        // Any nonzero number sets true, and zero sets false.
        m.setBool(kx::bool_id(key), value->getU32(0) != 0);
        return true;
    case 'u':
        m.setU32(kx::u32_id(key), value->getU32(0));
        return true;
    case 'q':
        m.setU64(kx::u64_id(key), value->getU64(0));
        return true;
    case 's':
        // Goes through c_str, so the text stops at its first zero character.
        m.setString(kx::string_id(key), string(textOf(value).c_str()));
        return true;
    case 'a': {
        IP6Address address;
        if (!readAddress(value, address, error))
            return false;
        m.setAddr6(kx::addr6_id(key), address);
        return true;
    }
    case 'r': {
        vector<unsigned char> bytes;
        if (!readBytes(value, bytes, error))
            return false;
        m.setRaw(kx::raw_id(key), bytes);
        return true;
    }
    case 'A': {
        // The array is edited in place, so items are appended to any array the key already holds.
        // When a later item fails, the items before it stay in the message while the caller gets
        // the error.
        vector<IP6Address>& items = m.editAddr6Array(kx::addr6_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next) {
            IP6Address address;
            if (!readAddress(item, address, error))
                return false;
            items.push_back(address);
        }
        return true;
    }
    case 'R': {
        vector<vector<unsigned char>>& items = m.editRawArray(kx::raw_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next) {
            vector<unsigned char> bytes;
            if (!readBytes(item, bytes, error))
                return false;
            items.push_back(bytes);
        }
        return true;
    }
    case 'm': {
        kx::message nested;
        // The nested object is read recursively with no key list, so its typed keys do not join
        // the path's keys.
        if (value->type != JSNode::OBJECT) {
            error = "a nested object that is not an object";
            return false;
        }
        if (!readStateObject(value, nested, error))
            return false;
        m.setMessage(kx::message_id(key), nested);
        return true;
    }
    case 'U': {
        vector<unsigned int>& items = m.editU32Array(kx::u32_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next)
            items.push_back(item->getU32(0));
        return true;
    }
    case 'Q': {
        vector<unsigned long long>& items = m.editU64Array(kx::u64_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next)
            items.push_back(item->getU64(0));
        return true;
    }
    case 'S': {
        vector<string>& items = m.editStringArray(kx::string_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next)
            items.push_back(string(textOf(item).c_str()));
        return true;
    }
    case 'M': {
        // Each nested object is stored flattened to bytes, and the result of flatten is not
        // checked.
        vector<vector<unsigned char>>& items = m.editMessageArray(kx::message_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next) {
            kx::message nested;
            if (item->type != JSNode::OBJECT) {
                error = "a nested object that is not an object";
                return false;
            }
            if (!readStateObject(item, nested, error))
                return false;
            vector<unsigned char> bytes;
            nested.flatten(bytes);
            items.push_back(bytes);
        }
        return true;
    }
    default:
        error = std::string("state key of unknown type ") + letter;
        return false;
    }
}

// The path as the words of its array, without the end mark.
std::vector<unsigned int> readStatePath(JSNode const* node) {
    // A null node gives an empty path, which readDeviceState rejects. Each child is read through
    // getU32(0).
    std::vector<unsigned int> words;
    for (JSNode* word = node ? node->firstChild() : nullptr; word; word = word->next)
        words.push_back(word->getU32(0));
    return words;
}

// Reads the entry's objects, noting each typed key once.
bool readObjects(JSNode const* entry, StatePath& out, std::string& error) {
    // Exactly one of "object" and "objects" must appear, and both or neither is an error. single
    // records which form was used.
    JSNode* single = entry->child("object");
    JSNode* list = entry->child("objects");
    if ((single != nullptr) == (list != nullptr)) {
        error = "give either object or objects";
        return false;
    }
    out.single = single != nullptr;
    std::vector<JSNode*> nodes;
    if (single)
        nodes.push_back(single);
    else if (isArray(list))
        for (JSNode* object = list->firstChild(); object; object = object->next)
            nodes.push_back(object);
    else {
        error = "objects is not an array";
        return false;
    }
    // Each node must be an object, and its typed keys join out.keys. Only an explicit STD_ID of
    // ffffffff is refused, because an absent id reads as 0 and passes.
    for (JSNode* node : nodes) {
        kx::message m;
        if (node->type != JSNode::OBJECT) {
            error = "an object that is not an object";
            return false;
        }
        if (!readStateObject(node, m, error, &out.keys))
            return false;
        // ffffffff is the wire's "no id": an object stored under it would be
        // taken for one without an id and stored twice.
        if (m.getU32(kx::STD_ID, 0) == NO_ID) {
            error = "an object with the id ffffffff, which means no id";
            return false;
        }
        out.objects.push_back(m);
    }
    // A settings object must lack STD_ID entirely, whatever its value. objects[0] exists here
    // because the single form pushed exactly one node that was accepted.
    if (out.single && out.objects[0].hasU32(kx::STD_ID)) {
        error = "a settings object takes no id";
        return false;
    }
    return true;
}

} // namespace

// A member key needs at least two characters: a type letter, then hex read by readHex32. "u1" is
// letter 'u', key 1, and "Sfe001c" is letter 'S', key 0xfe001c. The member node itself is the
// value. On failure the key text is appended to the reason. keys collects distinct (letter, key)
// pairs in first-seen order.
bool readStateObject(JSNode const* object, kx::message& out, std::string& error,
                     std::vector<std::pair<char, unsigned int>>* keys) {
    for (JSNode* member = object->firstChild(); member; member = member->next) {
        if (!member->key || !member->key[0] || !member->key[1]) {
            error = "a member without a typed key";
            return false;
        }
        std::pair<char, unsigned int> key(member->key[0], readHex32(member->key + 1));
        if (!readValue(out, key.first, key.second, member, error)) {
            error += std::string(" (key ") + member->key + ")";
            return false;
        }
        if (keys && std::find(keys->begin(), keys->end(), key) == keys->end())
            keys->push_back(key);
    }
    return true;
}

// Entries are checked in file order, and the first broken one stops the reading, leaving out with
// the entries before it. The path text is built before the check so every later error can carry
// the "path [...]: " prefix.
bool readDeviceState(JSNode const* root, std::vector<StatePath>& out, std::string& error) {
    if (!isArray(root)) {
        error = "the device state is not a list";
        return false;
    }
    for (JSNode* entry = root->firstChild(); entry; entry = entry->next) {
        StatePath path;
        path.path = readStatePath(entry->child("path"));
        std::string where = "path [" + pathText(path.path) + "]: ";
        if (entry->type != JSNode::OBJECT || !isArray(entry->child("path")) || path.path.empty()) {
            error = "an entry without a path";
            return false;
        }
        // Whole word lists are compared, so [16,1] given twice is rejected while [16,1] and
        // [16,1,0] both pass.
        for (StatePath const& earlier : out) {
            if (earlier.path == path.path) {
                error = where + "given twice";
                return false;
            }
        }
        // Any nonzero number makes the table ordered; a missing or zero value leaves it unordered.
        path.ordered = entry->child("ordered") && entry->child("ordered")->getU32(0) != 0;
        if (!readObjects(entry, path, error)) {
            error = where + error;
            return false;
        }
        // refuse is optional, and its keys also join path.keys. A refuse that is not an object
        // gets no reason from readStateObject, so the message falls back to "not an object" when
        // error is empty.
        JSNode const* refuse = entry->child("refuse");
        if (refuse && (refuse->type != JSNode::OBJECT ||
                       !readStateObject(refuse, path.refuse, error, &path.keys))) {
            error = where + "refuse: " + (error.empty() ? "not an object" : error);
            return false;
        }
        out.push_back(path);
    }
    return true;
}

// Reads the file as raw bytes, appends one space, and feeds the whole text to the parser in a
// single call. A non-positive feed result or no result tree counts as unreadable.
bool loadDeviceState(std::string const& file, std::vector<StatePath>& out, std::string& error) {
    std::ifstream in(file.c_str(), std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf() << ' ';
    std::string s = text.str();
    JSParser parser;
    if (parser.feed(s.data(), static_cast<unsigned int>(s.size())) <= 0 || !parser.result()) {
        error = file + " is not valid descriptor text";
        return false;
    }
    if (!readDeviceState(parser.result(), out, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

// {32,1} gives "32.1", and an empty path gives "".
std::string pathText(std::vector<unsigned int> const& path) {
    std::string text;
    for (unsigned int word : path)
        text += (text.empty() ? "" : ".") + std::to_string(word);
    return text;
}

std::string stateFieldText(kx::message const& m, char letter, unsigned int key) {
    std::ostringstream out;
    // The key is masked with KEY_UNTAGGED and printed in hex, then the stream returns to decimal
    // for the value. A u32 key 1 holding 1500 gives "u1=1500". An absent field or unknown letter
    // returns "".
    out << letter << std::hex << (key & kx::KEY_UNTAGGED) << std::dec << '=';
    // Prints items as "[a,b,c]", each through show, with "[]" for an empty array.
    auto list = [&](auto const& items, auto show) {
        out << '[';
        for (size_t i = 0; i < items.size(); ++i)
            out << (i ? "," : "") << show(items[i]);
        out << ']';
    };
    auto plain = [](auto v) { return v; };
    auto quoted = [](string const& s) { return "'" + std::string(s.c_str()) + "'"; };
    switch (letter) {
    case 'b':
        if (!m.hasBool(kx::bool_id(key)))
            return "";
        out << (m.getBool(kx::bool_id(key)) ? 1 : 0);
        break;
    case 'u':
        if (!m.hasU32(kx::u32_id(key)))
            return "";
        out << m.getU32(kx::u32_id(key));
        break;
    case 'q':
        if (!m.hasValue(kx::u64_id(key)))
            return "";
        out << m.getU64(kx::u64_id(key));
        break;
    case 's':
        if (!m.hasValue(kx::string_id(key)))
            return "";
        out << quoted(m.getStringRef(kx::string_id(key)));
        break;
    case 'a':
        if (!m.hasValue(kx::addr6_id(key)))
            return "";
        out << quoted(m.getAddr6Ref(kx::addr6_id(key)).toString(true));
        break;
    case 'r':
        if (!m.hasValue(kx::raw_id(key)))
            return "";
        // Bytes go out as unsigned numbers, not characters, so bytes 1 and 2 show as "[1,2]".
        list(m.getRawRef(kx::raw_id(key)), [](unsigned char b) { return unsigned(b); });
        break;
    case 'A':
        if (!m.hasArray(kx::addr6_array_id(key)))
            return "";
        list(m.getAddr6ArrayRef(kx::addr6_array_id(key)),
             [&](IP6Address const& a) { return quoted(a.toString(true)); });
        break;
    case 'R':
        if (!m.hasArray(kx::raw_array_id(key)))
            return "";
        // Raw arrays, nested objects and message arrays are summarised by a count or "{...}"
        // rather than by their contents.
        out << '[' << m.countRawArray(kx::raw_array_id(key)) << " values]";
        break;
    case 'U':
        if (!m.hasArray(kx::u32_array_id(key)))
            return "";
        list(m.getU32ArrayRef(kx::u32_array_id(key)), plain);
        break;
    case 'Q':
        if (!m.hasArray(kx::u64_array_id(key)))
            return "";
        list(m.getU64ArrayRef(kx::u64_array_id(key)), plain);
        break;
    case 'S':
        if (!m.hasArray(kx::string_array_id(key)))
            return "";
        list(m.getStringArrayRef(kx::string_array_id(key)), quoted);
        break;
    case 'm':
        if (!m.hasValue(kx::message_id(key)))
            return "";
        out << "{...}";
        break;
    case 'M':
        if (!m.hasArray(kx::message_array_id(key)))
            return "";
        out << '[' << m.countMessageArray(kx::message_array_id(key)) << " objects]";
        break;
    default:
        return "";
    }
    return out.str();
}

} // namespace devsim
