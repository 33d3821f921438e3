// The device-state fixture: the objects a simulated device holds, per device
// path, written in the descriptor dialect with typed key texts as member
// keys ({path:[0x10,1], objects:[{u1:5, Sfe001c:['a','b']}]}). Each object
// becomes the message the device would send for it.
#pragma once

#include "base/message.h"
#include "gen/jsnode.h"
#include "gen/typedkey.h"

#include <gtest/gtest.h>

#include <vector>

inline kx::message stateMessage(JSNode* object);

inline void setStateValue(kx::message& m, char letter, unsigned int key, JSNode* value) {
    switch (letter) {
    case 'b':
        m.setBool(kx::bool_id(key), value->getU32(0) != 0);
        break;
    case 'u':
        m.setU32(kx::u32_id(key), value->getU32(0));
        break;
    case 'q':
        m.setU64(kx::u64_id(key), value->getU64(0));
        break;
    case 's':
        m.setString(kx::string_id(key),
                    string(value->type == JSNode::STRING ? value->value.text : ""));
        break;
    case 'm':
        m.setMessage(kx::message_id(key), stateMessage(value));
        break;
    case 'U': {
        vector<unsigned int>& items = m.editU32Array(kx::u32_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next)
            items.push_back(item->getU32(0));
        break;
    }
    case 'Q': {
        vector<unsigned long long>& items = m.editU64Array(kx::u64_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next)
            items.push_back(item->getU64(0));
        break;
    }
    case 'S': {
        vector<string> items;
        for (JSNode* item = value->firstChild(); item; item = item->next)
            items.push_back(string(item->type == JSNode::STRING ? item->value.text : ""));
        m.setStringArray(kx::string_array_id(key), items);
        break;
    }
    case 'M': {
        vector<vector<unsigned char>>& items = m.editMessageArray(kx::message_array_id(key));
        for (JSNode* item = value->firstChild(); item; item = item->next) {
            vector<unsigned char> bytes;
            stateMessage(item).flatten(bytes);
            items.push_back(bytes);
        }
        break;
    }
    default:
        ADD_FAILURE() << "state key of unknown type " << letter;
    }
}

inline kx::message stateMessage(JSNode* object) {
    kx::message m;
    for (JSNode* member = object->firstChild(); member; member = member->next)
        if (member->key && member->key[0])
            setStateValue(m, member->key[0], readHex32(member->key + 1), member);
    return m;
}

// The path as the words of its array, without the end mark.
inline std::vector<unsigned int> statePath(JSNode* node) {
    std::vector<unsigned int> words;
    for (JSNode* word = node ? node->firstChild() : nullptr; word; word = word->next)
        words.push_back(word->getU32(0));
    return words;
}

// The messages of the objects at the path.
inline std::vector<kx::message> stateObjects(JSNode* state, std::vector<unsigned int> const& path) {
    std::vector<kx::message> out;
    for (JSNode* entry = state->firstChild(); entry; entry = entry->next)
        if (statePath(entry->child("path")) == path)
            for (JSNode* object = entry->child("objects")->firstChild(); object;
                 object = object->next)
                out.push_back(stateMessage(object));
    return out;
}
