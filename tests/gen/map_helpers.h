// Test aids of table containers: the maps of a descriptor list, built,
// realized and initialized as a service does, and let go as it ends, and a
// family of two levels to build on.
#pragma once

#include "gen/container_map.h"
#include "gen/jsparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The maps of a descriptor list, realized and initialized in list order,
// released, and freed in reverse (inheritors before the maps they inherit
// from).
struct Maps {
    explicit Maps(std::string const& descriptor) : text(descriptor + " ") {
        EXPECT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        JSNode* root = parser.result();
        for (JSNode* node = root ? root->firstChild() : nullptr; node; node = node->next)
            maps.push_back(static_cast<CMap*>(mapContainerFromNode(node)));
        for (CMap* map : maps)
            realized.push_back(map->realize());
        for (CMap* map : maps)
            map->init();
    }
    // As a service ends: every map lets its model go before any is freed,
    // since the shared model holds objects of every type of the family.
    ~Maps() {
        for (CMap* map : maps)
            map->release();
        for (auto it = maps.rbegin(); it != maps.rend(); ++it)
            delete *it;
    }
    CMap* operator[](unsigned int i) { return maps[i]; }

    std::string text;
    JSParser parser;
    std::vector<CMap*> maps;
    std::vector<bool> realized;
};

// A family of two levels over the device's table at 0,9: Rule, generic over
// Kind; Sub, of kind 1 and generic over Inner; Sub A and Sub B, of inner
// kinds 1 and 2. The maps of more follow them in the list.
inline std::string subFamily(std::string const& more) {
    return R"([
  {title:'Rule', name:'Rule', nameval:'Name', path:[0,9], generic:'rule', typeon:'Kind',
   c:[{type:'string', name:'Name', id:'s1'}, {type:'number', name:'Kind', id:'u2'}]},
  {title:'Sub', inherit:'rule', typevalue:1, generic:'sub', typeon:'Inner',
   c:[{type:'number', name:'Inner', id:'u5'}]},
  {title:'Sub A', inherit:'sub', typevalue:1, c:[{type:'number', name:'Limit', id:'u3'}]},
  {title:'Sub B', inherit:'sub', typevalue:2, c:[{type:'string', name:'Note', id:'s4'}]})" +
           more + "]";
}
