// The "slot" predicate over descriptor objects: it reads the named slot's
// field of the object it is given, resolves the name again for an object of
// another type, and never holds where the type lacks the slot or the slot
// holds another kind of value than its part reads.
#include "gen/ctype.h"
#include "gen/predicate.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Typed {
    // A type whose slot "n" sits after pad bytes of padding.
    Typed(unsigned int pad, char const* name) : type(ctype()) {
        if (pad)
            type->add(*new BytesSlot("pad", pad));
        type->add(*(slot = new NumberSlot(name, 1)));
        type->add(*(text = new TextSlot("t", 2)));
        EXPECT_TRUE(type->realize());
        object = type->create();
        object->addRef();
    }
    ~Typed() {
        object->release();
        type->release();
    }
    std::unique_ptr<CType> type;
    NumberSlot* slot;
    TextSlot* text;
    IObject* object;
};

TEST(SlotPredicate, ResolvesAgainForAnObjectOfAnotherType) {
    Typed first(0, "n"), second(12, "n"), lacking(0, "other");
    ASSERT_NE(first.slot->offset(), second.slot->offset());
    NumberSlot::at(CType::recordOf(first.object), first.slot) = 5;
    NumberSlot::at(CType::recordOf(second.object), second.slot) = 6;
    std::unique_ptr<Predicate> five(pslot("n", new EqualsU32(5)));
    std::unique_ptr<Predicate> six(pslot("n", new EqualsU32(6)));

    EXPECT_TRUE(five->test(first.object));
    EXPECT_FALSE(six->test(first.object));
    EXPECT_TRUE(six->test(second.object)) << "resolved for the second type";
    EXPECT_FALSE(five->test(second.object));
    EXPECT_TRUE(five->test(first.object)) << "and again for the first";
    LogCapture log;
    EXPECT_FALSE(five->test(lacking.object));
    EXPECT_TRUE(log.contains("SlotRef n: slot not found")) << log.text();
    EXPECT_FALSE(five->test(nullptr));
}

TEST(SlotPredicate, APartThatReadsAnotherValueNeverHolds) {
    Typed typed(0, "n");
    TextSlot::at(CType::recordOf(typed.object), typed.text) = "abc";
    Parsed text("{type:'slot',slot:'n',pred:{type:'string',value:'abc'}}");
    std::unique_ptr<Predicate> onNumber(createPredicate(text.node));
    EXPECT_FALSE(onNumber->test(typed.object));
    Parsed right("{type:'slot',slot:'t',pred:{type:'string',value:'abc'}}");
    std::unique_ptr<Predicate> onText(createPredicate(right.node));
    EXPECT_TRUE(onText->test(typed.object));
}

} // namespace
