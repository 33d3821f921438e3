// Forms built from descriptors under Wine, whose object's owner never
// answers an Apply, as the notice of a lost link tells their edits: each
// changed field once, with what it sent (a switch's state, the picked
// button, a field shown twice through an alias told once), and a field
// whose kind carries a password or a secret without its text wherever the
// edit is told (the form's description of its edits, the process-wide list
// of commits without an answer, the notice's text and the child's log line
// of its request).
#include <windows.h>

#include "widgets/widget_gui.h"

#include "app/lost_link_report.h"
#include "app/request.h"
#include "base/stream.h"
#include "data/object.h"
#include "data/packer.h"
#include "gen/ctype.h"
#include "gen/jsparser.h"
#include "gen/state_link_win.h"
#include "objwin/command_fakes.h"
#include "objwin/object_commands.h"
#include "objwin/object_window.h"
#include "objwin/unanswered_commits.h"
#include "views/view_form_win.h"
#include "widgets/check_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

// One form of a descriptor type over an object of a silent owner.
class DescriptorForm {
public:
    // The record starts with the values of the message.
    DescriptorForm(std::string const& descriptor, kx::message const& values) {
        std::string source = descriptor + " ";
        EXPECT_GT(m_parser.feed(source.data(), static_cast<unsigned>(source.size())), 0);
        m_type = ctype();
        m_type->addSlotsFromNode(m_parser.result(), m_type->setupFromNode(m_parser.result()));
        EXPECT_TRUE(m_type->realize());
        m_object = m_type->create();
        m_object->setID(1);
        m_object->setOwner(m_owner);
        m_object->getPacker()->load(values, m_object.get());
        window = m_type->openObjectWindow(m_object, true);
        // A host that keeps its size when a field relays the form out (the
        // radio buttons' number going away).
        m_host = new vform::FormHost(Rect(Point(40, 40), Point(460, 300)));
        m_host->fillWithChild = true;
        m_host->add(static_cast<IWindow*>(window->cast(IWindow::ID)));
        wgui::open(m_host);
        wgui::pumpFor(30);
        collectEdits(static_cast<IWindow*>(window->cast(IWindow::ID)), edits);
    }
    ~DescriptorForm() {
        m_host->destroy();
        wgui::pumpFor(10);
        window = nullptr;
        m_object = nullptr;
        m_owner = nullptr;
        m_type->release();
        delete m_type;
    }
    std::vector<std::string> describeEdits() {
        vector<string> told;
        window->describeEdits(told);
        std::vector<std::string> out;
        for (string const& edit : told)
            out.push_back(text(edit));
        return out;
    }
    unsigned int commitsSent() const { return static_cast<unsigned int>(m_owner->waiting.size()); }

    Reference<ObjectWindow> window;
    std::vector<IWindow*> edits;

private:
    JSParser m_parser;
    CType* m_type = nullptr;
    Reference<commandfakes::WaitingOwner> m_owner = new commandfakes::WaitingOwner;
    Reference<IObject> m_object;
    Reference<vform::FormHost> m_host;
};

// A posted click on the centre of a (possibly lightweight) window.
void clickOn(IWindow* window) {
    Rect b = window->getBounds();
    POINT p = {b.width() / 2, b.height() / 2};
    if (window->isLightweight()) {
        p.x += b.left;
        p.y += b.top;
    }
    HWND top = window->getHandle();
    while (GetParent(top))
        top = GetParent(top);
    MapWindowPoints(window->getHandle(), top, &p, 1);
    wgui::postClick(top, Point(p.x, p.y));
    wgui::pumpFor(30);
}

kx::message withValues(std::vector<std::pair<unsigned int, char const*>> const& strings,
                       std::vector<unsigned int> const& present) {
    kx::message values;
    for (auto const& s : strings)
        values.setString(kx::string_id(s.first), s.second);
    for (unsigned int key : present)
        values.setBool(kx::bool_id(key), true);
    return values;
}

// Every slot kind that carries a password or a secret, in a form beside a
// plain name: the user types a new value into it (the edit'th edit of the
// form) and applies; the link is then lost before the answer.
TEST(SecretEdits, AreToldWithoutTheirTextWhereverTheEditIsTold) {
    struct Case {
        char const* field;
        kx::message values;
        unsigned int edit;
        char const* typed;
        char const* told;
    };
    Case const cases[] = {
        {"{type:'secret', name:'Shared Secret', id:'s2'}", withValues({{2, "old"}}, {}), 1,
         "newsecret9", "Shared Secret: (a new password)"},
        {"{type:'secret', name:'Private Key', id:'s2', private:1}", withValues({{2, "old"}}, {}), 1,
         "newkey7", "Private Key: (a new password)"},
        {"{type:'secret', name:'Tunnel Key', id:'s2', opt:1}", withValues({{2, "old"}}, {}), 1,
         "tkey-new1", "Tunnel Key: (a new password)"},
        {"{type:'password', name:'New Password', id:'s2'}", kx::message(), 1, "hunter22",
         "New Password: (a new password)"},
        {"{type:'opt', name:'Psk', id:'b3', c:[{type:'secret', id:'s2'}]}",
         withValues({{2, "old"}}, {3}), 1, "psk-new4", "Psk: (a new password)"},
        {"{type:'not', name:'Not Key', id:'b3', c:[{type:'password', id:'s2'}]}", kx::message(), 1,
         "notkey5", "Not Key: (a new password)"},
        {"{type:'union', name:'Auth', id:'u4', mapping:[0, 1], c:[{type:'password', id:'s2'}, "
         "{type:'number', id:'u5'}]}",
         kx::message(), 1, "unionpw6", "Auth: (a new password)"},
        {"{type:'tuple', name:'Login', separate:1, c:[{type:'number', id:'u5'}, "
         "{type:'password', id:'s2'}]}",
         kx::message(), 2, "tuplepw8", "Login: (a new password)"},
        {"{type:'secret', name:'Key', id:'s2'}, {type:'alias', name:'Key', title:'Key (copy)'}",
         withValues({{2, "old"}}, {}), 2, "aliaskey3", "Key (copy): (a new password)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.field);
        vector<string> stale;
        takeUnansweredCommits(stale);
        DescriptorForm form("{name:'Tunnel', path:[0x18,1], c:[{type:'string', name:'Name', "
                            "id:'s1'}, " +
                                std::string(c.field) + "]}",
                            c.values);
        ASSERT_GT(form.edits.size(), c.edit);
        typeInto(form.edits[c.edit], c.typed);
        std::vector<std::string> told = form.describeEdits();
        EXPECT_EQ(std::vector<std::string>{c.told}, told) << "the form's own description";
        EXPECT_EQ(FORM_UNAPPLIED, form.window->inFlight());
        // The notice tells an unapplied form as the main window does.
        LostLinkReport report;
        vector<string> unapplied;
        form.window->describeEdits(unapplied);
        report.unapplied.push_back(describeCommit(form.window->title(), unapplied));

        form.window->press(BUTTON_APPLY);
        wgui::pumpFor(20);
        ASSERT_EQ(1u, form.commitsSent());
        takeUnansweredCommits(report.unanswered);
        ASSERT_EQ(1u, report.unanswered.size());
        std::string waiting = text(report.unanswered[0]);
        EXPECT_NE(std::string::npos, waiting.find(c.told)) << waiting;
        EXPECT_EQ(std::string::npos, waiting.find(c.typed)) << "the list of unanswered commits";

        report.reason = "other end is not responding";
        std::string notice = text(lostLinkDetails(report));
        EXPECT_NE(std::string::npos, notice.find(c.told)) << notice;
        EXPECT_EQ(std::string::npos, notice.find(c.typed)) << "the notice: " << notice;
        kx::message request;
        request.setMessage(req::REQ_LOST_LINK, lostLinkMessage(report));
        ostringstream log;
        dumpRequest(log, request);
        EXPECT_EQ(std::string::npos, text(log.str()).find(c.typed)) << "the child's log";
    }
}

// A switch, a radio pick, and a field with its alias, changed and applied:
// the commit is told once per value, with what it sent.
TEST(TheEditsOfAnApply, AreToldOnceWithWhatWasSent) {
    vector<string> stale;
    takeUnansweredCommits(stale);
    DescriptorForm form("{name:'Tunnel', path:[0x18,1], c:["
                        "{type:'string', name:'Host Name', id:'s1'},"
                        "{type:'bool', name:'Passive', id:'b2'},"
                        "{type:'enm', name:'Speed', id:'u3', radio:1, values:{type:'static', "
                        "map:{10:'10M', 100:'100M'}}},"
                        "{type:'alias', name:'Host Name', title:'Host Name (copy)'}]}",
                        withValues({{1, "old"}}, {}));
    ASSERT_EQ(2u, form.edits.size()) << "the name and its alias";
    IWindow* top = static_cast<IWindow*>(form.window->cast(IWindow::ID));
    std::vector<IWindow*> boxes;
    collectAnswering(top, ICheckBox::ID, boxes);
    ASSERT_EQ(3u, boxes.size()) << "Passive, then the buttons 10M and 100M";
    IWindow* passive = boxes[0];
    IWindow* fast = boxes[2];
    clickOn(passive);
    clickOn(fast);
    typeInto(form.edits[1], "uplink");
    std::vector<std::string> const told = {"Passive: on", "Speed: 100M",
                                           "Host Name (copy): uplink"};
    EXPECT_EQ(told, form.describeEdits());

    form.window->press(BUTTON_APPLY);
    wgui::pumpFor(20);
    ASSERT_EQ(1u, form.commitsSent());
    vector<string> waiting;
    takeUnansweredCommits(waiting);
    ASSERT_EQ(1u, waiting.size());
    std::string line = text(waiting[0]);
    EXPECT_NE(std::string::npos, line.find("(Passive: on; Speed: 100M; Host Name (copy): uplink)"))
        << line;
    EXPECT_EQ(FORM_UNANSWERED, form.window->inFlight());

    // Typed while the Apply waits for its answer: not applied, and told so.
    clickOn(passive);
    EXPECT_EQ(FORM_UNAPPLIED, form.window->inFlight());
    EXPECT_EQ(std::vector<std::string>{"Passive: off"}, form.describeEdits());
}

} // namespace
