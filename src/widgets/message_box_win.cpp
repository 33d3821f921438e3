// The message, question and progress boxes: the message above a toolbar
// whose trailing group holds the standard buttons (OK, Cancel, Yes, No; the
// kind shows its own) and whose leading group takes added buttons. A box
// that asks (Yes and No, or added buttons), and a notice in the program's
// own words, show their whole text, broken into lines that fit the screen;
// a box that only tells keeps one line, cut with an ellipsis, so that a
// device's long text cannot fill the screen; an error text of several lines
// goes to the big box, which shows its lines.
// A press closes the box first and then tells the listener, so the listener
// finds the main window enabled and may open the next box at once. Esc and
// Ctrl+F4 never end a box silently: they press OK or Cancel, and a question
// box waits for Yes or No.
#include <windows.h>

#include "uik/keynav.h"
#include "uik/toolbar.h"
#include "widgets/box_window.h"
#include "data/error_text.h"
#include "widgets/label.h"
#include "widgets/message_box.h"
#include "widgets/text_wrap.h"
#include "widgets/widget_metrics.h"
#include "uik/gdi.h"

#undef MessageBox

namespace {

enum StandardButton { ButtonOK = 1, ButtonCancel = 2, ButtonYes = 4, ButtonNo = 8 };
const int LabelButtonsGap = 12;
// A question's lines hold at most this many average characters: a few
// short lines read better than one across the screen.
const unsigned int QuestionLineChars = 70;

Rect workArea() {
    RECT work;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        return Rect(Point(0, 0),
                    Point(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    return Rect(Point(work.left, work.top), Point(work.right - work.left, work.bottom - work.top));
}

struct StandardButtonText {
    int id;
    char const* text;
};
const StandardButtonText StandardButtons[] = {
    {ButtonOK, "OK"}, {ButtonCancel, "Cancel"}, {ButtonYes, "Yes"}, {ButtonNo, "No"}};

class MessageBox : public BoxWindowBase {
public:
    MessageBox(string const& title, string const& message, unsigned int buttons, bool whole)
        : BoxWindowBase(true), m_message(message), m_buttons(buttons),
          m_whole(whole || (buttons & ButtonYes) != 0), m_marginLeft(12), m_marginTop(12),
          m_marginRight(5), m_marginBottom(5), m_labelRightGap(12) {
        IWindow::setText(boxCaption(title));
        setVisible(false);
        realize(nullptr);
    }

    // --- IMessageBox ---
    void setMessageText(string const& text) override {
        if (isGone())
            return;
        m_message = text;
        makeLines();
        Rect bounds = getBounds();
        Point size = computeSize(0, 0);
        if (bounds.width() < size.x || bounds.height() < size.y) {
            Point grown(size.x > bounds.width() ? size.x : bounds.width(),
                        size.y > bounds.height() ? size.y : bounds.height());
            setBounds(nullptr, Rect(Point(0, 0), grown), SWP_NOMOVE);
        }
        // The new lines take their places also where the box kept its size.
        layout();
        invalidate(true);
    }

    // --- ICloseKeyTarget ---
    void onCloseKey() override {
        if (m_buttons & ButtonOK)
            m_toolbar->click(ButtonOK);
        else if (m_buttons & ButtonCancel)
            m_toolbar->click(ButtonCancel);
        // a question box waits for Yes or No
    }

    // --- IWindow ---
    void realize(IWindow* parent) override {
        if (!createBoxWindow(this, parent, "dalmarth_mbox"))
            return;
        createButtonBar();
        add(m_toolbar);
        makeLines();
        for (unsigned int i = 0; i < sizeof StandardButtons / sizeof StandardButtons[0]; ++i) {
            m_toolbar->addTrailingButton(StandardButtons[i].id, StandardButtons[i].text, nullptr,
                                         string());
            m_toolbar->setListener(StandardButtons[i].id, m_buttonListener);
        }
        for (unsigned int i = 0; i < sizeof StandardButtons / sizeof StandardButtons[0]; ++i)
            m_toolbar->setButtonVisible(StandardButtons[i].id,
                                        (m_buttons & StandardButtons[i].id) != 0);
        const int defaults[] = {ButtonOK, ButtonCancel, ButtonYes};
        for (int id : defaults)
            if (m_buttons & id)
                m_toolbar->setDefaultButton(id);
    }

    // A box that asks shows its whole question.
    void addButton(EventListener* listener, string const& text) override {
        BoxWindowBase::addButton(listener, text);
        if (!m_whole && !isGone()) {
            m_whole = true;
            makeLines();
        }
    }

    Point computeSize(int, int) override {
        Point l = linesSize();
        Point t = m_toolbar->computeSize(0, 0);
        int width = l.x + m_labelRightGap > t.x ? l.x + m_labelRightGap : t.x;
        int height = (l.y > 0 ? l.y : 0) + LabelButtonsGap + t.y;
        return wideEnoughForCaption(
            this, clientAreaToFrame(Point(width + m_marginRight + m_marginLeft,
                                          height + m_marginBottom + m_marginTop)));
    }

    void layout() override {
        Rect r = getClientAreaBounds();
        int availW = r.width() - m_marginRight - m_marginLeft;
        int availH = r.height() - m_marginBottom - m_marginTop;
        Reference<IBoundsContext> context(createBoundsContext());
        Point l = linesSize();
        int labelW = l.x < availW - m_labelRightGap ? l.x : availW - m_labelRightGap;
        int labelH = l.y < availH ? l.y : availH;
        int y = m_marginTop;
        for (unsigned int i = 0; i < m_lines.size(); ++i) {
            int h = m_lines[i]->computeSize(0, 0).y;
            int shownH = y + h <= m_marginTop + labelH ? h : 0;
            m_lines[i]->setBounds(context, Rect(Point(m_marginLeft, y), Point(labelW, shownH)), 0);
            y += shownH;
        }
        m_toolbar->setBounds(context,
                             Rect(Point(m_marginLeft, m_marginTop + labelH + LabelButtonsGap),
                                  Point(availW, availH - labelH - LabelButtonsGap)),
                             0);
    }

private:
    int answerOf(int buttonID) override { return buttonID == ButtonNo ? 0 : 1; }

    // One label per line of the message: the whole text in one when the box
    // only tells a text of any length, its wrapped lines when it shows the
    // whole text.
    void makeLines() {
        for (unsigned int i = 0; i < m_lines.size(); ++i)
            m_lines[i]->destroy();
        m_lines.clear();
        vector<string> lines;
        if (m_whole)
            wrapText(m_message, lineWidths(), maxLineWidth(), lines);
        else
            lines.push_back(string(m_message)); // a copy: push_back takes the block
        for (unsigned int i = 0; i < lines.size(); ++i) {
            Reference<IWindow> label(createLabel(lines[i], true));
            addBefore(label, m_toolbar);
            m_lines.push_back(label);
        }
    }

    vector<int> lineWidths() {
        vector<int> widths;
        textExtents(this, getDefaultGUIFont(), m_message, widths);
        return widths;
    }

    // The widest line a whole text takes: its share of average characters,
    // and never more than the screen's work area leaves beside the margins.
    int maxLineWidth() {
        Point frame = clientAreaToFrame(Point(0, 0));
        int room = workArea().width() - frame.x - m_marginLeft - m_marginRight - m_labelRightGap;
        int wanted = averageCharsWidth(this, getDefaultGUIFont(), QuestionLineChars);
        return wanted < room ? wanted : room;
    }

    Point linesSize() {
        Point size(0, 0);
        for (unsigned int i = 0; i < m_lines.size(); ++i) {
            Point l = m_lines[i]->computeSize(0, 0);
            size.x = l.x > size.x ? l.x : size.x;
            size.y += l.y;
        }
        return size;
    }

    string m_message;
    unsigned int m_buttons;
    bool m_whole;
    int m_marginLeft, m_marginTop, m_marginRight, m_marginBottom, m_labelRightGap;
    vector<Reference<IWindow>> m_lines;
};

IMessageBox* showBox(IMessageBox* box, EventListener* listener) {
    box->setListener(listener);
    box->show();
    return box;
}

// Text follows a line break: the text has lines of its own.
bool hasSeveralLines(string const& text) {
    char const* c = text.c_str();
    char const* end = c + text.length();
    for (char const* at = c; at < end; ++at)
        if (*at == '\n' && at + 1 < end && at[1] != '\r' && at[1] != '\n')
            return true;
    return false;
}

// An error of several lines (a list the program made, a device's text with
// line breaks) is shown whole, line by line, in the big box: the small box
// keeps one line.
void presentError(string const& caption, string const& text) {
    if (hasSeveralLines(text))
        showBigMessageBox(caption, text);
    else
        showMessageBox(caption, text, nullptr);
}

} // namespace

IMessageBox* createMessageBox(string const& title, string const& message) {
    return new MessageBox(title, message, ButtonOK, false);
}

IMessageBox* createNoticeBox(string const& title, string const& message) {
    return new MessageBox(title, message, ButtonOK, true);
}

IMessageBox* createQuestionBox(string const& title, string const& message) {
    return new MessageBox(title, message, ButtonYes | ButtonNo, true);
}

IMessageBox* createProgressBox(string const& title, string const& message) {
    return new MessageBox(title, message, ButtonCancel, false);
}

IMessageBox* showMessageBox(string const& title, string const& message, EventListener* listener) {
    return showBox(createMessageBox(title, message), listener);
}

IMessageBox* showNoticeBox(string const& title, string const& message, EventListener* listener) {
    return showBox(createNoticeBox(title, message), listener);
}

IMessageBox* showQuestionBox(string const& title, string const& message, EventListener* listener) {
    return showBox(createQuestionBox(title, message), listener);
}

IMessageBox* showProgressBox(string const& title, string const& message, EventListener* listener) {
    return showBox(createProgressBox(title, message), listener);
}

void installMessageBoxes() {
    setErrorBoxPresenter(presentError);
}
