// Nested objects in a real form under Wine: the fixture item "Port Profile"
// read from the simulated device's state service, its nested "Limits"
// object (under its own message key, with a tristate list) and its flat
// "Contact" object, each under a heading with its name, edited in the form
// and committed; the device holds the nested message with the edit and the
// flat fields beside the outer ones. Screenshot slots-nested.png.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/keys.h"
#include "data/login_info.h"
#include "data/object.h"
#include "devsim/core/state_service.h"
#include "gen/container_item.h"
#include "gen/jsparser.h"
#include "link/connection.h"
#include "link/link_test_util.h"
#include "objwin/object_commands.h"
#include "objwin/object_window.h"
#include "widgets/framed_pane.h"
#include "widgets/text_edit.h"
#include "device_state.h"
#include "parse_helpers.h"
#include "state_link_win.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string const kModel = std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/model/";

void collectHeadings(IWindow* window, std::vector<IWindow*>& out) {
    if (window->cast(IFramedPane::ID))
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectHeadings(child, out);
}

// The form's fields are lightweight windows: their bounds are all in the
// client coordinates of the one native window they borrow.
int topOf(IWindow* window) {
    EXPECT_TRUE(window->isLightweight());
    return window->getBounds().top;
}

std::vector<std::string> textsOf(std::vector<IWindow*> const& edits) {
    std::vector<std::string> texts;
    for (IWindow* edit : edits)
        texts.push_back(edit->getText().c_str());
    return texts;
}

TEST(NestedObjectWin, TheNestedFieldsAreEditedAndCommittedToTheDevice) {
    std::vector<devsim::StatePath> state;
    std::string error;
    ASSERT_TRUE(devsim::loadDeviceState(kModel + "state.jg", state, error)) << error;
    Reference<linktest::DeviceLink> link(newAdminLink());
    devsim::StateService* service = addStateService(link, state, {40, 1});
    ASSERT_NE(service, nullptr);
    logInAdmin(link);
    auto pump = [&] { pumpLink(link); };
    ASSERT_TRUE(getLogin()->isLoggedIn());

    std::string text = readFile(kModel + "services.jg") + " ";
    JSParser parser;
    ASSERT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
    JSNode* node = findContainer(parser.result(), "Port Profile");
    ASSERT_NE(node, nullptr);
    std::unique_ptr<CType> type(itemContainerFromNode(node));
    ASSERT_TRUE(type->realize());
    type->init();
    type->start();
    IObject* object = type->getObject();
    ASSERT_NE(object, nullptr);
    pump();
    {
        Reference<ObjectWindow> window(type->openObjectWindow(object, true));
        ASSERT_NE(window.get(), nullptr);
        Reference<wgui::Host> host(openInHost(static_cast<IWindow*>(window->cast(IWindow::ID)),
                                              Rect(Point(40, 40), Point(440, 420))));
        pump();
        // The outer name, the nested rate, burst and queue list (a "Not"
        // toggle and a number per queue), then the flat contact's fields.
        std::vector<IWindow*> edits;
        collectEdits(static_cast<IWindow*>(window->cast(IWindow::ID)), edits);
        EXPECT_EQ(textsOf(edits),
                  (std::vector<std::string>{"edge", "1000", "64", "0", "1", "2", "noc", "3"}));
        ASSERT_EQ(edits.size(), 8u);
        // Each nested object's heading sits above its first field and below
        // the field before it.
        std::vector<IWindow*> headings;
        collectHeadings(static_cast<IWindow*>(window->cast(IWindow::ID)), headings);
        ASSERT_EQ(textsOf(headings), (std::vector<std::string>{"Limits", "Contact"}));
        EXPECT_LT(topOf(edits[0]), topOf(headings[0]));
        EXPECT_LT(topOf(headings[0]), topOf(edits[1]));
        EXPECT_LT(topOf(edits[5]), topOf(headings[1]));
        EXPECT_LT(topOf(headings[1]), topOf(edits[6]));
        typeInto(edits[2], "128");
        typeInto(edits[7], "5");
        HWND top = host->getHandle();
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        wgui::pumpFor(30);
        EXPECT_TRUE(wgui::saveClientPNG(top, wgui::screenshotDir() + "/slots-nested.png"));
        EXPECT_TRUE(window->isChanged());
        window->press(BUTTON_OK);
        pump();
        pump();
        kx::message written = service->objectOf(0);
        ASSERT_TRUE(written.hasValue(kx::message_id(0x11)));
        kx::message limits(written.getMessageRef(kx::message_id(0x11)));
        EXPECT_EQ(limits.getU32(kx::u32_id(1), 0), 1000u);
        EXPECT_EQ(limits.getU32(kx::u32_id(2), 0), 128u);
        // The tristate list keeps its plain and negated bits.
        EXPECT_EQ(limits.getU32(kx::u32_id(3), 0), 5u);
        EXPECT_EQ(limits.getU32(kx::u32_id(4), 0), 2u);
        // The flat object's fields sit beside the outer ones.
        EXPECT_EQ(std::string(written.getStringRef(kx::string_id(0x10)).c_str()), "edge");
        EXPECT_EQ(std::string(written.getStringRef(kx::string_id(0x12)).c_str()), "noc");
        EXPECT_EQ(written.getU32(kx::u32_id(0x13), 0), 5u);
        EXPECT_FALSE(written.hasU32(kx::u32_id(2)));
        host->destroy();
        wgui::pumpFor(10);
    }
    type->release();
    type.reset();
    releaseLogin();
    releaseLooper();
    releaseConnection();
    link = nullptr;
}

} // namespace
