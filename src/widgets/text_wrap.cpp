// Word wrapping over measured character widths (see text_wrap.h).
#include "widgets/text_wrap.h"

namespace {

// The width of the characters [from, to).
int spanWidth(vector<int> const& widths, unsigned int from, unsigned int to) {
    if (to <= from)
        return 0;
    return widths[to - 1] - (from > 0 ? widths[from - 1] : 0);
}

// Where the line that starts at from ends inside [from, end): after the
// last space that leaves the line fitting, else at the last character that
// fits, else after one character.
unsigned int lineEnd(string const& text, vector<int> const& widths, unsigned int from,
                     unsigned int end, int maxWidth) {
    if (spanWidth(widths, from, end) <= maxWidth)
        return end;
    unsigned int fits = from + 1;
    while (fits < end && spanWidth(widths, from, fits + 1) <= maxWidth)
        ++fits;
    for (unsigned int i = fits; i > from; --i)
        if (text[i] == ' ' && i < end)
            return i;
    return fits;
}

void wrapParagraph(string const& text, vector<int> const& widths, unsigned int from,
                   unsigned int end, int maxWidth, vector<string>& lines) {
    if (from == end) {
        lines.push_back(string());
        return;
    }
    while (from < end) {
        unsigned int to = lineEnd(text, widths, from, end, maxWidth);
        unsigned int trimmed = to;
        while (trimmed > from && text[trimmed - 1] == ' ')
            --trimmed;
        lines.push_back(text.substr(from, trimmed - from));
        from = to;
        while (from < end && text[from] == ' ')
            ++from;
    }
}

} // namespace

void wrapText(string const& text, vector<int> const& widths, int maxWidth, vector<string>& lines) {
    lines.clear();
    unsigned int size = text.size() < widths.size() ? text.size() : widths.size();
    unsigned int from = 0;
    for (;;) {
        unsigned int end = from;
        while (end < size && text[end] != '\n')
            ++end;
        unsigned int body = end;
        if (body > from && text[body - 1] == '\r')
            --body;
        wrapParagraph(text, widths, from, body, maxWidth, lines);
        if (end >= size)
            return;
        from = end + 1;
    }
}
