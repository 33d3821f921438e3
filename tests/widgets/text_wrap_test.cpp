// Word wrapping with every character one unit wide: breaks at spaces that
// fit, inside a word only when it alone is too wide, at the text's own line
// ends, and never an endless loop for a width below one character.
#include "widgets/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> wrapped(std::string const& text, int maxWidth) {
    vector<int> widths;
    for (unsigned int i = 0; i < text.size(); ++i)
        widths.push_back(static_cast<int>(i) + 1);
    vector<string> lines;
    wrapText(string(text.data(), static_cast<unsigned int>(text.size())), widths, maxWidth, lines);
    std::vector<std::string> out;
    for (unsigned int i = 0; i < lines.size(); ++i)
        out.push_back(std::string(lines[i].c_str(), lines[i].size()));
    return out;
}

TEST(TextWrap, BreaksAtSpacesLineEndsAndLongWords) {
    const struct {
        char const* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {""}},
        {"fits whole", 10, {"fits whole"}},
        {"Close the session anyway?", 10, {"Close the", "session", "anyway?"}},
        {"a  b", 1, {"a", "b"}},
        {"one two", 4, {"one", "two"}},
        {"one\ntwo three", 20, {"one", "two three"}},
        {"crlf\r\nend\n", 20, {"crlf", "end", ""}},
        {"C:\\a\\very\\long\\path.zef was", 8, {"C:\\a\\ver", "y\\long\\p", "ath.zef", "was"}},
        {"abc", 0, {"a", "b", "c"}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.lines, wrapped(c.text, c.width)) << c.text << " at " << c.width;
}

// What a box shows joined again is the text: only the spaces at breaks go.
TEST(TextWrap, LinesFitAndRejoinToTheText) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::string(static_cast<size_t>(i % 5), 'x') + " ";
    text += "end";
    for (int width : {8, 13, 30}) {
        std::string joined;
        for (std::string const& line : wrapped(text, width)) {
            EXPECT_LE(static_cast<int>(line.size()), width) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(text, joined) << width;
    }
}

} // namespace
