// The message, question and progress boxes: a one-line label above a
// toolbar whose trailing group holds the standard buttons (OK, Cancel, Yes,
// No; the kind shows its own) and whose leading group takes added buttons.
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

#undef MessageBox

namespace {

enum StandardButton { ButtonOK = 1, ButtonCancel = 2, ButtonYes = 4, ButtonNo = 8 };
const int LabelButtonsGap = 12;

struct StandardButtonText {
    int id;
    char const* text;
};
const StandardButtonText StandardButtons[] = {
    {ButtonOK, "OK"}, {ButtonCancel, "Cancel"}, {ButtonYes, "Yes"}, {ButtonNo, "No"}};

class MessageBox : public BoxWindowBase {
public:
    MessageBox(string const& title, string const& message, unsigned int buttons)
        : BoxWindowBase(true), m_message(message), m_buttons(buttons), m_marginLeft(12),
          m_marginTop(12), m_marginRight(5), m_marginBottom(5), m_labelRightGap(12) {
        IWindow::setText(title);
        setVisible(false);
        realize(nullptr);
    }

    // --- IMessageBox ---
    void setMessageText(string const& text) override {
        if (isGone())
            return;
        m_label->setText(text);
        Rect bounds = getBounds();
        Point size = computeSize(0, 0);
        if (bounds.width() < size.x || bounds.height() < size.y) {
            Point grown(size.x > bounds.width() ? size.x : bounds.width(),
                        size.y > bounds.height() ? size.y : bounds.height());
            setBounds(nullptr, Rect(Point(0, 0), grown), SWP_NOMOVE);
        }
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
        m_label = createLabel(m_message, false);
        add(m_label);
        add(m_toolbar);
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

    Point computeSize(int, int) override {
        Point l = m_label->computeSize(0, 0);
        Point t = m_toolbar->computeSize(0, 0);
        int width = l.x + m_labelRightGap > t.x ? l.x + m_labelRightGap : t.x;
        int height = (l.y > 0 ? l.y : 0) + LabelButtonsGap + t.y;
        return clientAreaToFrame(
            Point(width + m_marginRight + m_marginLeft, height + m_marginBottom + m_marginTop));
    }

    void layout() override {
        Rect r = getClientAreaBounds();
        int availW = r.width() - m_marginRight - m_marginLeft;
        int availH = r.height() - m_marginBottom - m_marginTop;
        Reference<IBoundsContext> context(createBoundsContext());
        Point l = m_label->computeSize(0, 0);
        int labelW = l.x < availW - m_labelRightGap ? l.x : availW - m_labelRightGap;
        int labelH = l.y < availH ? l.y : availH;
        m_label->setBounds(context, Rect(Point(m_marginLeft, m_marginTop), Point(labelW, labelH)),
                           0);
        m_toolbar->setBounds(context,
                             Rect(Point(m_marginLeft, m_marginTop + labelH + LabelButtonsGap),
                                  Point(availW, availH - labelH - LabelButtonsGap)),
                             0);
    }

private:
    int answerOf(int buttonID) override { return buttonID == ButtonNo ? 0 : 1; }

    string m_message;
    unsigned int m_buttons;
    int m_marginLeft, m_marginTop, m_marginRight, m_marginBottom, m_labelRightGap;
    Reference<IWindow> m_label;
};

IMessageBox* showBox(IMessageBox* box, EventListener* listener) {
    box->setListener(listener);
    box->show();
    return box;
}

void presentError(string const& caption, string const& text) {
    showMessageBox(caption, text, nullptr);
}

} // namespace

IMessageBox* createMessageBox(string const& title, string const& message) {
    return new MessageBox(title, message, ButtonOK);
}

IMessageBox* createQuestionBox(string const& title, string const& message) {
    return new MessageBox(title, message, ButtonYes | ButtonNo);
}

IMessageBox* createProgressBox(string const& title, string const& message) {
    return new MessageBox(title, message, ButtonCancel);
}

IMessageBox* showMessageBox(string const& title, string const& message, EventListener* listener) {
    return showBox(createMessageBox(title, message), listener);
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
