// The toolbar's arithmetic, apart from its windows: where a new button goes
// in its group, button sizes from the em, the toolbar's size answers and
// baseline, the text widths of a vertical toolbar, placing the leading and
// trailing groups with the vertical overflow, and what the "More..." list
// holds.
#pragma once

#include "base/geometry.h"
#include "base/vector.h"

// Sizes that follow the em (emsToPixels), read once per question.
struct ToolbarMetrics {
    int e;               // 0.1 em: the padding unit
    int separator;       // 0.2 em: a separator's width and height
    int icon;            // 1 em: room for an icon
    int menuArrow;       // 0.7 em: room for the drop-down arrow
    int textPad;         // 0.6 em: beside the text
    int minVerticalText; // 5 em: the least text width in a vertical toolbar
};
ToolbarMetrics currentToolbarMetrics();

// One button as the arithmetic sees it.
struct ToolbarItem {
    ToolbarItem()
        : id(0), visible(true), hasText(false), hasIcon(false), hasMenu(false), isMore(false),
          textWidth(0), gapSize(-1) {}
    int id;
    bool visible;
    bool hasText;
    bool hasIcon;
    bool hasMenu;
    bool isMore; // the vertical toolbar's overflow button
    int textWidth;
    // A separator's size along the toolbar; negative: the standard size.
    int gapSize;
    // Neither text nor icon.
    bool isSeparator() const { return !hasText && !hasIcon; }
};
typedef vector<ToolbarItem> ToolbarItems;

// The index where a button with the id goes: after the buttons of its group
// (the first leadingCount items, or the rest) whose ids are not greater.
unsigned int toolbarInsertIndex(vector<int> const& ids, unsigned int leadingCount, int id,
                                bool trailing);

// A button's size in a toolbar of that direction; (0, 0) for an invisible
// one. "More..." has room for its list's arrow, given its list or not. A separator with a gap size
// is that long along the toolbar and standard across it.
Point toolbarButtonSize(ToolbarItem const& item, bool vertical, ToolbarMetrics const& m);

// The text widths the buttons use, from their measured text widths: a
// horizontal toolbar keeps each; in a vertical one every button gets the
// widest, at least minVerticalText.
void shareToolbarTextWidths(ToolbarItems& items, bool vertical, ToolbarMetrics const& m);

Point toolbarComputeSize(ToolbarItems const& items, bool vertical, Insets const& margins,
                         ToolbarMetrics const& m, int width, int height);
int toolbarBaseline(ToolbarItems const& items, bool vertical, Insets const& margins,
                    ToolbarMetrics const& m);

// Where each button goes inside the toolbar's client area. Invisible
// buttons are left where they are; overflowed ones (and the "More..." button
// when it is not shown) get the empty rectangle.
struct ToolbarSlot {
    Rect rect;
    bool placed;
};
// Answers whether leading buttons overflowed (vertical toolbars only).
bool placeToolbarButtons(ToolbarItems const& items, unsigned int leadingCount, bool vertical,
                         bool showMore, Rect const& client, Insets const& margins,
                         ToolbarMetrics const& m, vector<ToolbarSlot>& slots);

// One entry of the "More..." list: a text item with the button's id, or a
// separator (buttons without text). Separators before the first text item
// are left out.
struct OverflowEntry {
    int index; // of the button in the items
    bool separator;
};
vector<OverflowEntry> toolbarOverflowEntries(ToolbarItems const& items, unsigned int leadingCount,
                                             vector<ToolbarSlot> const& slots);
