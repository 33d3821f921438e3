// The time slots from descriptor nodes: the records new objects start with,
// the one-key and two-key date-and-time bindings, and the named durations.
#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/slot_factory.h"
#include "gen/slot_times.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <time.h>

#include <memory>
#include <string>

namespace {

// Keeps the parsed node as a member so it lives as long as the slot, and builds a type with one
// slot and one referenced object.
struct Times {
    explicit Times(char const* text) : parsed(text), type(ctype()) {
        unsigned int const path[] = {0x20, 3, 0xFFFFFFFFu};
        type->setPath(copyPath(path));
        slot = slotFromNode(parsed.node, nullptr);
        EXPECT_NE(slot, nullptr) << text;
        type->add(*slot);
        EXPECT_TRUE(type->realize()) << text;
        object = type->create();
        object->addRef();
    }
    ~Times() {
        object->release();
        type->release();
        delete type;
    }
    // Reads unsigned word i of the slot's storage; for dateandtime, word 0 holds the date and word
    // 1 the time of day.
    unsigned int word(unsigned int i) {
        return static_cast<unsigned int*>(slot->valueIn(CType::recordOf(object)))[i];
    }
    Parsed parsed;
    CType* type;
    Slot* slot = nullptr;
    IObject* object = nullptr;
};

TEST(TimeSlots, NewRecords) {
    // An age starts at 0xFFFFFFFF, an interval at its def, and a date with no def at 0.
    EXPECT_EQ(Times("{type:'age', name:'a'}").word(0), 0xFFFFFFFFu);
    EXPECT_EQ(Times("{type:'interval', name:'i', id:'u1', def:30}").word(0), 30u);
    EXPECT_EQ(Times("{type:'date', name:'d', id:'u1'}").word(0), 0u);
    Times today("{type:'dateandtime', name:'t', id:'u1', def:5, todaydef:1}");
    unsigned int now = static_cast<unsigned int>(time(nullptr));
    // With todaydef the date word is a whole multiple of 86400 no more than a day (plus 5 s of
    // slack) before now, and the time word is 0.
    EXPECT_EQ(today.word(0) % 86400, 0u);
    EXPECT_LE(now - today.word(0), 86400u + 5);
    EXPECT_EQ(today.word(1), 0u);
    EXPECT_EQ(Times("{type:'dateandtime', name:'t', id:'u1', def:86400}").word(0), 86400u);
}

TEST(TimeSlots, DateAndTimeBindings) {
    // One key: a day and an hour, one minute and one second.
    Times one("{type:'dateandtime', name:'t', id:'u1'}");
    kx::message in;
    // 90061 is 86400 + 3661, so the single key splits into one day and 1 h 1 min 1 s, and saving
    // adds the two words back into one key.
    in.setU32(kx::u32_id(1), 90061);
    one.object->getPacker()->load(in, one.object);
    EXPECT_EQ(one.word(0), 86400u);
    EXPECT_EQ(one.word(1), 3661u);
    kx::message out;
    one.object->getPacker()->save(out, one.object);
    EXPECT_EQ(out.getU32(kx::u32_id(1), 0), 90061u);

    // With timeid, the date and the time come from separate keys and are stored unchanged.
    Times two("{type:'dateandtime', name:'t', id:'u1', timeid:'u2'}");
    kx::message pair;
    pair.setU32(kx::u32_id(1), 86400);
    pair.setU32(kx::u32_id(2), 60);
    two.object->getPacker()->load(pair, two.object);
    EXPECT_EQ(two.word(0), 86400u);
    EXPECT_EQ(two.word(1), 60u);

    // No field is built from timeid alone, from an s key on a dateandtime, or from a b key on an
    // interval.
    for (char const* text :
         {"{type:'dateandtime', name:'t', timeid:'u2'}", "{type:'dateandtime', name:'t', id:'s1'}",
          "{type:'interval', name:'i', id:'b1'}"}) {
        Parsed parsed(text);
        std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
        EXPECT_EQ(slot->getField(), nullptr) << text;
    }
}

TEST(TimeSlots, NamedDurationsAndAnswers) {
    Parsed parsed("{type:'interval', name:'i', id:'u1', values:{type:'static', map:{5:'five'}}}");
    std::unique_ptr<Slot> slot(slotFromNode(parsed.node, nullptr));
    unsigned int five = 5, seven = 7;
    // 5 has an entry in the static map; 7 has none and shows some other text.
    EXPECT_EQ(std::string(slot->getConvertor()->toString(&five).c_str()), "five");
    EXPECT_NE(std::string(slot->getConvertor()->toString(&seven).c_str()), "five");
    slot->dropCache();
    // Intervals and ages are 11 wide and right aligned (1); dates are 12 wide and left aligned
    // (-1); dateandtime is 12 wide and right aligned.
    struct Case {
        char const* kind;
        unsigned int width;
        int alignment;
    } const cases[] = {
        {"interval", 11, 1}, {"age", 11, 1}, {"date", 12, -1}, {"dateandtime", 12, 1}};
    for (Case const& c : cases) {
        std::string text = std::string("{type:'") + c.kind + "', name:'n'}";
        Parsed node(text);
        std::unique_ptr<Slot> made(slotFromNode(node.node, nullptr));
        ATextSlot* textSlot = static_cast<ATextSlot*>(made.get());
        EXPECT_EQ(textSlot->getFieldWidth(), c.width) << c.kind;
        EXPECT_EQ(textSlot->getColumnAlignment(), c.alignment) << c.kind;
        EXPECT_NE(made->getConvertor(), nullptr) << c.kind;
        made->dropCache();
    }
}

} // namespace
