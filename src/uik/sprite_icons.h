// Numbered icons cut from the three PNG sprite sheets (16, 24 and 32 pixels,
// 32 icons in each row), each with a grey, half-transparent variant for a
// disabled look. The sheets are read from "icons16.png", "icons24.png" and
// "icons32.png" in the current folder, or else from the device's downloaded
// sheets whose paths the descriptor cache records here.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class IIcon;

// A new icon for number n (never null; its handles are null where a sheet is
// missing or too small). When the 16-pixel grey image exists, the icon's
// variant (IIcon::getVariant) holds the grey images. Loads the sheets on
// first use.
IIcon* getSpriteIcon(int n);
// Frees the three sheets; the next getSpriteIcon reads them again.
void freeSpriteIcons();
// The portable build has no sheets: getSpriteIcon answers null there and
// records the numbers asked for, in order, until freeSpriteIcons.
vector<int> const& spriteIconsAsked();

// The paths of the device's downloaded icon sheets for 16, 24 and 32 pixels
// (the sheets "icons.png", "icons24.png", "icons32.png"), tried when the plain
// names cannot be opened. Empty means none. Other sizes are ignored.
void setDownloadedIconSheet(unsigned int iconSize, string const& path);
string getDownloadedIconSheet(unsigned int iconSize);
