// Breaking a text into lines no wider than a width, for boxes that show a
// whole text in a few lines: at the text's own line ends, else after the
// last space that fits, and inside a word only when the word alone is wider
// than the line. The spaces at a break are dropped.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// widths: the cumulative widths of the text's characters (as textExtents
// gives them), one per character. Every line holds at least one character,
// so a width below that of any character still ends.
void wrapText(string const& text, vector<int> const& widths, int maxWidth, vector<string>& lines);
