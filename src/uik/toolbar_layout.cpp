// The toolbar's arithmetic. Neighbouring visible buttons are 2 pixels apart.
#include "uik/toolbar_layout.h"

#include "uik/dpi.h"
#include "uik/placement.h"

namespace {

int const ButtonSpacing = 2;
// A vertical toolbar can always be made as short as this many buttons and
// the overflow button.
unsigned int const ShortestVerticalButtons = 3;

int maxOf(int a, int b) {
    return a > b ? a : b;
}

int minOf(int a, int b) {
    return a < b ? a : b;
}

bool isEmptyRect(Rect const& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// The sum of sizes along the toolbar with the spacing between them.
struct Run {
    // Each size after the first also adds ButtonSpacing in front of it. For example, sizes 30, 20
    // and 10 give sums of 30, then 52, then 64, with count 3. The sum is a long long so that many
    // large sizes can be added before toolbarComputeSize caps the result at MaximumWindowSize.
    Run() : sum(0), count(0) {}
    void add(int size) {
        sum += size + (count > 0 ? ButtonSpacing : 0);
        ++count;
    }
    long long sum;
    int count;
};

} // namespace

// The values are computed afresh on each call. A caller that keeps the struct keeps the em of that
// moment.
ToolbarMetrics currentToolbarMetrics() {
    ToolbarMetrics m;
    m.e = emsToPixels(0.1f);
    m.separator = emsToPixels(0.2f);
    m.icon = emsToPixels(1.0f);
    m.menuArrow = emsToPixels(0.7f);
    m.textPad = emsToPixels(0.6f);
    m.minVerticalText = emsToPixels(5.0f);
    return m;
}

// Only the group's range is searched: [leadingCount, size) for trailing, [0, leadingCount) for
// leading. The answer is the first index whose id is greater, so equal ids go after the ones
// already there. With ids {1,5,9 | 3,7} and leadingCount 3, trailing id 6 gives 4 and leading id 5
// gives 2. The code expects leadingCount to be no more than ids.size().
unsigned int toolbarInsertIndex(vector<int> const& ids, unsigned int leadingCount, int id,
                                bool trailing) {
    unsigned int begin = trailing ? leadingCount : 0;
    unsigned int end = trailing ? ids.size() : leadingCount;
    for (unsigned int i = begin; i < end; ++i) {
        if (ids[i] > id)
            return i;
    }
    return end;
}

Point toolbarButtonSize(ToolbarItem const& item, bool vertical, ToolbarMetrics const& m) {
    if (!item.visible)
        return Point(0, 0);
    if (item.isSeparator()) {
        int along = item.gapSize >= 0 ? item.gapSize : m.separator;
        return vertical ? Point(m.separator, along) : Point(along, m.separator);
    }
    // Padding of e + 4 on each side. With e 2, icon 20, arrow 14 and pad 12, an icon-only button
    // is 12 + 20 = 32 wide and 20 + 9 + 4 = 33 high; adding 40 pixels of text makes it 84 wide.
    int width = (m.e + 4) * 2;
    if (item.hasIcon)
        width += m.icon;
    // "More..." is measured with the arrow of the list it always has when
    // shown, so that the toolbar is as wide before its first overflow as
    // after it.
    if (item.hasMenu || item.isMore)
        width += m.menuArrow;
    // Text adds nothing while its width is still 0.
    if (item.hasText && item.textWidth != 0)
        width += item.textWidth + m.textPad;
    return Point(width, m.icon + 9 + 2 * m.e);
}

// Every item gets the widest width, separators and icon-only buttons too. toolbarButtonSize reads
// textWidth only when hasText, so their sizes do not change.
void shareToolbarTextWidths(ToolbarItems& items, bool vertical, ToolbarMetrics const& m) {
    if (!vertical)
        return;
    int widest = m.minVerticalText;
    for (unsigned int i = 0; i < items.size(); ++i) {
        if (items[i].hasText)
            widest = maxOf(widest, items[i].textWidth);
    }
    for (unsigned int i = 0; i < items.size(); ++i)
        items[i].textWidth = widest;
}

// A width or height of -1 means no constraint. More is counted in the thickness but left out of
// the sums, and only its height is kept. shortest keeps the heights of the first three visible
// buttons, which only the vertical branch uses.
Point toolbarComputeSize(ToolbarItems const& items, bool vertical, Insets const& margins,
                         ToolbarMetrics const& m, int w, int h) {
    int const across = vertical ? margins.left + margins.right : margins.top + margins.bottom;
    int const along = vertical ? margins.top + margins.bottom : margins.left + margins.right;
    Run all, shortest;
    int thickest = 0, moreHeight = 0;
    for (unsigned int i = 0; i < items.size(); ++i) {
        Point s = toolbarButtonSize(items[i], vertical, m);
        thickest = maxOf(thickest, vertical ? s.x : s.y);
        if (items[i].isMore) {
            moreHeight = s.y;
            continue;
        }
        if (items[i].visible) {
            all.add(vertical ? s.y : s.x);
            if (static_cast<unsigned int>(shortest.count) < ShortestVerticalButtons)
                shortest.add(s.y);
        }
    }
    if (!vertical) {
        long long width = along + all.sum;
        int height = across + maxOf(8, thickest);
        // A given h can only trim the 8-pixel floor. With thickest 5 and across 4 the height is
        // 12, and h 10 makes it max(9, 10) = 10. A thickness of 8 or more is never reduced.
        if (h != -1)
            height = minOf(height, maxOf(across + thickest, h));
        int cappedWidth = width > MaximumWindowSize ? +MaximumWindowSize : static_cast<int>(width);
        return Point(maxOf(cappedWidth, w), height);
    }
    int width = w == -1 ? +MaximumWindowSize : maxOf(across + thickest, w);
    if (h == -1) {
        long long height = along + all.sum;
        return Point(width, height < 0 ? -1 : static_cast<int>(height));
    }
    // With more than four buttons, a vertical toolbar only needs three buttons plus More, because
    // the rest can overflow. For example, six buttons of 33 and a More of 33 give 33 + 35 + 35 +
    // 35 = 138, or 142 with margins of 4; h 100 then still answers 142. Separators count among the
    // buttons.
    long long reduced = all.sum;
    if (all.count > 4) {
        shortest.add(moreHeight);
        reduced = shortest.sum;
    }
    long long height = along + reduced;
    return Point(width, maxOf(static_cast<int>(height), h));
}

int toolbarBaseline(ToolbarItems const& items, bool vertical, Insets const& margins,
                    ToolbarMetrics const& m) {
    // A vertical toolbar measures from the top of its first item.
    if (vertical)
        return items.size() == 0 ? 0 : toolbarButtonSize(items[0], vertical, m).y - (m.e + 5);
    // Passing 0 as the height drops the 8-pixel floor. With thickest 33, margins of 2 and e 2, the
    // height is 37 and the baseline 37 - 2 - 7 = 28.
    int height = toolbarComputeSize(items, false, margins, m, -1, 0).y;
    return height - margins.bottom - (m.e + 5);
}

bool placeToolbarButtons(ToolbarItems const& items, unsigned int leadingCount, bool vertical,
                         bool showMore, Rect const& client, Insets const& margins,
                         ToolbarMetrics const& m, vector<ToolbarSlot>& slots) {
    slots.clear();
    // Slots start unplaced, so invisible items keep placed false and their windows are left where
    // they are.
    ToolbarSlot untouched = {Rect(), false};
    slots.resize(items.size(), untouched);
    Rect r = client;
    r.narrow(margins);
    int right = r.right, bottom = r.bottom;
    // The trailing group is placed first, from the far edge backwards starting with the last item.
    // This fixes the bottom limit the leading group must stay above. With client heights 0..200
    // and trailing buttons of 33, the trailing button sits at 167..200 and bottom becomes 165.
    for (unsigned int i = items.size(); i > leadingCount; --i) {
        ToolbarItem const& item = items[i - 1];
        ToolbarSlot& slot = slots[i - 1];
        // A hidden More still counts as placed, with the empty rectangle, so its window is moved
        // out of sight.
        if (item.isMore && !showMore) {
            slot.rect = Rect(0, 0, 0, 0);
            slot.placed = true;
            continue;
        }
        if (!item.visible)
            continue;
        Point s = toolbarButtonSize(item, vertical, m);
        slot.placed = true;
        if (vertical) {
            slot.rect = Rect(r.left, bottom - s.y, r.right, bottom);
            bottom -= s.y + ButtonSpacing;
        } else {
            slot.rect = Rect(right - s.x, r.top, right, r.bottom);
            right -= s.x + ButtonSpacing;
        }
    }
    bool overflowed = false;
    int x = r.left, y = r.top;
    for (unsigned int i = 0; i < leadingCount && i < items.size(); ++i) {
        if (!items[i].visible)
            continue;
        Point s = toolbarButtonSize(items[i], vertical, m);
        ToolbarSlot& slot = slots[i];
        slot.placed = true;
        if (!vertical) {
            slot.rect = Rect(x, r.top, x + s.x, r.bottom);
            x += s.x + ButtonSpacing;
        } else if (overflowed || y + s.y > bottom) {
            slot.rect = Rect(0, 0, 0, 0);
            overflowed = true;
        } else {
            slot.rect = Rect(r.left, y, r.right, y + s.y);
            y += s.y + ButtonSpacing;
        }
    }
    return overflowed;
}

vector<OverflowEntry> toolbarOverflowEntries(ToolbarItems const& items, unsigned int leadingCount,
                                             vector<ToolbarSlot> const& slots) {
    vector<OverflowEntry> entries;
    bool textSeen = false;
    for (unsigned int i = 0; i < leadingCount && i < items.size(); ++i) {
        // Only placed leading items with the all-zero rectangle are taken, which here means
        // overflowed ones.
        if (!items[i].visible || !slots[i].placed || !isEmptyRect(slots[i].rect))
            continue;
        // Items without text, whether icon-only buttons or separators, become separators, skipped
        // until a text item has appeared. Overflowed [separator, icon, A, separator, B] gives A,
        // separator, B. slots must have one entry per item.
        if (!items[i].hasText && !textSeen)
            continue;
        OverflowEntry entry = {static_cast<int>(i), !items[i].hasText};
        entries.push_back(entry);
        textSeen = textSeen || items[i].hasText;
    }
    return entries;
}
