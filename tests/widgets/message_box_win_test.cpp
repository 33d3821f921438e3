// The message boxes under Wine with posted input: the answers of each kind
// for clicks, Enter, Esc and Ctrl+F4; the answer arriving after the box is
// gone and the main window is back; nested boxes and a listener that opens
// the next box; added buttons; growing with a longer text; a box whose
// window is gone; showError; the big box's text, keys and size; and the
// message-box, question-box and big-message-box screenshots with the
// caption, text and buttons each shows; every box wide enough for its whole
// caption, and one given no title captioned all the same.
#include <windows.h>

#include "widget_gui.h"

#include "uik/app.h"
#include "uik/keynav.h"
#include "uik/toolbar_button.h"
#include "data/error_text.h"
#include "widgets/message_box.h"
#include "widgets/static_face.h"
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sentinel that last() returns while no answer has arrived; it is far from the real answers 0 and
// 1, so "the box is still open" can't be mistaken for a "No".
const int NoAnswer = -100;

// Message boxes are reached as windows through cast(IWindow::ID); every helper below goes through
// this cast for the handle, the bounds and the children.
IWindow* windowOf(IMessageBox* box) {
    return static_cast<IWindow*>(box->cast(IWindow::ID));
}

// Records each answer with what the listener found when it ran.
class Answers : public EventListener {
public:
    // Records the answer together with two facts taken at that moment: whether the main window is
    // enabled again and whether the watched box window is already destroyed. The hook in then runs
    // last, so a box it opens is never counted in this answer.
    void onEvent(IBase* event) override {
        values.push_back(asMessageBoxEvent(event)->getValue());
        IWindow* main = getMainWindow();
        mainEnabledThen.push_back(main && main->isEnabled());
        // While watched is null this records false, so each test must set watched to the box's
        // handle before the box can answer.
        boxGoneThen.push_back(watched && !IsWindow(watched));
        if (then)
            then();
    }
    // NoAnswer on empty; otherwise only the newest answer, so tests that expect exactly one call
    // also check values.size().
    int last() const { return values.empty() ? NoAnswer : values.back(); }

    std::vector<int> values;
    std::vector<bool> mainEnabledThen;
    std::vector<bool> boxGoneThen;
    HWND watched = nullptr;
    // Optional hook run from inside onEvent; ListenerOpensTheNextBox uses it to open a box while
    // the first one's listener is still running.
    std::function<void()> then;
};

class MessageBoxes : public ::testing::Test {
protected:
    // The host becomes the main window here, which is the window a shown box disables and later
    // enables again; answers is made anew for each test, so one test's answers never carry into
    // another.
    void SetUp() override {
        installKeyNavigation();
        host = new wgui::Host(Rect(Point(80, 80), Point(640, 420)));
        wgui::open(host);
        setMainWindow(host);
        answers = new Answers;
    }
    // Closes box windows a test left open, then clears the modifiers in case an assertion stopped
    // a test between key()'s two setModifiers calls. The main window is unset before the host is
    // destroyed, and the final pump lets the destroy messages run.
    void TearDown() override {
        for (HWND h : opened)
            if (IsWindow(h))
                DestroyWindow(h);
        wgui::setModifiers(false, false);
        setMainWindow(nullptr);
        host->destroy();
        wgui::pump();
    }

    // Every shown box's handle goes into opened so TearDown can destroy it; the pump lets the box
    // finish showing and laying out before the test reads its bounds or children.
    HWND shown(IMessageBox* box) {
        HWND h = windowOf(box)->getHandle();
        opened.push_back(h);
        wgui::pumpFor(30);
        return h;
    }

    // The client rectangle of the toolbar button with the id.
    static Rect buttonRect(IMessageBox* box, int id) {
        // Only visible children that cast to IDefaultButton are checked for the id; an empty Rect
        // means no such button, and clickButton asserts on that.
        vector<IWindow*> list;
        windowOf(box)->getVisibleChildren(list);
        for (unsigned int i = 0; i < list.size(); ++i)
            if (list[i]->cast(IDefaultButton::ID) &&
                static_cast<ToolbarButton*>(list[i])->getId() == id)
                return list[i]->getBounds();
        return Rect();
    }
    static void clickButton(IMessageBox* box, int id) {
        Rect r = buttonRect(box, id);
        ASSERT_FALSE(r.isEmpty()) << "button " << id;
        // Clicks the middle of the button: bounds (10, 20)-(90, 44) give the point (50, 32).
        wgui::postClick(windowOf(box)->getHandle(),
                        Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        wgui::pumpFor(30);
    }
    // Ctrl is set only around this one posted key and then cleared, so a later key or click never
    // carries it.
    static void key(HWND h, int vk, bool ctrl = false) {
        wgui::setModifiers(ctrl, false);
        wgui::postKey(h, vk);
        wgui::pumpFor(30);
        wgui::setModifiers(false, false);
    }

    Reference<wgui::Host> host;
    Reference<Answers> answers;
    // Handles of every box a test showed, whether or not it is already closed; TearDown checks
    // each one with IsWindow before destroying it.
    std::vector<HWND> opened;
};

// The click values are the toolbar button ids, so clickButton(box, c.action) presses OK, Cancel,
// Yes or No directly; Enter, Esc, CtrlF4 and Close then count on from 9 and never match a button
// id.
enum Action { ClickOK = 1, ClickCancel = 2, ClickYes = 4, ClickNo = 8, Enter, Esc, CtrlF4, Close };

TEST_F(MessageBoxes, EachKindAnswersClicksAndKeys) {
    const struct {
        IMessageBox* (*show)(string const&, string const&, EventListener*);
        char const* kind;
        Action action;
        int answer; // NoAnswer: the box stays open
    } cases[] = {
        {showMessageBox, "message", ClickOK, 1},
        {showMessageBox, "message", Enter, 1},
        {showMessageBox, "message", Esc, 1},
        {showMessageBox, "message", CtrlF4, 1},
        {showMessageBox, "message", Close, 1},
        {showQuestionBox, "question", ClickYes, 1},
        {showQuestionBox, "question", ClickNo, 0},
        {showQuestionBox, "question", Enter, 1},
        {showQuestionBox, "question", Esc, NoAnswer},
        {showQuestionBox, "question", CtrlF4, NoAnswer},
        {showQuestionBox, "question", Close, NoAnswer},
        {showProgressBox, "progress", ClickCancel, 1},
        {showProgressBox, "progress", Enter, 1},
        {showProgressBox, "progress", Esc, 1},
        {showProgressBox, "progress", Close, 1},
    };
    // Each case gets its own listener, so values holds only that case's answers and index 0 is its
    // first answer.
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " action " + std::to_string(c.action));
        Reference<Answers> a(new Answers);
        IMessageBox* box = c.show("Title", "Text", a);
        HWND h = shown(box);
        // Set after shown() so boxGoneThen reports on this box's window; until then it would
        // record false.
        a->watched = h;
        EXPECT_FALSE(host->isEnabled()) << "modal while shown";
        if (c.action == Enter)
            key(h, VK_RETURN);
        else if (c.action == Esc)
            key(h, VK_ESCAPE);
        else if (c.action == CtrlF4)
            key(h, VK_F4, true);
        else if (c.action == Close) {
            // WM_CLOSE is what the close button of the title bar sends.
            PostMessageA(h, WM_CLOSE, 0, 0);
            wgui::pumpFor(30);
        } else
            clickButton(box, c.action);
        EXPECT_EQ(c.answer, a->last());
        // Esc, Ctrl+F4 and Close leave a question unanswered with the host still disabled;
        // clicking Yes then closes the box, so the host is enabled again before the next case.
        if (c.answer == NoAnswer) {
            EXPECT_TRUE(IsWindow(h));
            EXPECT_FALSE(host->isEnabled());
            clickButton(box, ClickYes);
            EXPECT_EQ(1, a->last());
        }
        // Exactly one answer per case: a question closed by Yes after an ignored key must not have
        // reported that key as well.
        ASSERT_EQ(1u, a->values.size());
        EXPECT_TRUE(a->boxGoneThen[0]) << "the box goes before the listener runs";
        EXPECT_TRUE(a->mainEnabledThen[0]);
        EXPECT_TRUE(host->isEnabled());
    }
}

TEST_F(MessageBoxes, NoListenerAndCloseFromCodeReportNothing) {
    // With no listener, a click must still close the box and give the main window back.
    IMessageBox* box = showMessageBox("Title", "No listener", nullptr);
    HWND h = shown(box);
    clickButton(box, ClickOK);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(host->isEnabled());

    // held keeps the box object alive after its window is gone, so the calls after close() reach a
    // box that has no window.
    Reference<IMessageBox> held(showQuestionBox("Title", "Closed by code", answers));
    h = shown(held);
    held->close();
    // The pump lets the window finish closing before IsWindow is checked.
    wgui::pump();
    EXPECT_FALSE(IsWindow(h));
    // A close from code reports nothing, not even a "No".
    EXPECT_EQ(NoAnswer, answers->last());
    EXPECT_TRUE(host->isEnabled());
    // The window is gone: these do nothing (and do not crash).
    held->setText("later");
    held->addButton(answers, "Later");
    held->addSeparator();
    held->close();
    held->show();
    EXPECT_TRUE(host->isEnabled());
}

// While two boxes are shown, answering the first one must leave the host disabled, because the
// second box still holds it; only the last box to close enables it again.
TEST_F(MessageBoxes, MainWindowComesBackWithTheLastBox) {
    Reference<Answers> first(new Answers), second(new Answers);
    IMessageBox* a = showMessageBox("First", "One", first);
    shown(a);
    IMessageBox* b = showMessageBox("Second", "Two", second);
    shown(b);
    clickButton(a, ClickOK);
    EXPECT_EQ(1, first->last());
    EXPECT_FALSE(first->mainEnabledThen[0]) << "the second box still holds the main window";
    EXPECT_FALSE(host->isEnabled());
    clickButton(b, ClickOK);
    EXPECT_TRUE(host->isEnabled());
}

TEST_F(MessageBoxes, ListenerOpensTheNextBox) {
    IMessageBox* next = nullptr;
    Reference<Answers> nextAnswers(new Answers);
    // Captures next by reference, so the box opened inside the first box's listener can be shown
    // and answered here.
    answers->then = [&] { next = showQuestionBox("Next", "Sure?", nextAnswers); };
    IMessageBox* box = showMessageBox("First", "Go on", answers);
    shown(box);
    clickButton(box, ClickOK);
    ASSERT_NE(nullptr, next);
    HWND h = shown(next);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(host->isEnabled()) << "the next box is modal too";
    key(h, VK_RETURN);
    EXPECT_EQ(1, nextAnswers->last());
    EXPECT_TRUE(host->isEnabled());
}

// Added buttons get the ids 16 and 17 in the order they were added and sit left of Yes (id 4).
// Each one reports its own index (0, 1) to its own listener, and the box's listener hears nothing.
TEST_F(MessageBoxes, AddedButtonsSitLeftAndReportTheirIndex) {
    Reference<Answers> zero(new Answers), one(new Answers);
    IMessageBox* box = createQuestionBox("Title", "Which one?");
    box->setListener(answers);
    box->addButton(zero, "Retry");
    box->addButton(one, "Skip");
    box->addSeparator();
    box->show();
    shown(box);
    Rect retry = buttonRect(box, 16), skip = buttonRect(box, 17), yes = buttonRect(box, 4);
    // retry.right < skip.left + 1 allows the two buttons to touch but not to overlap.
    EXPECT_LT(retry.right, skip.left + 1);
    EXPECT_LT(skip.right, yes.left);
    clickButton(box, 17);
    EXPECT_EQ(1, one->last());
    EXPECT_EQ(NoAnswer, zero->last());
    EXPECT_EQ(NoAnswer, answers->last());
    // A message box numbers its added buttons from 0 as well, and its first added button gets the
    // id 16 too.
    IMessageBox* again = createMessageBox("Title", "Again");
    again->addButton(zero, "Retry");
    again->show();
    shown(again);
    clickButton(again, 16);
    EXPECT_EQ(0, zero->last());
}

// A longer text widens the box while its top-left corner stays in place; a shorter text later must
// not shrink the box back, so the bounds stay equal to the grown ones.
TEST_F(MessageBoxes, LongerTextGrowsTheBoxShorterLeavesIt) {
    IMessageBox* box = showProgressBox("Working", "Step 1", nullptr);
    shown(box);
    IWindow* w = windowOf(box);
    Rect before = w->getBounds();
    box->setText("Step 2 of a much longer operation than the first one was");
    Rect grown = w->getBounds();
    EXPECT_GT(grown.width(), before.width());
    EXPECT_EQ(before.left, grown.left);
    EXPECT_EQ(before.top, grown.top);
    box->setText("3");
    EXPECT_EQ(grown, w->getBounds());
    box->close();
}

TEST_F(MessageBoxes, DeviceTextsStayOneLineInsideTheWorkArea) {
    // A line break and bytes above 0x7F in both the text and the caption, plus sixty repeats of a
    // phrase, make one text far wider than the screen; the box must still fit the work area
    // horizontally and stay lower than 200.
    std::string text = "line one\nline two \x80\xff ";
    for (int i = 0; i < 60; ++i)
        text += "a long device text ";
    IMessageBox* box = showMessageBox("Device \xe9\nsays", text.c_str(), nullptr);
    shown(box);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    Rect b = windowOf(box)->getBounds();
    EXPECT_GE(b.left, work.left);
    EXPECT_LE(b.right, work.right);
    EXPECT_LT(b.height(), 200) << "one line of text";
    box->close();
}

TEST_F(MessageBoxes, ShowErrorShowsABox) {
    // showError goes through what installMessageBoxes sets up; the box is then found by its window
    // class and caption, because showError returns no box.
    installMessageBoxes();
    showError("Couldn't change", "Something failed");
    wgui::pumpFor(30);
    HWND h = wgui::findOwnWindow("dalmarth_mbox", "Couldn't change");
    ASSERT_NE(nullptr, h);
    opened.push_back(h);
    EXPECT_FALSE(host->isEnabled());
    key(h, VK_ESCAPE);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(host->isEnabled());

    // A list the program made (lines joined by a bare LF) shows its lines,
    // as the big box does, not one line with the breaks drawn as glyphs.
    showError("Not sent", "These edits were not sent:\nLow is read-only now\nSpare is hidden now");
    wgui::pumpFor(30);
    h = wgui::findOwnWindow("dalmarth_bigmbox", "Not sent");
    ASSERT_NE(nullptr, h);
    opened.push_back(h);
    HWND edit = FindWindowExA(h, nullptr, "EDIT", nullptr);
    ASSERT_NE(nullptr, edit);
    // The two LF breaks give three lines; "Low is read-only now" has 20 characters, so the second
    // line holds exactly that text and no more.
    EXPECT_EQ(3, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(20, SendMessageA(edit, EM_LINELENGTH, SendMessageA(edit, EM_LINEINDEX, 1, 0), 0))
        << "the second line alone";
    // Esc typed into the edit closes the whole box.
    key(edit, VK_ESCAPE);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(host->isEnabled());
    // Resets the error-box presenter, so what this test set does not carry into later tests.
    setErrorBoxPresenter(nullptr);
}

TEST_F(MessageBoxes, BigBoxTextKeysAndSize) {
    // LF and CR LF are mixed; both must come out as exactly one CR LF pair in the edit.
    std::string text = "first\nsecond\r\nthird";
    for (int i = 0; i < 80; ++i)
        text += "\nrow " + std::to_string(i);
    IMessageBox* box = showBigMessageBox("Log", text.c_str());
    box->setListener(answers);
    HWND h = shown(box);
    answers->watched = h;
    HWND edit = FindWindowExA(h, nullptr, "EDIT", nullptr);
    ASSERT_NE(nullptr, edit);
    char buffer[64] = {};
    GetWindowTextA(edit, buffer, sizeof buffer);
    // "first\r\n" (7) plus "second\r\n" (8) plus "third\r\n" (7) make the 22 characters compared;
    // the LF after "third" comes from the first "\nrow" line.
    EXPECT_EQ(std::string("first\r\nsecond\r\nthird\r\n"), std::string(buffer, 22));
    EXPECT_EQ(0, SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0)) << "it opens at the start";
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    Rect b = windowOf(box)->getBounds();
    // Eighty extra rows make the text taller than the screen, so the box must be limited to the
    // work area and let the edit scroll.
    EXPECT_LE(b.height(), work.bottom - work.top);
    EXPECT_LE(b.width(), work.right - work.left);
    // The edit keeps Enter, so the box must stay open after it.
    key(edit, VK_RETURN);
    EXPECT_TRUE(IsWindow(h)) << "no default button: Enter in the edit presses nothing";
    key(edit, VK_ESCAPE);
    EXPECT_EQ(1, answers->last()) << "Esc, also typed in the edit, reports OK";
    EXPECT_TRUE(answers->boxGoneThen[0]);
    EXPECT_TRUE(host->isEnabled());
}

// Eighty columns are eighty characters of text beside the scroll bar: lines
// of 78 to 80 characters (a notice wrapped for a terminal) are not wrapped a
// second time; a longer one is.
TEST_F(MessageBoxes, BigBoxShowsEightyColumnsWhole) {
    std::string text;
    for (int width : {78, 79, 80})
        text += std::string(width - 1, 'w') + ".\n";
    for (int i = 0; i < 40; ++i)
        text += "row " + std::to_string(i) + " of a text that needs the scroll bar\n";
    // 40 + 1 + 40 = 81 characters, one more than the eighty columns, so this line wraps into two.
    text += std::string(40, 'x') + " " + std::string(40, 'y');
    IMessageBox* box = showBigMessageBox("Credits", text.c_str());
    HWND h = shown(box);
    HWND edit = FindWindowExA(h, nullptr, "EDIT", nullptr);
    ASSERT_NE(nullptr, edit);
    // The forty extra rows make the text taller than the edit, which is what brings up the scroll
    // bar next to the eighty columns.
    EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & WS_VSCROLL);
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(78 + line,
                  SendMessageA(edit, EM_LINELENGTH, SendMessageA(edit, EM_LINEINDEX, line, 0), 0))
            << "line " << line << " in one piece";
    // 3 whole lines, 40 rows and the 81-character line wrapped in two give 45; the text ends with
    // no LF, so no empty last line is added.
    EXPECT_EQ(3 + 40 + 2, SendMessageA(edit, EM_GETLINECOUNT, 0, 0))
        << "only the line of 81 characters wraps";
    clickButton(box, ClickOK);
}

TEST_F(MessageBoxes, BigBoxSetTextShrinksIt) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "a row of text wide enough to need the whole eighty columns of the edit ....\n";
    IMessageBox* box = showBigMessageBox("Log", text.c_str());
    shown(box);
    IWindow* w = windowOf(box);
    Rect before = w->getBounds();
    box->setText("short");
    Rect after = w->getBounds();
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    // The top-left corner stays where it was; only the height may get smaller.
    EXPECT_LE(after.height(), before.height());
    clickButton(box, ClickOK);
    EXPECT_TRUE(host->isEnabled());
}

// What a box shows: its caption, the texts of its shown labels and edits,
// its shown buttons ("*" after the default one), and whether every shown
// child lies inside the client area with the texts above the buttons.
struct Scene {
    std::string caption;
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
    // Starts true and is ANDed with the check for each child, so one misplaced child makes it
    // false.
    bool laidOut = true;
};

// Builds the std::string from the pointer and the size, so the length comes from size() and not
// from a terminating zero.
std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

Scene sceneOf(IMessageBox* box) {
    Scene scene;
    IWindow* w = windowOf(box);
    char caption[128] = {};
    // Captions longer than 127 characters are cut by the 128-byte buffer.
    GetWindowTextA(w->getHandle(), caption, sizeof caption);
    scene.caption = caption;
    Rect client = w->getClientAreaBounds();
    // textsEnd ends as the lowest bottom of any text and buttonsTop as the highest top of any
    // button; with no buttons buttonsTop stays the client bottom.
    int textsEnd = 0, buttonsTop = client.bottom;
    vector<IWindow*> shown;
    w->getVisibleChildren(shown);
    for (unsigned int i = 0; i < shown.size(); ++i) {
        Rect b = shown[i]->getBounds();
        if (shown[i]->cast(IDefaultButton::ID)) {
            ToolbarButton* button = static_cast<ToolbarButton*>(shown[i]);
            // Buttons with no text are left out of the list and of the layout check.
            if (!button->hasText())
                continue;
            scene.buttons.push_back(text(button->buttonText()) + (button->isDefault() ? "*" : ""));
            buttonsTop = b.top < buttonsTop ? b.top : buttonsTop;
        } else if (shown[i]->cast(IStatic::ID) || shown[i]->cast(ITextEdit::ID)) {
            scene.texts.push_back(text(shown[i]->getText()));
            textsEnd = b.bottom > textsEnd ? b.bottom : textsEnd;
        } else {
            // Children that are neither buttons nor labels or edits are skipped and take no part
            // in laidOut.
            continue;
        }
        // A child with its own window gets its position from that window's origin mapped into the
        // box's coordinates, while its width and height stay the ones getBounds gave.
        if (!shown[i]->isLightweight()) {
            POINT origin = {0, 0};
            MapWindowPoints(shown[i]->getHandle(), w->getHandle(), &origin, 1);
            b = Rect(Point(origin.x, origin.y), Point(b.width(), b.height()));
        }
        scene.laidOut = scene.laidOut && client.includes(Point(b.left, b.top)) &&
                        b.right <= client.right && b.bottom <= client.bottom;
    }
    // The texts must end at or above the top of the highest button.
    scene.laidOut = scene.laidOut && textsEnd <= buttonsTop;
    return scene;
}

// The whole window, caption included.
void screenshot(IMessageBox* box, char const* name) {
    // The whole window is captured, so the caption and frame appear in the PNG as well.
    wgui::Picture picture = wgui::captureWindow(windowOf(box)->getHandle());
    EXPECT_TRUE(wgui::savePNG(picture, wgui::screenshotDir() + "/" + name));
}

TEST_F(MessageBoxes, Screenshots) {
    std::string log = "Device log\n\n";
    for (int i = 0; i < 40; ++i)
        log += "00:00:" + std::to_string(10 + i) + " system,info link " + std::to_string(i % 4) +
               " up, speed 1Gbps, full duplex\n";
    const struct {
        // The captureless lambdas below turn into this two-argument function pointer and pass
        // nullptr as the listener; showBigMessageBox already has this signature.
        IMessageBox* (*show)(string const&, string const&);
        char const* title;
        char const* message;
        char const* file;
        std::vector<std::string> buttons;
    } boxes[] = {
        {[](string const& t, string const& m) { return showMessageBox(t, m, nullptr); },
         "Dalmarth Tolvex Error",
         "Couldn't change interface - not permitted (4)",
         "message-box.png",
         {"OK*"}},
        {[](string const& t, string const& m) { return showQuestionBox(t, m, nullptr); },
         "Reboot",
         "Reboot the router now?",
         "question-box.png",
         {"Yes*", "No"}},
        {showBigMessageBox, "Log", log.c_str(), "big-message-box.png", {"OK"}},
    };
    for (auto const& b : boxes) {
        SCOPED_TRACE(b.file);
        // Big boxes get no listener at all here.
        IMessageBox* box = b.show(b.title, b.message);
        shown(box);
        screenshot(box, b.file);
        Scene scene = sceneOf(box);
        EXPECT_EQ(b.title, scene.caption);
        ASSERT_EQ(1u, scene.texts.size());
        std::string expected = b.message;
        // Comparing the function pointer picks out the big-box row, the only one whose text goes
        // through the CR LF conversion.
        if (b.show == showBigMessageBox) {
            // The edit holds the text with CR LF line ends.
            expected.clear();
            for (char c : std::string(b.message))
                expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        EXPECT_EQ(expected, scene.texts[0]) << "shown whole";
        // Both lists are sorted, so the buttons may come in any child order; "*" marks the
        // default, and the big box's "OK" has none.
        std::vector<std::string> buttons = scene.buttons;
        std::sort(buttons.begin(), buttons.end());
        std::vector<std::string> wanted = b.buttons;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(wanted, buttons);
        EXPECT_TRUE(scene.laidOut);
        // Closing each box before the next one is shown keeps a single box on screen, which is the
        // one captured.
        box->close();
    }
}

// A box that asks shows the whole question however long its text: the
// lines it shows, each whole, join up to the text, and the box stays on the
// work area with the buttons below the text. A question box grows again
// for a longer text.
TEST_F(MessageBoxes, QuestionsShowTheirWholeText) {
    // Seven folder levels of long names make one word far wider than a line, which the box must
    // still show whole.
    std::string path = "C:\\users\\tester\\Application Data\\Tolvex\\sessions\\";
    for (int i = 0; i < 6; ++i)
        path += "a folder with a long name\\";
    std::string problem = path + "router%8291.zef changed since it was read (another copy of the "
                                 "program saved it), so it is kept as it is and these settings "
                                 "are not saved in it.";
    const struct {
        char const* what;
        bool question;
        std::string text;
    } cases[] = {
        {"a question box", true, problem + " Close the session anyway?"},
        {"a box with an added button", false,
         problem + " The connection is gone: go on without saving?"},
    };
    // One listener is shared by the added "Save As..." buttons of both cases; neither case presses
    // them.
    Reference<Answers> saveAs(new Answers);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // A message box with an added button asks too, so it must behave like the question box.
        IMessageBox* box = c.question ? createQuestionBox("Session Not Saved", c.text.c_str())
                                      : createMessageBox("Session Not Saved", c.text.c_str());
        box->addButton(saveAs, "Save As...");
        box->show();
        shown(box);
        Scene scene = sceneOf(box);
        // More than two text children mean the text was broken over several labels.
        EXPECT_GT(scene.texts.size(), 2u);
        std::string joined;
        // The lines are joined with one space each, so the text must break only at spaces, each of
        // which is dropped at its break.
        for (std::string const& line : scene.texts)
            joined += (joined.empty() ? "" : " ") + line;
        EXPECT_EQ(c.text, joined) << "every line shown whole";
        EXPECT_TRUE(scene.laidOut);
        Rect b = windowOf(box)->getBounds();
        EXPECT_GE(b.left, work.left);
        EXPECT_LE(b.right, work.right);
        EXPECT_LE(b.bottom, work.bottom);
        if (c.question) {
            // Doubling the text of a box already shown checks that a question box grows again
            // instead of cutting the longer text.
            box->setText((c.text + " " + c.text).c_str());
            joined.clear();
            for (std::string const& line : sceneOf(box).texts)
                joined += (joined.empty() ? "" : " ") + line;
            EXPECT_EQ(c.text + " " + c.text, joined) << "a longer question, whole too";
            EXPECT_TRUE(sceneOf(box).laidOut);
        }
        box->close();
    }
}

} // namespace

// The width the caption's text takes in the system's caption font.
int captionTextWidth(std::string const& text) {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The font is made from the caption font the system reports, so the width matches what the
    // title bar draws.
    HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ before = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The old font goes back into the screen DC before the DC is released and the created font
    // deleted, since a font still selected into a DC must not be deleted.
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cx;
}

// Every box shows its whole caption: a short question or message under a
// longer title widens the box to it, and a box given no title is captioned
// with the program's name.
TEST_F(MessageBoxes, EveryBoxShowsItsWholeCaption) {
    const struct {
        IMessageBox* (*show)(string const&, string const&);
        char const* title;
        char const* message;
        // The caption expected in the title bar; an empty title must come out as "Tolvex".
        char const* caption;
    } boxes[] = {
        {[](string const& t, string const& m) { return showQuestionBox(t, m, nullptr); },
         "Reset Counters", "Reset?", "Reset Counters"},
        {[](string const& t, string const& m) { return showQuestionBox(t, m, nullptr); },
         "Settings Not Saved", "Close anyway?", "Settings Not Saved"},
        {[](string const& t, string const& m) { return showMessageBox(t, m, nullptr); }, "Renumber",
         "Done.", "Renumber"},
        {[](string const& t, string const& m) { return showQuestionBox(t, m, nullptr); }, "",
         "Go on?", "Tolvex"},
        {showBigMessageBox, "", "a text", "Tolvex"},
        {showBigMessageBox, "Not sent", "one\ntwo", "Not sent"},
    };
    for (auto const& b : boxes) {
        SCOPED_TRACE(b.caption);
        IMessageBox* box = b.show(b.title, b.message);
        HWND h = shown(box);
        EXPECT_EQ(b.caption, sceneOf(box).caption);
        RECT window, client;
        GetWindowRect(h, &window);
        GetClientRect(h, &client);
        // The frame width is the window width minus the client width: a window 300 wide with a
        // client 284 wide gives 16.
        int frame = (window.right - window.left) - client.right;
        // The client plus the frame must fit the caption text; this sum stands in for the title
        // bar's own borders and buttons.
        EXPECT_GE(client.right, captionTextWidth(b.caption) + frame) << "the caption is cut";
        box->close();
        // The pump lets the closed box go away before the next one opens, so each box is measured
        // alone.
        wgui::pumpFor(20);
    }
}
