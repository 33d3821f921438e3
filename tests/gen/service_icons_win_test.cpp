// The launcher icons of services under the platform: a number the sprite
// sheets hold gives an icon, a number beyond them gives none (the sheets
// would give an icon without any image).
#include <windows.h>

#include "gen/field_factory.h"
#include "uik/gdi.h"
#include "uik/png_fixtures.h"
#include "uik/sprite_icons.h"

#include <gtest/gtest.h>

#include <string>

namespace {

unsigned int const SIZES[3] = {16, 24, 32};

TEST(ServiceIconsWin, NumbersBeyondTheSheetsGiveNoIcon) {
    std::string folder = std::string(TOLVEX_BINARY_DIR) + "/test-tmp/service-sheets";
    ASSERT_TRUE(pngtest::writeSpriteSheets(folder));
    for (unsigned int size : SIZES)
        setDownloadedIconSheet(size, (folder + "/icons" + std::to_string(size) + ".png").c_str());
    freeSpriteIcons();

    // The drawn sheets hold two rows of 32 icons.
    Reference<IIcon> inside(fieldSpriteIcon(33));
    ASSERT_NE(inside, nullptr);
    EXPECT_NE(inside->getHandle(16), nullptr);
    EXPECT_EQ(fieldSpriteIcon(64), nullptr);
    EXPECT_EQ(fieldSpriteIcon(100000), nullptr);

    for (unsigned int size : SIZES)
        setDownloadedIconSheet(size, string());
    freeSpriteIcons();
}

} // namespace
