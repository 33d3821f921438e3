// The IPv4 address view and the link view on screen: typed addresses, host
// names resolved in the background while the form validates (a name that
// resolves, one that cannot, retyping that cancels), and links that open
// the referenced object's window only through an object map.
#include <winsock2.h>

#include <windows.h>

#include "choice_view_fixtures_win.h"
#include "data/object_map.h"
#include "values/address_convertors.h"
#include "views/address_views.h"
#include "views/view_group.h"
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

using cview::rowState;
using vform::str;

namespace {

unsigned int dotted(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    unsigned char bytes[4] = {a, b, c, d};
    unsigned int v;
    memcpy(&v, bytes, 4);
    return v;
}

class AddressViewOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
    }

    void open() {
        m_row = &m_form.add(ipAddressView("Gateway", &address, ipAddressConvertor(true)));
        m_group = createViewGroup(nullptr, nullptr);
        m_group->add("gateway", m_row->view);
        m_form.open();
    }
    IWindow* edit() { return m_row->widget; }
    int state() { return rowState(m_row->label, 0); }

    // Validates as a window's commit does; waits for the look-up when one
    // runs. Answers whether the second validation passed.
    bool commit(string& title, string& text) {
        if (m_group->validate(title, text))
            return true;
        Reference<cview::Counter> done(new cview::Counter);
        if (!m_group->waitForResolve(done))
            return false;
        EXPECT_TRUE(wgui::pump([&] { return done->count > 0; }, 10000));
        return m_group->validate(title, text);
    }

    unsigned int address = dotted(10, 0, 0, 1);
    vform::Form m_form;
    vform::Row* m_row = nullptr;
    Reference<ViewGroup> m_group;
};

TEST_F(AddressViewOnScreen, TypedAddressNeedsNoLookUp) {
    open();
    EXPECT_EQ("10.0.0.1", str(edit()->getText()));
    EXPECT_EQ(0, state());
    m_form.retype(edit(), "192.168.88.1");
    EXPECT_EQ(1, state());
    EXPECT_FALSE(m_row->view->resolve(nullptr));
    m_row->view->save();
    EXPECT_EQ(dotted(192, 168, 88, 1), address);
}

TEST_F(AddressViewOnScreen, HostNameResolvesAndSavesTheAddress) {
    open();
    m_form.retype(edit(), "localhost");
    EXPECT_EQ(1, state());
    string title, text;
    ASSERT_TRUE(commit(title, text));
    EXPECT_EQ(1, state());
    m_group->save();
    EXPECT_EQ(dotted(127, 0, 0, 1), address);
}

TEST_F(AddressViewOnScreen, UnresolvableNameStaysInvalidAndExplains) {
    open();
    m_form.retype(edit(), "no..such");
    string title, text;
    EXPECT_FALSE(commit(title, text));
    EXPECT_EQ(2, state());
    EXPECT_EQ("Wrong Gateway", str(title));
    EXPECT_EQ("Error in Gateway - ip address expected!", str(text));
    // The same text again: no second look-up.
    EXPECT_FALSE(m_row->view->resolve(nullptr));
    m_group->save();
    EXPECT_EQ(dotted(10, 0, 0, 1), address);
}

// The edits that cancel come before the loop runs again, so the look-up
// cannot have ended; a completion posted before the cancel is stale and
// ignored.
TEST_F(AddressViewOnScreen, RetypingAndReloadingCancelTheLookUp) {
    open();
    m_form.retype(edit(), "localhost");
    string title, text;
    Reference<cview::Counter> done(new cview::Counter);
    EXPECT_FALSE(m_group->validate(title, text));
    ASSERT_TRUE(m_group->waitForResolve(done));
    // An edit by the user at once (what Delete does to a selection):
    // cancels.
    ITextEdit* face = static_cast<ITextEdit*>(edit()->cast(ITextEdit::ID));
    face->setSelection(0, 0xFFFFFFFFu);
    face->clear();
    wgui::pumpFor(300);
    EXPECT_EQ(0, done->count);
    EXPECT_EQ(1, state());
    EXPECT_FALSE(m_row->view->isValid());

    m_form.retype(edit(), "localhost");
    EXPECT_TRUE(m_row->view->resolve(done));
    m_row->view->reload(); // shows the stored address and cancels too
    wgui::pumpFor(300);
    EXPECT_EQ(0, done->count);
    EXPECT_EQ("10.0.0.1", str(edit()->getText()));
    EXPECT_EQ(0, state());
}

// Names of objects by id that answers the object map's id with a map.
class MapNames : public IEnum {
public:
    explicit MapNames(ObjectMap* map) : m_map(map) {}
    void getValues(vector<unsigned int>& values) override { values.push_back(5); }
    bool getName(unsigned int value, string* name) override {
        if (value != 5)
            return false;
        if (name)
            *name = "ether5";
        return true;
    }
    void* cast(unsigned int id) override {
        if (id == OBJECT_MAP_ID && m_map)
            return m_map->cast(id);
        return IEnum::cast(id);
    }

private:
    Reference<ObjectMap> m_map;
};

class Port : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
};

void* makePort(kx::message const&) {
    return new Port;
}

IObject* g_opened = nullptr;
void recordOpened(IObject* object) {
    g_opened = object;
}

TEST(LinkViewOnScreen, OpensTheObjectOnlyThroughAnObjectMap) {
    static unsigned int const path[] = {0, 77, 0xFFFFFFFFu};
    Reference<ObjectMap> map(createObjectMap(makePort, path, false, 0));
    Reference<Port> port(new Port);
    port->setID(5);
    map->insert(5, port);
    LinkOpener previous = setLinkOpener(&recordOpened);

    unsigned int id = 5;
    vform::Form form;
    vform::Row& linked = form.add(hyperlinkView("Interface", &id, new MapNames(map)));
    vform::Row& plain = form.add(hyperlinkView("Other", &id, new MapNames(nullptr)));
    form.open();
    EXPECT_GT(linked.widget->getBounds().width(), 0); // "ether5"
    EXPECT_FALSE(linked.view->isChanged());
    EXPECT_TRUE(linked.view->isValid());

    g_opened = nullptr;
    cview::clickOn(form, plain.widget);
    EXPECT_EQ(nullptr, g_opened);
    cview::clickOn(form, linked.widget);
    EXPECT_EQ(port.get(), g_opened);
    setLinkOpener(previous);
}

} // namespace
