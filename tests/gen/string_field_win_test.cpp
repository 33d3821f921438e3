// A one-line text field over a string of limited length under Wine: it is
// as wide as the limit in average characters of its font, never narrower
// than the width asked for and never wider than half the screen.
#include <windows.h>

#include "gen/field_factory.h"
#include "values/text_convertors.h"
#include "uik/gdi.h"
#include "uik/window.h"
#include "views/view.h"
#include "widgets/widget_metrics.h"

#include <gtest/gtest.h>

namespace {

int fieldWidth(unsigned int width, unsigned int maxLength) {
    string text;
    Reference<IView> view(fieldStringView("Text", &text,
                                          Reference<IConvertor>(textConvertor(0, maxLength, false)),
                                          width, maxLength));
    Reference<IWindow> field(view->createWidget(nullptr));
    return field->computeSize(-1, -1).x;
}

TEST(StringField, ShowsItsLimitWithinHalfTheScreen) {
    IFont* font = getDefaultGUIFont();
    int const columns = 5 * charWidth(nullptr, font, 'W');
    int const halfScreen = GetSystemMetrics(SM_CXSCREEN) / 2;
    int const insets = editInsets().left + editInsets().right;
    int const limited = fieldWidth(5, 64);
    EXPECT_GE(limited, averageCharsWidth(nullptr, font, 64) + insets);
    EXPECT_LE(limited, halfScreen + insets);
    EXPECT_GT(limited, 2 * columns) << "a field of 64 characters shows more than ten";

    struct Case {
        char const* what;
        unsigned int maxLength;
        int least;
        int most;
    } const cases[] = {
        {"no limit", 0xFFFFFFFFu, columns + insets, columns + insets},
        {"a short limit keeps the width asked for", 2, columns + insets, columns + insets},
        {"a long limit stops at half the screen", 100000, halfScreen / 2, halfScreen + insets},
    };
    for (Case const& c : cases) {
        int width = fieldWidth(5, c.maxLength);
        EXPECT_GE(width, c.least) << c.what;
        EXPECT_LE(width, c.most) << c.what;
    }
}

} // namespace
