// A container of the fixture set, realized as a plain type, with one object
// per state object at its path: the fixtures' own slots over the device
// values they are written for.
#pragma once

#include "data/object.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "device_state.h"
#include "parse_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct FixtureContainer {
    // The container of that name in services.jg, loaded with state.jg.
    explicit FixtureContainer(char const* name)
        : services(readFixture("services.jg")), state(readFixture("state.jg")), type(ctype()) {
        servicesParser.feed(services.data(), static_cast<unsigned>(services.size()));
        stateParser.feed(state.data(), static_cast<unsigned>(state.size()));
        JSNode* node = find(servicesParser.result(), name);
        EXPECT_NE(node, nullptr) << name;
        if (!node)
            return;
        type->addSlotsFromNode(node, type->setupFromNode(node));
        EXPECT_TRUE(type->realize()) << name;
        std::vector<unsigned int> path;
        for (unsigned int const* word = type->path(); word && *word != 0xFFFFFFFFu; ++word)
            path.push_back(*word);
        messages = stateObjects(stateParser.result(), path);
        for (kx::message const& m : messages) {
            IObject* object = type->create();
            object->addRef();
            object->getPacker()->load(m, object);
            objects.push_back(object);
        }
    }
    ~FixtureContainer() {
        for (IObject* object : objects)
            object->release();
        type->release();
        delete type;
    }
    // The slot's convertor text of the value in object i.
    std::string text(char const* slot, unsigned int i = 0) {
        Slot* s = type->slot(slot);
        EXPECT_NE(s, nullptr) << slot;
        if (!s || !s->getConvertor() || i >= objects.size())
            return "?";
        return s->getConvertor()->toString(s->valueIn(CType::recordOf(objects[i]))).c_str();
    }
    void* value(char const* slot, IObject* object) {
        return type->slot(slot)->valueIn(CType::recordOf(object));
    }
    // A new object (the caller releases it).
    IObject* fresh() {
        IObject* object = type->create();
        object->addRef();
        return object;
    }

    static std::string readFixture(char const* file) {
        return readFile(std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/" +
                        file) +
               " ";
    }
    // The first object node below with that "name" whose "c" holds slots.
    static JSNode* find(JSNode* node, char const* name) {
        if (!node)
            return nullptr;
        if (node->type == JSNode::OBJECT) {
            JSNode* n = node->child("name");
            if (n && n->type == JSNode::STRING && std::string(n->value.text) == name &&
                node->child("path"))
                return node;
        }
        if (node->type != JSNode::OBJECT && node->type != JSNode::ARRAY)
            return nullptr;
        for (JSNode* child = node->firstChild(); child; child = child->next)
            if (JSNode* found = find(child, name))
                return found;
        return nullptr;
    }

    std::string services, state;
    JSParser servicesParser, stateParser;
    CType* type;
    std::vector<kx::message> messages;
    std::vector<IObject*> objects;
};
