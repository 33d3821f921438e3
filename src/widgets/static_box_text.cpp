// The static box's text positions (see static_box_text.h).
#include "widgets/static_box_text.h"

unsigned int charIndexAt(vector<int> const& widths, int x0, int x, bool ellipsized) {
    unsigned int n = widths.size();
    // Scans from the right for the last character whose right edge lies at or left of x; if no
    // such character exists, the answer is 0.
    for (unsigned int i = n; i-- > 0;) {
        if (x0 + widths[i] <= x) {
            unsigned int position = i + 1;
            // On an ellipsized text, a boundary among the last three characters counts as the
            // shown end: with n = 10, position 7 gives 10.
            if (ellipsized && static_cast<int>(position) >= static_cast<int>(n) - 3)
                return n;
            return position;
        }
    }
    return 0;
}

string selectionToCopy(string const& fullText, unsigned int shownLength, unsigned int start,
                       unsigned int end) {
    unsigned int a = start < end ? start : end;
    unsigned int b = start < end ? end : start;
    if (a >= fullText.length())
        return string();
    if (b == shownLength)
        return fullText.substr(a);
    return fullText.substr(a, b - a);
}
