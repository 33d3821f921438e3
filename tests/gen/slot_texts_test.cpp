// The text slots from descriptor nodes: editor widths, defaults (the user's
// name included), the binding every text slot carries, record to message to
// record, copies of string lists, and the convertor choice.
#include "base/message.h"
#include "data/login_info.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_texts.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds a slot with no parent from one descriptor; the caller owns it through the unique_ptr.
std::unique_ptr<Slot> fromText(char const* text) {
    Parsed parsed(text);
    return std::unique_ptr<Slot>(slotFromNode(parsed.node, nullptr));
}

// Slots in one realized type with one object.
struct Texts {
    // Adds every slot that parses, then realizes the type and creates one object. A descriptor
    // that yields no slot only fails its EXPECT, so the rest are still added, and realize() runs
    // only after all add() calls.
    explicit Texts(std::vector<char const*> const& texts) : type(ctype()) {
        unsigned int const path[] = {0x20, 2, 0xFFFFFFFFu};
        type->setPath(copyPath(path));
        for (char const* text : texts) {
            Parsed parsed(text);
            Slot* slot = slotFromNode(parsed.node, nullptr);
            EXPECT_NE(slot, nullptr) << text;
            if (slot)
                type->add(*slot);
        }
        EXPECT_TRUE(type->realize());
        object = type->create();
        object->addRef();
    }
    // Releases the object before the type it came from, then deletes the type.
    ~Texts() {
        object->release();
        type->release();
        delete type;
    }
    // Finds the named slot's storage in the record of the given object, or of the fixture's own
    // object by default; T must match what the slot stores, such as string or vector<string>.
    template <class T> T& at(char const* name, IObject* o = nullptr) {
        return *static_cast<T*>(type->slot(name)->valueIn(CType::recordOf(o ? o : object)));
    }
    CType* type;
    IObject* object;
};

// The order of keys matters: cols:5 then big:1 gives 10, but big:1 then cols:5 keeps 5, and cols:3
// then verybig:1 gives 20 while the reverse keeps 3. cols is capped at 512, and a version slot
// gives 10 whatever cols says.
TEST(TextSlots, EditorWidth) {
    struct Case {
        char const* text;
        unsigned int width;
    } const cases[] = {
        {"{type:'string'}", 0},
        {"{type:'string', cols:30, big:1}", 30},
        {"{type:'string', cols:5, big:1}", 10},
        {"{type:'string', big:1, cols:5}", 5},
        {"{type:'string', big:0}", 0},
        {"{type:'string', verybig:1, cols:3}", 3},
        {"{type:'string', cols:3, verybig:1}", 20},
        {"{type:'string', cols:99999}", 512},
        {"{type:'version', cols:30}", 10},
        {"{type:'stringarray', cols:7, rows:2}", 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Slot> slot = fromText(c.text);
        ASSERT_NE(slot, nullptr);
        ATextSlot* text = static_cast<ATextSlot*>(slot.get());
        EXPECT_EQ(text->getFieldWidth(), c.width);
        EXPECT_EQ(text->getColumnAlignment(), -1);
    }
}

TEST(TextSlots, DefaultsAndTheUsersName) {
    // Set before the fixture creates its object, since a defuser slot takes the login name as its
    // default.
    getLogin()->setLogin("operator", "pw", kx::message());
    Texts texts({"{type:'string', name:'plain', id:'s1', def:'none'}",
                 "{type:'string', name:'user', id:'s2', def:'none', defuser:1}",
                 "{type:'string', name:'odd', id:'s3', def:5}", "{type:'string', name:'unbound'}"});
    EXPECT_EQ(std::string(texts.at<string>("plain").c_str()), "none");
    EXPECT_EQ(std::string(texts.at<string>("user").c_str()), "operator");
    // A numeric def on a string slot leaves the value empty instead of turning 5 into text.
    EXPECT_EQ(std::string(texts.at<string>("odd").c_str()), "");
    // A slot without "id" still carries a field, so the type accepts it.
    EXPECT_NE(texts.type->slot("unbound")->getField(), nullptr);
    // Clears the login so later tests do not pick up this name as a default.
    releaseLogin();
}

TEST(TextSlots, RecordToMessageAndBack) {
    Texts texts({"{type:'string', name:'name', id:'s1'}",
                 "{type:'stringarray', name:'lines', id:'S2'}", "{type:'string', name:'unbound'}"});
    // String key 1 and string-array key 2 are what the ids 's1' and 'S2' above bind to.
    kx::message in;
    in.setString(kx::string_id(1), string("uplink"));
    vector<string> lines;
    lines.push_back(string("one"));
    lines.push_back(string("two"));
    in.setStringArray(kx::string_array_id(2), lines);
    IPacker* packer = texts.object->getPacker();
    packer->load(in, texts.object);
    EXPECT_EQ(std::string(texts.at<string>("name").c_str()), "uplink");
    ASSERT_EQ(texts.at<vector<string>>("lines").size(), 2u);
    kx::message out;
    packer->save(out, texts.object);
    EXPECT_EQ(std::string(out.getString(kx::string_id(1), string()).c_str()), "uplink");
    EXPECT_EQ(out.getStringArray(kx::string_array_id(2)).size(), 2u);
    // Copies keep every element.
    IObject* copy = texts.type->create();
    copy->addRef();
    // Copies slot by slot, destination record first; element 1 is checked so that a copy keeping
    // only the first element fails.
    for (unsigned int i = 0; i < texts.type->slotCount(); ++i)
        texts.type->slotAt(i)->copy(CType::recordOf(copy), CType::recordOf(texts.object));
    EXPECT_EQ(std::string(texts.at<vector<string>>("lines", copy)[1].c_str()), "two");
    EXPECT_EQ(std::string(texts.at<string>("name", copy).c_str()), "uplink");
    copy->release();
}

// min and max bound the length, so 'abcd' fails max 3; strict alone accepts any text, while strict
// with a static map accepts only 'a' and 'b'.
TEST(TextSlots, ConvertorChoice) {
    struct Case {
        char const* text;
        char const* typed;
        bool valid;
    } const cases[] = {
        {"{type:'string', min:2, max:3}", "abcd", false},
        {"{type:'string', min:2, max:3}", "abc", true},
        {"{type:'string', strict:1}", "anything", true},
        {"{type:'string', strict:1, values:{type:'static', map:['a','b']}}", "c", false},
        {"{type:'string', strict:1, values:{type:'static', map:['a','b']}}", "b", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Slot> slot = fromText(c.text);
        ASSERT_NE(slot->getConvertor(), nullptr);
        EXPECT_EQ(slot->getConvertor()->isValid(string(c.typed)), c.valid);
        // Drops the slot's cache before the unique_ptr destroys the slot at the end of the
        // iteration.
        slot->dropCache();
    }
}

} // namespace
