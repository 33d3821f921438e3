// Line ends for the multi-line edit: a bare LF gains a CR, a CR LF pair
// stays one pair, a lone CR is left alone.
#include "widgets/line_ends.h"

#include <gtest/gtest.h>

namespace {

TEST(LineEnds, BareLineFeedsGainACarriageReturn) {
    const struct {
        char const* in;
        char const* out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a\nb", "a\r\nb"},
        {"\nstart", "\r\nstart"},
        {"a\r\nb", "a\r\nb"},
        {"a\n\nb", "a\r\n\r\nb"},
        {"a\rb\n", "a\rb\r\n"},
        {"\r\n\n\r", "\r\n\r\n\r"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(string(c.out), toCRLF(c.in)) << c.in;
}

TEST(LineEnds, KeepsBytesAboveSeventyFAndLongTexts) {
    string text;
    for (int i = 0; i < 500; ++i)
        text += i % 7 == 0 ? '\n' : static_cast<char>(0x80 + i % 100);
    string out = toCRLF(text);
    unsigned int lf = 0, cr = 0;
    for (unsigned int i = 0; i < out.size(); ++i) {
        lf += out[i] == '\n';
        cr += out[i] == '\r';
        if (out[i] == '\n') {
            ASSERT_EQ('\r', out[i - 1]);
        }
    }
    EXPECT_EQ(lf, cr);
    EXPECT_EQ(text.size() + lf, out.size());
}

} // namespace
