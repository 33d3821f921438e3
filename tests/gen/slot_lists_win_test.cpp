// The address and list forms of the fixture set under Wine, over the first
// state object: an address typed into its editor, and a list that loses one
// value and gains another through its buttons, each committed into the
// record and packed into the message the device would get.
#include <windows.h>

#include "widgets/widget_gui.h"

#include "base/message.h"
#include "data/packer.h"
#include "views/view.h"
#include "objwin/object_window.h"
#include "fixture_container.h"
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void collectEdits(IWindow* window, std::vector<IWindow*>& out) {
    if (window->cast(ITextEdit::ID) && window->isVisible())
        out.push_back(window);
    for (IWindow* child = window->getChild(nullptr); child; child = window->getChild(child))
        collectEdits(child, out);
}

std::string textOf(IWindow* window) {
    string text = window->getText();
    return std::string(text.data(), text.size());
}

// The first editor showing that text, or null.
IWindow* editShowing(IWindow* root, char const* text) {
    std::vector<IWindow*> edits;
    collectEdits(root, edits);
    for (IWindow* edit : edits)
        if (textOf(edit) == text)
            return edit;
    return nullptr;
}

// The compact buttons right of an element's editor in its row: the first
// sibling, going up from the editor, that sits beside it.
IWindow* buttonsBeside(IWindow* edit) {
    for (IWindow* at = edit; at->getParent(); at = at->getParent()) {
        IWindow* next = at->getParent()->getChild(at);
        if (!next)
            continue;
        Rect a = at->getBounds(), b = next->getBounds();
        if (b.left >= a.right - 1 && b.top < a.bottom && b.bottom > a.top)
            return next;
    }
    return nullptr;
}

// Where a window's centre lies in the client area of the native host:
// lightweight windows keep their bounds in the client coordinates of the
// native window that carries them.
Point centreIn(HWND host, IWindow* window) {
    Rect b = window->getBounds();
    POINT p = {b.width() / 2, b.height() / 2};
    if (window->isLightweight()) {
        p.x += b.left;
        p.y += b.top;
    }
    MapWindowPoints(window->getHandle(), host, &p, 1);
    return Point(p.x, p.y);
}

void typeInto(IWindow* edit, char const* text) {
    edit->requestFocus();
    wgui::pump();
    static_cast<ITextEdit*>(edit->cast(ITextEdit::ID))->setSelection(0, 0xFFFFFFFFu);
    for (char const* c = text; *c; ++c)
        wgui::postChar(GetFocus(), *c);
    wgui::pumpFor(30);
}

// The object's form in a host of its own.
struct OpenForm {
    OpenForm(FixtureContainer& c, IObject* object)
        : window(c.type->openObjectWindow(object, true)),
          host(new wgui::Host(Rect(Point(40, 40), Point(520, 640)))) {
        host->fillWithChild = true;
        host->add(root());
        wgui::open(host);
        wgui::pumpFor(30);
    }
    ~OpenForm() {
        host->destroy();
        wgui::pumpFor(10);
    }
    IWindow* root() { return static_cast<IWindow*>(window->cast(IWindow::ID)); }
    // A changed list asks its top window to fit the form again; the test
    // host has no size of its own to offer, so it is given its size back.
    void restoreSize() {
        MoveWindow(host->getHandle(), 40, 40, 520, 640, TRUE);
        wgui::pumpFor(30);
    }
    Reference<ObjectWindow> window;
    Reference<wgui::Host> host;
};

TEST(SlotForms, AnAddressTypedIsCommitted) {
    FixtureContainer c("Addresses");
    ASSERT_FALSE(c.objects.empty());
    IObject* object = c.objects[0];
    object->setID(1);
    {
        OpenForm form(c, object);
        ASSERT_TRUE(form.window);
        IWindow* gateway = editShowing(form.root(), "192.168.1.1");
        ASSERT_NE(gateway, nullptr);
        typeInto(gateway, "10.9.8.7");
        IView* view = form.window->findView(object, "Gateway");
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isChanged());
        EXPECT_TRUE(view->isValid());
        form.window->save(false);
    }
    kx::message out;
    object->getPacker()->save(out, object);
    EXPECT_EQ(out.getU32(kx::u32_id(1), 0), 0x0708090au);
    // The other values go back as they came.
    EXPECT_EQ(out.getU32(kx::u32_id(6), 0), 0x00ffffffu);
    EXPECT_EQ(out.getU32(kx::u32_id(8), 0), 53u);
}

TEST(SlotForms, AListLosesAndGainsValues) {
    FixtureContainer c("Lists");
    ASSERT_FALSE(c.objects.empty());
    IObject* object = c.objects[0];
    object->setID(1);
    {
        OpenForm form(c, object);
        ASSERT_TRUE(form.window);
        HWND host = form.host->getHandle();
        // Each element's row holds its editor and then its compact buttons:
        // remove in the top band, add in the bottom one.
        IWindow* first = editShowing(form.root(), "8.8.8.8");
        ASSERT_NE(first, nullptr);
        IWindow* buttons = buttonsBeside(first);
        ASSERT_NE(buttons, nullptr);
        Point centre = centreIn(host, buttons);
        int quarter = buttons->getBounds().height() / 4;
        wgui::postClick(host, Point(centre.x, centre.y - quarter));
        wgui::pumpFor(30);
        EXPECT_EQ(editShowing(form.root(), "8.8.8.8"), nullptr);
        form.restoreSize();

        IWindow* second = editShowing(form.root(), "8.8.4.4");
        ASSERT_NE(second, nullptr);
        buttons = buttonsBeside(second);
        ASSERT_NE(buttons, nullptr);
        centre = centreIn(host, buttons);
        quarter = buttons->getBounds().height() / 4;
        std::vector<IWindow*> before;
        collectEdits(form.root(), before);
        wgui::postClick(host, Point(centre.x, centre.y + quarter));
        wgui::pumpFor(30);
        std::vector<IWindow*> after;
        collectEdits(form.root(), after);
        EXPECT_EQ(after.size(), before.size() + 1);
        // The new element's editor takes the focus.
        std::vector<IWindow*> edits;
        collectEdits(form.root(), edits);
        IWindow* added = nullptr;
        for (IWindow* edit : edits)
            if (edit->hasFocus())
                added = edit;
        ASSERT_NE(added, nullptr);
        typeInto(added, "1.1.1.1");
        EXPECT_NE(editShowing(form.root(), "1.1.1.1"), nullptr);
        EXPECT_NE(editShowing(form.root(), "8.8.4.4"), nullptr);
        IView* dns = form.window->findView(object, "DNS");
        ASSERT_NE(dns, nullptr);
        EXPECT_TRUE(dns->isValid());
        form.window->save(false);
    }
    kx::message out;
    object->getPacker()->save(out, object);
    vector<unsigned int> const& dns = out.getU32ArrayRef(kx::u32_array_id(4));
    ASSERT_EQ(dns.size(), 2u);
    EXPECT_EQ(dns[0], 0x04040808u);
    EXPECT_EQ(dns[1], 0x01010101u);
    // The tuple's two lists go back whole.
    EXPECT_EQ(out.countU32Array(kx::u32_array_id(0x17)), 2u);
    EXPECT_EQ(out.countU32Array(kx::u32_array_id(0x18)), 2u);
}

} // namespace
