// Line-end conversion (see line_ends.h).
#include "widgets/line_ends.h"

string toCRLF(string const& text) {
    string out;
    out.reserve(text.size() + 64);
    for (unsigned int i = 0; i < text.size(); ++i) {
        char c = text[i];
        // For example, "a\nb\r\nc" becomes "a\r\nb\r\nc"; a leading LF gets a CR too.
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}
