// One form holding every field view kind, shown normal, with every view
// disabled, and with every field that can be invalid made invalid: the
// screenshots field-views.png, field-views-disabled.png and
// field-views-invalid.png. Each view kind adds its rows in its own
// function below.
#include <windows.h>

#include "fields/check_box_view.h"
#include "fields/hide_passwords.h"
#include "fields/number_convertors.h"
#include "fields/pair_view.h"
#include "fields/password_view.h"
#include "fields/text_box_view.h"
#include "fields/text_convertors.h"
#include "fields/text_view.h"
#include "view_form_win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum Look { NORMAL, DISABLED, INVALID };

// The records behind the text-like rows; bad values where the look asks
// for invalid fields.
struct TextRecord {
    explicit TextRecord(bool invalid)
        : name(invalid ? "" : "ether1"), secret(invalid ? "abc" : "hunter22"),
          mtu(invalid ? 20 : 1500), low(invalid ? 500 : 10) {}
    string name, key = "abc", secret, own = "s3cret", notes = "first line\nsecond line";
    int mtu, low, high = 20, optional = 42;
    unsigned char state = 1, running = 1;
    unsigned int load = 60;
};

void addTextKinds(vform::Form& form, TextRecord& r) {
    form.add(stringView("Name", &r.name, textConvertor(1, 20, false), 0));
    form.add(textView("MTU", &r.mtu, integerConvertor(68, 9000, 0, 1500), 6, 1));
    form.add(textEditView("Key", &r.key));
    form.add(passwordEditView("Secret", &r.secret, passwordConvertor(6, 64), false,
                              getHidePasswordsFlag()));
    form.add(passwordView("Password", &r.own, passwordConvertor(0, 64)));
    form.add(pairView("Range", textView("Low", &r.low, integerConvertor(0, 99, -1, 0), 4, 1),
                      textView("High", &r.high, integerConvertor(0, 99, -1, 0), 4, 1), "/"));
    form.add(textBoxView("Comment", &r.notes, textConvertor(0, 99, false), 24, 2));
    form.add(optionalTextBoxView("Default", &r.state, &r.optional, integerConvertor(0, 99, -1, 0)));
    form.add(numBarView("Load", &r.load, numberConvertor(0, 100), false, 12, 0, 100,
                        vector<unsigned int>(), vector<string>(), vector<Color>()));
    form.add(readOnlyCheckBoxView("Running", &r.running));
}

void shoot(Look look, char const* file) {
    TextRecord text(look == INVALID);
    vform::Form form(Rect(40, 40, 480, 420));
    addTextKinds(form, text);
    form.open();
    if (look == DISABLED)
        form.each([](IView* view) { view->disable(); });
    wgui::pumpFor(100);
    if (look == INVALID) {
        int invalid = 0;
        form.each([&](IView* view) { invalid += view->isValid() ? 0 : 1; });
        EXPECT_EQ(4, invalid) << "name, MTU, secret and range";
    }
    EXPECT_TRUE(wgui::saveClientPNG(form.hwnd(), wgui::screenshotDir() + "/" + file));
}

TEST(FieldViewsScreenshot, Normal) {
    shoot(NORMAL, "field-views.png");
}

TEST(FieldViewsScreenshot, Disabled) {
    shoot(DISABLED, "field-views-disabled.png");
}

TEST(FieldViewsScreenshot, Invalid) {
    shoot(INVALID, "field-views-invalid.png");
}

} // namespace
