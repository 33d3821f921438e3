// Icons built from bitmap resources: the size fallback, theming of the colour
// table, the transparent colour and the mask rows.
#include "uik/icon_image.h"

#include <gtest/gtest.h>

namespace {

TEST(IconImage, SizeFallback) {
    enum { H16 = 1, H20 = 2, H24 = 4, H32 = 8 };
    struct {
        unsigned int present;
        int size;
        int slot;
    } cases[] = {
        {H16, 20, 0}, {H16 | H24, 32, 0}, {H16 | H24, 22, 2}, {H16 | H20, 18, 1},
        {H20, 16, 1}, {H32, 16, 3},       {H24 | H32, 40, 3}, {H16 | H32, 24, 3},
        {H16, 32, 0}, {0, 16, -1},        {H24, 30, -1},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.slot, iconSlotFor(c.present, c.size)) << c.present << "@" << c.size;
}

TEST(IconImage, ThemedColours) {
    IconTheme theme = {0x000001, 0x000002, 0x000003, 0x000004, 0x00C0C0C0 /* 192 each */};
    EXPECT_EQ(0x000001u, themeIconColor(0x000000, theme));
    EXPECT_EQ(0x000002u, themeIconColor(0x404040, theme));
    EXPECT_EQ(0x000003u, themeIconColor(0x808080, theme));
    EXPECT_EQ(0x000000u, themeIconColor(0xC0C0FF, theme)); // RGB(255, 192, 192)
    EXPECT_EQ(0x000004u, themeIconColor(0xFFFFFF, theme));
    EXPECT_EQ(0x123456u, themeIconColor(0x123456, theme)); // light 192 keeps it
    theme.light = 0x00FFFFFF;
    // (0x56 * 255 / 192, 0x34 * 255 / 192, 0xF0 * 255 / 192 capped)
    EXPECT_EQ(0xFF4572u, themeIconColor(0xF03456, theme));
}

TEST(IconImage, TransparentIndexDefaultsToZero) {
    unsigned int withKey[] = {0x000000, 0xFFFFFF, 0xC0C0FF, 0xC0C0FF};
    unsigned int without[] = {0x000000, 0xFFFFFF};
    EXPECT_EQ(2u, findTransparentIndex(withKey, 4));
    EXPECT_EQ(0u, findTransparentIndex(without, 2));
}

TEST(IconImage, MaskRowsAreTopDownAndWordAligned) {
    EXPECT_EQ(2u, maskRowBytes(10));
    EXPECT_EQ(4u, maskRowBytes(20));
    EXPECT_EQ(8u, sourceRowBytes(10, 4));
    EXPECT_EQ(12u, sourceRowBytes(10, 8));

    // A 4-bit image 10 wide and 2 high (5 bytes a row, padded to 8), stored
    // bottom-up: the bottom row is all index 3 (transparent); the top row has
    // index 3 at x = 0 and x = 9 and index 1 elsewhere.
    unsigned char rows[16] = {0x33, 0x33, 0x33, 0x33, 0x33, 0, 0, 0,
                              0x31, 0x11, 0x11, 0x11, 0x13, 0, 0, 0};
    vector<unsigned char> mask = buildIconMask(rows, sizeof(rows), 10, 2, 4, 3);
    ASSERT_EQ(4u, mask.size());
    EXPECT_EQ(0x80, mask[0]); // top row first: x = 0 transparent
    EXPECT_EQ(0x40, mask[1]); // x = 9
    EXPECT_EQ(0xFF, mask[2]); // bottom row: all ten
    EXPECT_EQ(0xC0, mask[3]);
    EXPECT_TRUE(buildIconMask(rows, 8, 10, 2, 4, 3).empty()); // too few pixel bytes
}

} // namespace
