// The status field view: the text it writes for a value and for none, with
// and without blankIfNone, and that it never counts as an edit.
#include <gtest/gtest.h>

#include "values/convertor.h"
#include "objwin/status_field_view.h"
#include "uik/status_text.h"

namespace {

class Text : public IStatusText {
public:
    void setText(string const& value) override { text = value; }
    string text = "untouched";
};

// 0 is none, shown as "none"; other numbers in decimal.
class ZeroIsNone : public IConvertor {
public:
    string toString(void const* value) override {
        unsigned int n = *static_cast<unsigned int const*>(value);
        return n ? string(std::to_string(n).c_str()) : string("none");
    }
    void fromString(void*, string const&) override {}
    bool isValid(string const&) override { return true; }
    bool hasValue(void const* value) override {
        return *static_cast<unsigned int const*>(value) != 0;
    }
    void setDefault(void* value) override { *static_cast<unsigned int*>(value) = 0; }
    string describe() override { return "integer"; }
    bool less(void const*, void const*) override { return false; }
};

TEST(StatusFieldViewTest, ShowsTheValueAndNoneAsAsked) {
    struct Row {
        unsigned int value;
        bool blankIfNone;
        char const* shown;
    } const rows[] = {
        {7, false, "7"},
        {7, true, "7"},
        {0, false, "none"},
        {0, true, ""},
    };
    for (Row const& row : rows) {
        Reference<Text> text(new Text);
        unsigned int field = row.value;
        Reference<IView> view(createStatusFieldView(text, &field, new ZeroIsNone, row.blankIfNone));
        view->update();
        EXPECT_STREQ(row.shown, text->text.c_str()) << row.value << row.blankIfNone;
        EXPECT_FALSE(view->isChanged());
        EXPECT_TRUE(view->isValid() && view->isActive());
        EXPECT_EQ(nullptr, view->createLabel());
    }
}

} // namespace
