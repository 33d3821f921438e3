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
const int FirstAddedButton = 16;
const int EditButtonsGap = 6;

class BigMessageBox : public MessageBoxFace, public IWindow, public ICloseKeyTarget {
public:
    BigMessageBox(string const& title, string const& text)
        : m_text(toCRLF(text)), m_marginLeft(6), m_marginTop(6), m_marginRight(5),
          m_marginBottom(5), m_counted(false), m_gone(false) {
        IWindow::setText(title);
        setVisible(false);
        realize(nullptr);
    }

    void* cast(unsigned int id) override {
        if (id == ICloseKeyTarget::ID)
            return static_cast<ICloseKeyTarget*>(this);
        return IWindow::cast(id);
    }
    bool isTopWindow() override { return true; }

    void setListener(EventListener* listener) override { m_listener = listener; }

    void setMessageText(string const& text) override {
        if (m_gone)
            return;
        m_edit->setText(text);
        setBounds(nullptr, Rect(Point(0, 0), computeSize(0, 0)), SWP_NOMOVE);
    }

    void addButton(EventListener* listener, string const& text) override {
        if (m_gone)
            return;
        int id = FirstAddedButton + static_cast<int>(m_extraListeners.size());
        m_toolbar->addButton(id, text, nullptr, string());
        m_toolbar->setListener(id, m_buttonListener);
        m_extraListeners.push_back(Reference<EventListener>(listener));
    }

    void addSeparator() override {
        if (!m_gone)
            m_toolbar->addTrailingSeparator(-1);
    }

    void show() override {
        if (m_gone)
            return;
        showBoxWindow(this, false);
        if (m_counted)
            boxWindowGone(); // counted once
        m_counted = true;
    }

    void close() override {
        if (!m_gone)
            destroy();
    }

    void onCloseKey() override { m_toolbar->click(ButtonOK); }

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
        m_toolbar = createToolbar(false);
        add(m_toolbar);
        m_toolbar->addTrailingButton(ButtonOK, "OK", nullptr, string());
        m_buttonListener = createMemberListener(this, &BigMessageBox::onButton);
        m_toolbar->setListener(ButtonOK, m_buttonListener);
    }

    Point computeSize(int, int) override {
        Point e = m_edit->computeSize(0, 0);
        Point t = m_toolbar->computeSize(0, 0);
        int width = t.x > e.x ? t.x : e.x;
        int height = (e.y > 0 ? e.y : 0) + EditButtonsGap + t.y;
        return clientAreaToFrame(
            Point(width + m_marginRight + m_marginLeft, height + m_marginBottom + m_marginTop));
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

    bool onMsg(unsigned int msg, WParam, LParam, LParam* result) override {
        if (msg == WM_CLOSE) {
            // Alt+F4 and other close requests answer like Esc.
            onCloseKey();
            *result = 0;
            return true;
        }
        if (msg == WM_DESTROY) {
            m_gone = true;
            if (m_counted)
                boxWindowGone();
        } else if (msg == WM_SETFOCUS && m_toolbar) {
            m_toolbar->requestFocus();
        }
        return false;
    }

private:
    void onButton(IBase* event) {
        Reference<IWindow> self(this);
        close();
        int id = asToolbarEvent(event)->getButtonID();
        if (id < FirstAddedButton) {
            tellBoxListener(m_listener, 1);
            return;
        }
        unsigned int k = static_cast<unsigned int>(id - FirstAddedButton);
        if (k < m_extraListeners.size())
            tellBoxListener(m_extraListeners[k], static_cast<int>(k));
    }

    string m_text;
    int m_marginLeft, m_marginTop, m_marginRight, m_marginBottom;
    Reference<IWindow> m_edit;
    Reference<IToolbar> m_toolbar;
    vector<Reference<EventListener>> m_extraListeners;
    Reference<EventListener> m_listener;
    Reference<EventListener> m_buttonListener;
    bool m_counted;
    bool m_gone;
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
