// The combination descriptor set: keys written together rather than one at
// a time (inherit with every key a map may carry, overrides of each kind by
// another, aliases of overridden slots, conditions on inherited and
// overridden slots, fields before a form's first tab and on two tabs, named
// concat parts in a group). Every container but the one that must be
// refused realizes, fills a form and packs its values without a fault.
#include "data/object.h"
#include "gen/container_factory.h"
#include "gen/ctype.h"
#include "gen/generic_packer.h"
#include "gen/slot.h"
#include "log_capture.h"
#include "objwin/object_pane.h"
#include "parse_helpers.h"
#include "views/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string const kSet =
    std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/combos/services.jg";

// A form that keeps the fields it is given.
class KeepingForm : public IObjectPane {
public:
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const* name, IView* view, string const&) override {
        names.push_back(name ? name : "");
        views.push_back(Reference<IView>(view));
    }
    std::vector<std::string> names;
    std::vector<Reference<IView>> views;
};

// The containers of every service, built in set order.
struct Combos {
    Combos() : text(readFile(kSet) + " ") {
        EXPECT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        JSNode* root = parser.result();
        for (JSNode* service = root ? root->firstChild() : nullptr; service;
             service = service->next)
            if (JSNode* list = service->child("c"))
                for (JSNode* node = list->firstChild(); node; node = node->next)
                    if (CType* type = createCType(node))
                        types.push_back(type);
        for (CType* type : types)
            realized.push_back(type->realize());
    }
    ~Combos() {
        for (CType* type : types)
            type->release();
        for (auto it = types.rbegin(); it != types.rend(); ++it)
            delete *it;
    }
    CType* named(char const* title) {
        for (CType* type : types)
            if (type->getTitle() && std::string(type->getTitle()) == title)
                return type;
        return nullptr;
    }
    std::string text;
    JSParser parser;
    std::vector<CType*> types;
    std::vector<bool> realized;
};

kx::message deviceReply() {
    kx::message reply;
    reply.setString(kx::string_id(1), "edge");
    reply.setU32(kx::u32_id(2), 1);
    reply.setString(kx::string_id(3), "drop");
    reply.setU32(kx::u32_id(4), 95);
    reply.setU32(kx::u32_id(5), 0x41414141u);
    reply.setString(kx::string_id(5), "five");
    reply.setU32(kx::u32_id(6), 7);
    reply.setBool(kx::bool_id(6), true);
    reply.setString(kx::string_id(7), "seven");
    return reply;
}

TEST(DescriptorCombos, OnlyTheInheritorThatMovesAReferencedValueIsRefused) {
    LogCapture log;
    Combos set;
    ASSERT_EQ(set.types.size(), 6u);
    for (unsigned int i = 0; i < set.types.size(); ++i) {
        bool moved = std::string(set.types[i]->getTitle()) == "Moved Rule";
        EXPECT_EQ(set.realized[i], !moved) << set.types[i]->getTitle() << "\n" << log.text();
    }
    EXPECT_TRUE(log.contains("inherited reference to <Load>")) << log.text();
}

TEST(DescriptorCombos, EveryContainerFillsAFormAndPacksItsValues) {
    Combos set;
    LogCapture log;
    kx::message reply = deviceReply();
    for (unsigned int i = 0; i < set.types.size(); ++i) {
        CType* type = set.types[i];
        if (!set.realized[i])
            continue;
        Reference<IObject> object(type->create());
        object->setID(1);
        if (IPacker* packer = object->getPacker())
            packer->load(reply, object.get());
        (void)object->toString();
        (void)object->getName();
        (void)object->getAlias();
        Reference<KeepingForm> form(new KeepingForm);
        type->addViews(form.get(), object.get(), false);
        for (Reference<IView>& view : form->views)
            view->reload();
        kx::message request;
        if (IPacker* packer = object->getPacker())
            packer->save(request, object.get());
    }
    EXPECT_FALSE(log.contains("ASSERT in")) << log.text();
}

TEST(DescriptorCombos, ValuesReadThroughInheritedAndOverriddenNames) {
    Combos set;
    kx::message reply = deviceReply();
    struct Case {
        char const* title;
        char const* name;  // the object's name text
        char const* alias; // its alias text
    } const cases[] = {
        {"Drop Rule", "edge / drop", "drop"},
        {"Plain Rule", "drop", ""},
        {"Override", "five", "7"},
    };
    for (Case const& c : cases) {
        CType* type = set.named(c.title);
        ASSERT_NE(type, nullptr) << c.title;
        Reference<IObject> object(type->create());
        object->setID(1);
        object->getPacker()->load(reply, object.get());
        EXPECT_EQ(std::string(type->nameText(object.get()).c_str()), c.name) << c.title;
        EXPECT_EQ(std::string(type->aliasText(object.get()).c_str()), c.alias) << c.title;
    }
}

} // namespace
