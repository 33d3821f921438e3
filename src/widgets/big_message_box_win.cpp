// The big message box: a long text in an 80 by 30 read-only, fixed-pitch
// multi-line edit above a single "OK" in the bottom-right corner. It behaves
// like the message box (counted modal effect, answer after the box is gone,
// Esc reports OK) but has no default button, and setText resizes it both
// ways.
#include <windows.h>

#include "uik/gdi.h"
#include "uik/keynav.h"
#include "uik/toolbar.h"
#include "widgets/box_window.h"
#include "widgets/line_ends.h"
#include "widgets/message_box.h"
#include "widgets/text_edit.h"

namespace {

const int ButtonOK = 1;
const int EditButtonsGap = 6;

class BigMessageBox : public BoxWindowBase {
public:
    BigMessageBox(string const& title, string const& text)
        : BoxWindowBase(false), m_text(toCRLF(text)), m_marginLeft(6), m_marginTop(6),
          m_marginRight(5), m_marginBottom(5) {
        IWindow::setText(boxCaption(title));
        setVisible(false);
        realize(nullptr);
    }

    void setMessageText(string const& text) override {
        if (isGone())
            return;
        m_edit->setText(text);
        setBounds(nullptr, Rect(Point(0, 0), computeSize(0, 0)), SWP_NOMOVE);
    }

    void onCloseKey() override { m_toolbar->click(ButtonOK); }

    void show() override {
        BoxWindowBase::show();
        // A filled edit opens at its end (it posts itself the scroll there);
        // a box's text is read from its start, so the box posts the scroll
        // back to the top after it.
        if (m_edit && m_edit->getHandle())
            PostMessageA(m_edit->getHandle(), WM_VSCROLL, SB_TOP, 0);
    }

    void realize(IWindow* parent) override {
        if (!createBoxWindow(this, parent, "dalmarth_bigmbox"))
            return;
        m_edit = createTextEdit(true, true);
        add(m_edit);
        ITextEdit* edit = static_cast<ITextEdit*>(m_edit->cast(ITextEdit::ID));
        edit->setColumns(80);
        edit->setRows(30);
        edit->setEditable(false);
        m_edit->setText(m_text);
        edit->setFont(getAnsiFixedFont());
        createButtonBar();
        add(m_toolbar);
        m_toolbar->addTrailingButton(ButtonOK, "OK", nullptr, string());
        m_toolbar->setListener(ButtonOK, m_buttonListener);
    }

    Point computeSize(int, int) override {
        Point e = m_edit->computeSize(0, 0);
        Point t = m_toolbar->computeSize(0, 0);
        int width = t.x > e.x ? t.x : e.x;
        int height = (e.y > 0 ? e.y : 0) + EditButtonsGap + t.y;
        return wideEnoughForCaption(
            this, clientAreaToFrame(Point(width + m_marginRight + m_marginLeft,
                                          height + m_marginBottom + m_marginTop)));
    }

    void layout() override {
        Rect r = getClientAreaBounds();
        int availW = r.width() - m_marginRight - m_marginLeft;
        int availH = r.height() - m_marginBottom - m_marginTop;
        Reference<IBoundsContext> context(createBoundsContext());
        Point e = m_edit->computeSize(0, 0);
        m_edit->setBounds(context,
                          Rect(Point(m_marginLeft, m_marginTop),
                               Point(e.x < availW ? e.x : availW, e.y < availH ? e.y : availH)),
                          0);
        m_edit->sendMessage(EM_SCROLLCARET, 0, 0);
        Point t = m_toolbar->computeSize(0, 0);
        m_toolbar->setBounds(
            context,
            Rect(Point(r.width() - t.x - m_marginRight, r.height() - t.y - m_marginBottom), t), 0);
    }

private:
    int answerOf(int) override { return 1; }

    string m_text;
    int m_marginLeft, m_marginTop, m_marginRight, m_marginBottom;
    Reference<IWindow> m_edit;
};

} // namespace

IMessageBox* createBigMessageBox(string const& title, string const& text) {
    return new BigMessageBox(title, text);
}

IMessageBox* showBigMessageBox(string const& title, string const& text) {
    IMessageBox* box = createBigMessageBox(title, text);
    box->show();
    return box;
}
