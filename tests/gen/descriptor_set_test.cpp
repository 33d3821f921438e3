// The project's descriptor set and its device state: every slot keyword the
// factory makes, every container, holder and predicate kind appears in the
// set; every container of it realizes; and every keyed slot finds a value
// of its key type in each state object at its container's path, and each
// object packs the fields it read so that they read back the same.
#include "base/stream.h"
#include "gen/container_factory.h"
#include "gen/container_item.h"
#include "gen/container_query.h"
#include "gen/ctype.h"
#include "gen/enum_holder.h"
#include "gen/generic_packer.h"
#include "gen/predicate.h"
#include "gen/slot_condition.h"
#include "gen/slot_factory.h"
#include "gen/slot_object.h"
#include "gen/typedkey.h"
#include "device_state.h"
#include "log_capture.h"
#include "parse_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

const std::string kDir = std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/";

// The kinds the readers know; a kind added to a reader joins its list here.
const char* const kHolderKinds[] = {"static",    "dynamic",    "defenum",  "pair",     "offsetenum",
                                    "queryenum", "enumfilter", "slotenum", "remapenum"};
const char* const kPredicateKinds[] = {"bool",   "number", "numarrayany",   "bitmap", "string",
                                       "addon",  "arch",   "daughterboard", "board",  "brisklay",
                                       "tolvex", "slot",   "object",        "or",     "not"};
// Keywords the factory answers before its table.
const char* const kSpecialKeywords[] = {"cond", "networkmap"};

struct Whole {
    explicit Whole(std::string const& file) : text(readFile(kDir + file) + " ") {
        EXPECT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0) << file;
        root = parser.result();
        EXPECT_NE(root, nullptr) << file;
    }
    std::string text;
    JSParser parser;
    JSNode* root = nullptr;
};

std::string dumpOf(kx::message const& m) {
    ostringstream out;
    m.dump(out, "", 0);
    string text = out.str();
    return std::string(text.c_str(), text.length());
}

// A record field's value as the slot shows it.
std::string valueText(Slot* slot, void* record) {
    string text = slot->toString(record);
    return std::string(text.c_str(), text.length());
}

enum Context { SERVICE, CONTAINER, SLOT, HOLDER, PRED };

// Which kinds of which context the set holds, and its holder and container
// nodes.
struct Census {
    std::set<std::string> slots, holders, preds;
    // Nested objects without a message key: their fields share the outer
    // message.
    std::set<std::string> flatObjects;
    std::vector<JSNode*> holderNodes, containers;
    int services = 0;

    void visit(JSNode* node, Context context) {
        if (node->type == JSNode::ARRAY) {
            for (JSNode* element = node->firstChild(); element; element = element->next)
                visit(element, context);
            return;
        }
        if (node->type != JSNode::OBJECT)
            return;
        JSNode* type = node->getType();
        std::string kind = type ? type->value.text : "";
        switch (context) {
        case SERVICE:
            ++services;
            break;
        case CONTAINER:
            containers.push_back(node);
            break;
        case SLOT:
            if (type)
                slots.insert(kind);
            if (kind == "object" && !isTypedKey(node->child("id"), KEY_MESSAGE))
                flatObjects.insert(node->child("name")->value.text);
            break;
        case HOLDER:
            holders.insert(kind);
            holderNodes.push_back(node);
            break;
        case PRED:
            preds.insert(kind);
            break;
        }
        for (JSNode* child = node->firstChild(); child; child = child->next) {
            std::string key = child->key ? child->key : "";
            if (key == "pred")
                visit(child, PRED);
            else if (key == "values")
                visit(child, HOLDER);
            else if (key == "c")
                visit(child, context == SERVICE     ? CONTAINER
                             : context == CONTAINER ? SLOT
                                                    : context);
            else if ((key == "first" || key == "second") && context == SLOT)
                visit(child, SLOT);
        }
    }
};

// The containers of the set, built in set order (a map family needs its
// generic map first): typed ones by the container factory, untyped ones as
// plain types; kinds it does not know yet are left out. Released, then
// freed in reverse, as a service ends.
struct Built {
    explicit Built(std::vector<JSNode*> const& nodes) {
        for (JSNode* node : nodes) {
            JSNode* kind = node->getType();
            if (!kind)
                types.push_back(ctype());
            else if (CType* made = createCType(node))
                types.push_back(made);
            else
                continue;
            if (!kind)
                types.back()->addSlotsFromNode(node, types.back()->setupFromNode(node));
            stateTypes.push_back(stateTypeOf(kind, types.back()));
        }
    }
    // The type whose objects the device holds at the container's path: the
    // container's own for plain, map and item containers, a query's
    // results; none for containers whose slots only go to the device.
    static CType* stateTypeOf(JSNode* kind, CType* type) {
        if (!kind || kind->is("map") || kind->is("item"))
            return type;
        if (kind->is("query"))
            return static_cast<CQuery*>(type)->results();
        return nullptr;
    }
    ~Built() {
        for (CType* type : types)
            type->release();
        for (auto it = types.rbegin(); it != types.rend(); ++it)
            delete *it;
    }
    std::vector<CType*> types;
    std::vector<CType*> stateTypes;
};

Census census() {
    Whole set("services.jg");
    Census c;
    if (set.root)
        c.visit(set.root, SERVICE);
    return c;
}

TEST(DescriptorSet, EveryKindTheReadersKnowAppears) {
    Census c = census();
    EXPECT_EQ(c.services, 24);
    for (SlotKeyword const* k = slotKeywords(); k->text; ++k)
        EXPECT_TRUE(c.slots.count(k->text)) << "slot keyword " << k->text;
    for (char const* k : kSpecialKeywords)
        EXPECT_TRUE(c.slots.count(k)) << "slot keyword " << k;
    for (char const* k : kHolderKinds)
        EXPECT_TRUE(c.holders.count(k)) << "holder kind " << k;
    for (char const* k : kPredicateKinds)
        EXPECT_TRUE(c.preds.count(k)) << "predicate kind " << k;
    // Untyped nodes are base container types; the kinds with a reader here
    // are built by it.
    EXPECT_EQ(c.containers.size(), 69u);
}

TEST(DescriptorSet, NodesBuildWithoutFaults) {
    Whole set("services.jg");
    Census c;
    c.visit(set.root, SERVICE);
    LogCapture log;
    for (JSNode* node : c.holderNodes)
        delete enumFromNode(node);
    Built built(c.containers);
    EXPECT_EQ(built.types.size(), 69u);
    for (CType* type : built.types)
        EXPECT_TRUE(type->realize()) << type->getTitle();
    EXPECT_FALSE(log.contains("ASSERT in")) << log.text();
    EXPECT_FALSE(log.contains("unknown")) << log.text();
    // The one fault the set shows on purpose: a concatenation part the type
    // lacks reads empty when it is asked, not when the type realizes.
    EXPECT_FALSE(log.contains("slot not found")) << log.text();
}

// Loads the state object, packs it, and reads the packed message into a
// second object: every writable field that was read (and that its condition
// shows) reads back as the same value, and packing the second object gives
// the same message. The message itself may differ from the state object
// where packing completes or normalises a value (a one-item set array, the
// prefix lengths of addresses, an empty optional list cleared, bits no flag
// names). Answers the number of fields compared.
int expectPackedAsRead(CType* type, kx::message const& read) {
    IObject* first = type->create();
    first->addRef();
    first->getPacker()->load(read, first);
    kx::message packed;
    first->getPacker()->save(packed, first);
    IObject* second = type->create();
    second->addRef();
    second->getPacker()->load(packed, second);
    kx::message again;
    second->getPacker()->save(again, second);
    EXPECT_TRUE(again == packed) << type->getTitle() << "\npacked:\n"
                                 << dumpOf(packed) << "packed again:\n"
                                 << dumpOf(again);
    int compared = 0;
    void* record = CType::recordOf(first);
    for (Slot* slot : type->packer()->writable()) {
        if (!slot->getField()->has(read) || (slot->condition() && slot->condition()->hides(record)))
            continue;
        ++compared;
        EXPECT_EQ(valueText(slot, record), valueText(slot, CType::recordOf(second)))
            << type->getTitle() << ": " << slot->name();
    }
    second->release();
    first->release();
    return compared;
}

// Paths whose objects the simulated device makes itself (its clock, identity
// and resources, its table and its file table), not the state file.
std::set<std::vector<unsigned int>> const kDevicePaths = {{24, 0}, {24, 1}, {24, 2}, {31, 1}, {72}};

TEST(DescriptorSet, EveryStateObjectHasItsKeyedSlotsAndPacksAsRead) {
    Whole set("services.jg");
    Whole state("state.jg");
    Census c;
    c.visit(set.root, SERVICE);
    int keyed = 0, packed = 0;
    Built built(c.containers);
    for (unsigned int i = 0; i < built.types.size(); ++i) {
        ASSERT_TRUE(built.types[i]->realize());
        CType* type = built.stateTypes[i];
        if (!type)
            continue;
        std::vector<unsigned int> path;
        for (unsigned int const* word = type->path(); word && *word != 0xFFFFFFFFu; ++word)
            path.push_back(*word);
        if (!type->packer() || kDevicePaths.count(path))
            continue;
        std::vector<kx::message> objects = stateObjects(state.root, path);
        EXPECT_FALSE(objects.empty()) << type->getTitle() << ": no objects in the state";
        for (kx::message const& m : objects) {
            for (Slot* slot : type->packer()->keyed()) {
                ++keyed;
                if (!c.flatObjects.count(nameOf(slot))) {
                    EXPECT_TRUE(slot->getField()->has(m))
                        << type->getTitle() << ": " << slot->name();
                    continue;
                }
                for (Slot* inner : static_cast<SObject*>(slot)->innerType()->packer()->keyed())
                    EXPECT_TRUE(inner->getField()->has(m))
                        << type->getTitle() << ": " << slot->name() << "." << inner->name();
            }
            packed += expectPackedAsRead(type, m);
        }
    }
    EXPECT_GT(keyed, 0);
    EXPECT_GT(packed, 0);
}

} // namespace
