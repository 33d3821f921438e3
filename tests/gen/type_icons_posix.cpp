// A type's icon natively, where there are no sprite sheets: which icon
// number the type asks for, chosen by its icon slot up the parent chain.
#include "gen/ctype.h"
#include "model_helpers.h"
#include "uik/sprite_icons.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<int> iconsAskedFor(CType& type, IObject* object) {
    // Runs first so that spriteIconsAsked holds only the numbers this one iconFor call asks for.
    // Natively iconFor returns null, so those numbers are the result.
    freeSpriteIcons();
    EXPECT_EQ(type.iconFor(object), nullptr) << "no sheets natively";
    return std::vector<int>(spriteIconsAsked().begin(), spriteIconsAsked().end());
}

TEST(TypeIcons, TheSelectorValueChoosesTheEntryUpTheParentChain) {
    std::unique_ptr<CType> parent(ctype());
    NumberSlot* selector = new NumberSlot("kind", 0);
    // The parent maps selector value 0 to icon 12 and value 1 to icon 13, keyed on its slot kind.
    // The child inherits that table without adding one of its own.
    parent->add(*selector).icon(12, 0).icon(13, 1).iconOn("kind");
    ASSERT_TRUE(parent->realize());
    std::unique_ptr<CType> child(ctype());
    child->inherit(parent.get());
    ASSERT_TRUE(child->realize());
    std::unique_ptr<CType> plain(ctype());
    ASSERT_TRUE(plain->realize());

    IObject* object = child->create();
    object->addRef();
    EXPECT_EQ(iconsAskedFor(*child, object), std::vector<int>{12});
    // Writing the selector straight into the record switches the entry: 1 asks for 13. Later, 5
    // matches no entry, so nothing is asked.
    NumberSlot::at(CType::recordOf(object), selector) = 1;
    EXPECT_EQ(iconsAskedFor(*child, object), std::vector<int>{13});
    EXPECT_EQ(object->getIcon(), nullptr);
    NumberSlot::at(CType::recordOf(object), selector) = 5;
    EXPECT_TRUE(iconsAskedFor(*child, object).empty()) << "no entry for the key";
    IObject* other = plain->create();
    other->addRef();
    // A realized type with no icon table asks for no number at all.
    EXPECT_TRUE(iconsAskedFor(*plain, other).empty()) << "no table";
    other->release();
    object->release();
    child->release();
    plain->release();
    parent->release();
}

TEST(TypeIcons, AReadyTableServesAsTheTypesOwn) {
    std::unique_ptr<CType> type(ctype());
    CIconList table;
    // The table is handed over ready-made, with icon 40 under key 0. The type uses it as its own,
    // and its object asks for 40.
    table.entries.push_back(CType::IconEntry{40, 0});
    type->icons(table);
    ASSERT_TRUE(type->realize());
    IObject* object = type->create();
    object->addRef();
    EXPECT_EQ(iconsAskedFor(*type, object), std::vector<int>{40});
    object->release();
    type->release();
}

} // namespace
