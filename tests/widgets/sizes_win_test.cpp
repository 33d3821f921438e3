// The size contract of every widget of this folder: asked at (0, 0), (-1, -1)
// and (16384, 16384) and at bounded offers, no widget answers a negative or
// an over-limit size, and none is wider than a bounded offer at or above its
// minimum width (a breach fires the flow pane's assertion).
#include <windows.h>

#include "uik/enumeration.h"
#include "widgets/check_box.h"
#include "widgets/combo_box.h"
#include "widgets/compact_buttons.h"
#include "widgets/field_pane.h"
#include "widgets/filler.h"
#include "widgets/framed_pane.h"
#include "widgets/header.h"
#include "widgets/hyperlink.h"
#include "widgets/label.h"
#include "widgets/meter.h"
#include "widgets/num_bar.h"
#include "widgets/radio_band.h"
#include "widgets/scroll_bar.h"
#include "widgets/separator.h"
#include "widgets/static_box.h"
#include "widgets/status_bar.h"
#include "widgets/text_edit.h"
#include "widget_gui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The list ends with nullptr and holds an empty entry among its colours, so the combo boxes also
// have to size an item with no text.
char const* kColours[] = {"red", "green", "", "blue", nullptr};

// A form of a few rows with a trailing child and a wide row.
IWindow* form(bool scrollable) {
    // Three label-and-edit rows, a fourth row with a trailing "bytes" label, then a separator
    // across the whole width.
    IFieldPane* pane = createFieldPane(scrollable);
    for (char const* caption : {"Name:", "Comment:", "A longer label:"})
        pane->insertAfter(createLabel(caption, false), createTextEdit(false, false), nullptr,
                          nullptr);
    pane->insertAfter(createLabel("MTU:", false), createTextEdit(false, false),
                      createLabel("bytes", true), nullptr);
    pane->insertWideAfter(createSeparator(false), nullptr);
    return pane;
}

// The name only labels failures; make builds a fresh widget each time it is called.
struct Maker {
    char const* name;
    std::function<IWindow*()> make;
};

// Built on each call, so every test run gets new factories; the list covers the empty forms of
// most widgets next to their filled ones.
std::vector<Maker> makers() {
    return {
        {"label", [] { return createLabel("Interface name:", false); }},
        {"empty label", [] { return createLabel("", true); }},
        {"filler", [] { return createFiller(); }},
        {"hyperlink", [] { return new Hyperlink("Or click here to see them all."); }},
        {"static box", [] { return createStaticBox("ether1", 0); }},
        {"static box 10 chars", [] { return createStaticBox("x", 10); }},
        {"separator", [] { return createSeparator(false); }},
        {"vertical separator", [] { return createSeparator(true); }},
        {"meter", [] { return createMeter(); }},
        {"scroll bar", [] { return createScrollBar(true); }},
        {"horizontal scroll bar", [] { return createScrollBar(false); }},
        {"num bar",
         [] {
             // A num bar with no thresholds, labels or colours.
             return createNumBar("cpu", 0, 0, 100, vector<unsigned int>(), vector<string>(),
                                 vector<Color>());
         }},
        {"compact buttons", [] { return createCompactButtons(nullptr, nullptr, 2); }},
        {"status bar",
         [] {
             IStatusBar* bar = createStatusBar();
             bar->addField(1);
             bar->addField(2);
             return bar;
         }},
        {"empty status bar", [] { return createStatusBar(); }},
        {"text edit", [] { return createTextEdit(false, false); }},
        {"multi-line edit", [] { return createTextEdit(true, false); }},
        {"IP address edit", [] { return createIPAddressEdit(); }},
        {"check box", [] { return createCheckBox("Enabled"); }},
        {"empty check box", [] { return createCheckBox(""); }},
        {"radio button",
         [] { return createRadioButton("Static", Reference<IRadioBand>(createRadioBand())); }},
        {"combo box", [] { return createComboBox(createEnum(kColours), false); }},
        {"editable combo box", [] { return createComboBox(createEnum(kColours), true); }},
        {"empty combo box",
         [] { return createComboBox(createEnum(static_cast<MapEntry const*>(nullptr)), false); }},
        {"field pane", [] { return form(false); }},
        {"scrollable field pane", [] { return form(true); }},
        {"empty field pane", [] { return createFieldPane(true); }},
        {"framed pane",
         [] {
             IFramedPane* framed = createFramedPane("Group");
             framed->setCenter(form(false));
             return framed;
         }},
        {"framed pane with a top child",
         [] {
             IFramedPane* framed = createFramedPane("");
             // A check box with no text as the top child, above a centre label.
             framed->setTop(createCheckBox(""));
             framed->setCenter(createLabel("inside", false));
             return framed;
         }},
        {"header",
         [] {
             IHeader* header = createHeader("Section");
             header->add(form(false));
             return header;
         }},
        {"empty header", [] { return createHeader(""); }},
    };
}

TEST(WidgetSizes, EveryWidgetKeepsTheSizeContract) {
    // The host is opened once and every widget in turn is added to it and destroyed again.
    Reference<wgui::Host> host(new wgui::Host(Rect(40, 40, 640, 440)));
    wgui::open(host);
    for (Maker const& maker : makers()) {
        Reference<IWindow> w(maker.make());
        host->add(w);
        // Each widget is placed before it is measured, so computeSize is asked of a widget that
        // already has bounds.
        w->setBounds(nullptr, Rect(10, 10, 210, 40), 0);
        // (0, 0) asks for the least size, (-1, -1) for the preferred one and (16384, 16384) for
        // the largest offer.
        Point least = w->computeSize(0, 0);
        Point preferred = w->computeSize(-1, -1);
        Point most = w->computeSize(16384, 16384);
        // Every answer, least, preferred or largest, must stay within 0..16384 on both axes.
        for (Point p : {least, preferred, most}) {
            EXPECT_GE(p.x, 0) << maker.name;
            EXPECT_GE(p.y, 0) << maker.name;
            EXPECT_LE(p.x, 16384) << maker.name;
            EXPECT_LE(p.y, 16384) << maker.name;
        }
        // With least.x = 120 and preferred.x = 150 the offers are 120, 121, 150, 177, 300 and
        // 16383; offers below least.x, at zero or below, or at 16384 are skipped, and repeated
        // offers are simply asked twice.
        for (int offer : {least.x, least.x + 1, preferred.x, least.x + 57, 300, 16383}) {
            if (offer < least.x || offer <= 0 || offer >= 16384)
                continue;
            // The same width is offered once with an open height and once with a height of 200;
            // neither answer may be wider than the offer.
            Point got = w->computeSize(offer, -1);
            EXPECT_LE(got.x, offer) << maker.name << " offered " << offer;
            Point boxed = w->computeSize(offer, 200);
            EXPECT_LE(boxed.x, offer) << maker.name << " offered " << offer << " x 200";
        }
        // Destroying each widget before making the next keeps the host holding one widget at a
        // time.
        w->destroy();
    }
    host->destroy();
}

} // namespace
