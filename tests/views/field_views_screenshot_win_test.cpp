// One form holding every field view kind, shown normal, with every view
// disabled, and with every field that can be invalid made invalid: the
// screenshots field-views.png, field-views-disabled.png and
// field-views-invalid.png. Each view kind adds its rows in its own
// function below.
#include <windows.h>

#include "values/accessor.h"
#include "values/address_convertors.h"
#include "views/address_views.h"
#include "views/check_box_view.h"
#include "views/choice_views.h"
#include "values/convertor.h"
#include "values/hide_passwords.h"
#include "views/not_toggle_view.h"
#include "values/number_convertors.h"
#include "views/optional_views.h"
#include "views/pair_view.h"
#include "views/password_view.h"
#include "views/set_list_view.h"
#include "views/set_view.h"
#include "views/text_box_view.h"
#include "values/text_convertors.h"
#include "views/text_view.h"
#include "values/wrapper_convertors.h"
#include "uik/enumeration.h"
#include "view_form_win.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

enum Look { NORMAL, DISABLED, INVALID };

// The records behind the text-like rows; bad values where the look asks
// for invalid fields.
struct TextRecord {
    // The invalid values break their convertors' bounds. The name is empty against a minimum of 1,
    // and the secret has 3 characters against a minimum of 6. The MTU is 20, below 68, and Low is
    // 500, above 99, which makes the pair invalid.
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

// Each table ends with a {0, nullptr} entry.
MapEntry const DUPLEX[] = {{0, "auto"}, {1, "half"}, {2, "full"}, {0, nullptr}};
MapEntry const SPEEDS[] = {{10, "10"}, {100, "100"}, {1000, "1000"}, {0, nullptr}};
MapEntry const FLAGS[] = {{0, "passive"}, {1, "bfd"},    {2, "auth"},
                          {3, "default"}, {4, "static"}, {0, nullptr}};

// The optional record: the state byte, then the value.
struct OptionalNumber {
    unsigned char state;
    int value;
};

// A list of numbers, one text view per element.
class NumberItems : public IItemViewFactory {
public:
    // Each list element gets a text view limited to 1 to 4094.
    IView* createItemView(void* element) override {
        return textView("", element, Reference<IConvertor>(integerConvertor(1, 4094, 0, 1)), 6, 1);
    }
    void* valueBuffer() override { return &buffer; }
    vector<unsigned int> buffer;
};

// The records behind the choice-like rows; bad values where the look asks
// for invalid fields.
struct ChoiceRecord {
    // When invalid, mode 7 is not among DUPLEX's values 0 to 2, speed 5 is below the combo's
    // minimum of 10, and gateway is 0.
    explicit ChoiceRecord(bool invalid)
        : mode(invalid ? 7 : 2), speed(invalid ? 5 : 100), gateway(invalid ? 0 : 0x0158A8C0u) {}
    unsigned int mode, speed, duplex = 2, link = 1;
    unsigned char enabled = 1, negated = 1;
    int port = 8291;
    string notes = "a longer comment\nover two lines";
    NumberPair flags = {(1u << 1) | (1u << 3), 1u << 0};
    vector<unsigned int> vlans;
    OptionalNumber own = {1, 30}, fallback = {2, 64};
    unsigned int gateway;
};

void addChoiceKinds(vform::Form& form, ChoiceRecord& r, bool invalid) {
    // One enumeration feeds the drop-down, the radio and the hyperlink.
    Reference<IEnum> duplex(createEnum(DUPLEX));
    form.add(enumView("Duplex", &r.mode, duplex, false, true));
    form.add(comboView("Speed", &r.speed, integerConvertor(10, 100000, 0, 1000), createEnum(SPEEDS),
                       false, 8, true));
    form.add(radioView("Mode", &r.duplex, duplex, true));
    form.add(checkBoxView("Enabled", &r.enabled));
    form.add(smallSetView("Options", &r.flags, createEnum(FLAGS), true, 3, false));
    // When invalid, the minimum is 1 while vlans stays empty, which makes the list invalid.
    form.add(setListView("VLANs", &r.vlans, arrayAccessor(0), new NumberItems, invalid ? 1 : 0,
                         0x80000000u, false, nullptr, nullptr));
    form.add(notToggleView(&r.negated,
                           textView("Port", &r.port, integerConvertor(1, 65535, 0, 0), 6, 1)));
    // The offset of value inside OptionalNumber, for both optional convertors. The ttl convertor
    // is shared by both views and both convertors.
    member at = {offsetof(OptionalNumber, value), nullptr};
    Reference<IConvertor> ttl(integerConvertor(1, 255, 0, 64));
    form.add(optionalValueView(&r.own.state, "TTL", textView("TTL", &r.own.value, ttl, 5, 1), "s",
                               optionalConvertor(at, ttl, false)));
    form.add(optionalValueView(&r.fallback.state, "Hops",
                               textView("Hops", &r.fallback.value, ttl, 5, 1), "",
                               optionalConvertor(at, ttl, false)));
    form.add(ipAddressView("Gateway", &r.gateway, ipAddressConvertor(false)));
    form.add(hyperlinkView("Link", &r.link, duplex));
    form.add(labelView("Notes", &r.notes));
}

void shoot(Look look, char const* file) {
    TextRecord text(look == INVALID);
    ChoiceRecord choice(look == INVALID);
    vform::Form form(Rect(20, 10, 640, 1010));
    addTextKinds(form, text);
    addChoiceKinds(form, choice, look == INVALID);
    form.open();
    // Views are disabled only after open, so the screenshot shows widgets that already exist.
    if (look == DISABLED)
        form.each([](IView* view) { view->disable(); });
    // Messages are pumped for 100 before anything is counted or captured.
    wgui::pumpFor(100);
    if (look == INVALID) {
        int invalid = 0;
        form.each([&](IView* view) { invalid += view->isValid() ? 0 : 1; });
        // The eight come from TextRecord and ChoiceRecord's invalid values and the VLAN minimum of
        // 1.
        EXPECT_EQ(8, invalid) << "name, MTU, secret, range, duplex, speed, VLANs and gateway";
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

// The choice-like kinds alone.
TEST(FieldViewsScreenshot, ChoiceKinds) {
    // Only the choice rows, in a smaller form, with valid values.
    ChoiceRecord choice(false);
    vform::Form form(Rect(20, 10, 520, 640));
    addChoiceKinds(form, choice, false);
    form.open();
    wgui::pumpFor(100);
    EXPECT_TRUE(
        wgui::saveClientPNG(form.hwnd(), wgui::screenshotDir() + "/field-views-choice.png"));
}

} // namespace
