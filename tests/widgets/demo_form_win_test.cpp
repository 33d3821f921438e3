// The demo form: framed groups of field panes holding one of each widget, a
// combo box with its list open and a status bar, shown at 96 and at 144 DPI
// and saved as screenshots/widgets-96.png and widgets-144.png.
#include <windows.h>

#include "uik/dpi.h"
#include "uik/enumeration.h"
#include "uik/panes.h"
#include "widgets/check_box.h"
#include "widgets/combo_box.h"
#include "widgets/compact_buttons.h"
#include "widgets/field_pane.h"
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

#include <string>

namespace {

// Both lists go to createEnum with no length, and a null pointer is their last entry.
char const* kModes[] = {"disabled", "enabled", "bridge", "router", "switch", "station", nullptr};
char const* kColours[] = {"red", "green", "blue", nullptr};

// A field pane row of a label and a widget.
void row(IFieldPane* pane, char const* caption, IWindow* widget, IWindow* third = nullptr) {
    // The label is made here from the caption. The optional third child joins the label and widget
    // in the same row.
    pane->insertAfter(createLabel(caption, false), widget, third, nullptr);
}

// The field pane of rows becomes the framed pane's centre. The caller then adds the framed pane to
// the form as one wide row.
IFramedPane* group(char const* heading, IFieldPane* rows) {
    IFramedPane* framed = createFramedPane(heading);
    framed->setCenter(rows);
    return framed;
}

// The column count is set through the ITextEdit interface that cast returns. That result is used
// without a null check.
IWindow* edit(char const* text, int columns) {
    IWindow* w = createTextEdit(false, false);
    w->setText(text);
    static_cast<ITextEdit*>(w->cast(ITextEdit::ID))->setColumns(columns);
    return w;
}

// mode and modeWindow are two views of one combo box. The test uses the window for its bounds and
// the combo interface for isDropped. The Reference in host keeps the host window alive while the
// Demo is held.
struct Demo {
    Reference<wgui::Host> host;
    IComboBox* mode = nullptr;
    IWindow* modeWindow = nullptr;
};

// The whole form inside a host window at the given place.
Demo buildDemo(Point const& at) {
    Demo demo;
    // frame takes the form as its centre and the status bar as its bottom.
    ISurroundedPane* frame = createSurroundedPane(0, 4);
    IFieldPane* form = createFieldPane(false);

    IFieldPane* text = createFieldPane(false);
    row(text, "Name:", edit("ether1-uplink", 14));
    IWindow* address = createIPAddressEdit();
    address->setText("10.1");
    row(text, "Address:", address);
    IWindow* secret = edit("secret", 10);
    static_cast<ITextEdit*>(secret->cast(ITextEdit::ID))->setPasswordChar('*');
    row(text, "Password:", secret);
    IWindow* hinted = edit("", 10);
    static_cast<ITextEdit*>(hinted->cast(ITextEdit::ID))->setHint("optional");
    row(text, "Comment:", hinted);
    IWindow* notes = createTextEdit(true, false);
    static_cast<ITextEdit*>(notes->cast(ITextEdit::ID))->setRows(2);
    static_cast<ITextEdit*>(notes->cast(ITextEdit::ID))->setColumns(14);
    notes->setText("first line\r\nsecond line");
    row(text, "Notes:", notes);
    // Each group goes in as a wide row, so it spans the form rather than sitting in a field
    // column.
    form->insertWideAfter(group("Text", text), nullptr);

    IFieldPane* choices = createFieldPane(false);
    IWindow* enabled = createCheckBox("Enabled");
    static_cast<ICheckBox*>(enabled->cast(ICheckBox::ID))->setChecked(true);
    row(choices, "State:", enabled);
    // The two radio buttons share this one band. The second one uses SameLabel, so it goes under
    // the "Address kind:" label without a caption of its own.
    Reference<IRadioBand> band(createRadioBand());
    IWindow* staticAddress = createRadioButton("Static", band);
    row(choices, "Address kind:", staticAddress);
    choices->insertAfter(SameLabel, createRadioButton("Dynamic", band), nullptr, nullptr);
    // Static is selected only after both buttons exist in the band.
    band->select(static_cast<ICheckBox*>(staticAddress->cast(ICheckBox::ID)));
    IWindow* readOnly = createCheckBox("Read-only");
    static_cast<ICheckBox*>(readOnly->cast(ICheckBox::ID))->setChecked(true);
    static_cast<ICheckBox*>(readOnly->cast(ICheckBox::ID))->setEditable(false);
    row(choices, "Fixed:", readOnly);
    row(choices, "Colour:", createComboBox(Reference<IEnum>(createEnum(kColours)), true));
    demo.modeWindow = createComboBox(Reference<IEnum>(createEnum(kModes)), false);
    // The combo interface is kept so the test can ask whether the list dropped.
    demo.mode = static_cast<IComboBox*>(demo.modeWindow->cast(IComboBox::ID));
    row(choices, "Mode:", demo.modeWindow);
    form->insertWideAfter(group("Choices", choices), nullptr);

    IFieldPane* display = createFieldPane(false);
    row(display, "Link:", new Hyperlink("Or click here to see them all."));
    row(display, "Status:", createStaticBox("running since 3d 04:12:55", 0));
    IMeter* meter = createMeter();
    meter->setValue(60);
    row(display, "Load:", meter);
    // The levels, labels and colours each hold three entries and go together to createNumBar,
    // whose range here is 0 to 100.
    vector<unsigned int> levels;
    levels.push_back(30);
    levels.push_back(70);
    levels.push_back(101);
    vector<string> labels;
    labels.push_back("low");
    labels.push_back("medium");
    labels.push_back("high");
    vector<Color> colours;
    colours.push_back(Color(66, 200, 66));
    colours.push_back(Color(230, 200, 40));
    colours.push_back(Color(220, 60, 40));
    INumBar* bars = createNumBar("cpu", 0, 0, 100, levels, labels, colours);
    // The forty samples jump about the range: i = 1 gives 37, 2 gives 74, 3 gives 111 % 100 = 11.
    for (unsigned int i = 0; i < 40; ++i)
        bars->addValue((i * 37) % 100);
    row(display, "History:", bars, createCompactButtons(nullptr, nullptr, 2));
    display->insertWideAfter(createSeparator(false), nullptr);
    IScrollBar* scroll = createScrollBar(false);
    // Position 30 lies inside the range 0 to 99.
    scroll->setRange(0, 99, 20, false);
    scroll->setPosition(30);
    display->insertWideAfter(scroll, nullptr);
    IHeader* header = createHeader("Header");
    header->add(createLabel("the content below a header", true));
    display->insertWideAfter(header, nullptr);
    form->insertWideAfter(group("Display", display), nullptr);

    IStatusBar* status = createStatusBar();
    status->addField(1);
    status->addField(2);
    status->setFieldWeight(2, 10);
    status->setFieldText(1, "3 items");
    status->setFieldText(2, "connected to 10.0.0.1");
    frame->setCenter(form);
    frame->setBottom(status);

    // The host is made exactly the frame's preferred size at the given place, and fillWithChild
    // stretches the frame over it.
    Point size = frame->computeSize(-1, -1);
    demo.host = new wgui::Host(Rect(at, size));
    demo.host->fillWithChild = true;
    demo.host->add(frame);
    wgui::open(demo.host);
    return demo;
}

TEST(DemoFormScreenshot, ShowsOneOfEachWidgetAt96And144Dpi) {
    // The DPI in force before the test is put back at the end, so later tests do not run at 144.
    unsigned int saved = getDPI();
    for (unsigned int dpi : {96u, 144u}) {
        // setDPI runs before buildDemo, so every size in the form is computed at that DPI.
        setDPI(dpi);
        Demo demo = buildDemo(Point(30, 30));
        HWND hwnd = demo.host->getHandle();
        // Open the mode combo's list with a click on it.
        Rect combo = demo.modeWindow->getBounds();
        // The click lands 4 pixels inside the combo's top-left corner.
        wgui::postClick(hwnd, Point(combo.left + 4, combo.top + 4));
        // Pumping delivers the posted click before isDropped is checked. The later pumpFor gives
        // the open list time to paint before the shot.
        wgui::pump();
        EXPECT_TRUE(demo.mode->isDropped()) << dpi;
        wgui::pumpFor(100);

        RECT window;
        GetWindowRect(hwnd, &window);
        Rect shot(window.left, window.top, window.right, window.bottom);
        // Top-level windows are walked in z-order. Any visible window owned by the host, such as
        // the dropped list, widens the shot to the right and bottom so it is captured. The shot's
        // left and top stay at the host's.
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
            RECT r;
            if (GetWindow(h, GW_OWNER) == hwnd && IsWindowVisible(h) && GetWindowRect(h, &r)) {
                shot.right = r.right > shot.right ? r.right : shot.right;
                shot.bottom = r.bottom > shot.bottom ? r.bottom : shot.bottom;
            }
        }
        // The shot gets a 4-pixel margin at the right and bottom.
        shot.right += 4;
        shot.bottom += 4;
        std::string path = wgui::screenshotDir() + "/widgets-" + std::to_string(dpi) + ".png";
        EXPECT_TRUE(wgui::saveScreenPNG(shot, path)) << path;
        // The host is destroyed and the queue pumped before the next DPI, so the second form is
        // built on a clear screen.
        demo.host->destroy();
        wgui::pump();
    }
    setDPI(saved);
}

} // namespace
