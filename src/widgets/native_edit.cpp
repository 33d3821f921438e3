// The multi-line edit over the system's "EDIT" control: the platform draws it
// and handles caret, selection, scrolling, clipboard and undo; this class
// adds sizing in characters and lines, the ITextEdit operations as
// edit-control messages, and events through the window notifier.
#include <windows.h>

#include "widgets/text_edit_window.h"

#include "uik/dc.h"
#include "uik/gdi.h"
#include "uik/notifier.h"
#include "uik/window_event.h"
#include "widgets/self_hold.h"
#include "widgets/widget_metrics.h"

namespace {

// Bits of the flags word; the password character is kept in bits 4 to 11
// until the control exists.
enum {
    // Bits 0 to 3 hold these flags and bits 4 to 11 the kept password character, so the mask
    // 0xF00F in setPasswordChar clears only the character.
    MultiLine = 0x1,
    EnterNotTaken = 0x2,
    PasswordStyle = 0x4,
    Editable = 0x8,
    PasswordShift = 4,
};

// The margin the control's client edge and frame take, in pixels.
int const FramePixels = 7;

// Nothing is sent to the control before realize: settings made earlier live in the members and
// flags, and realize applies them.
class NativeEdit : public IWindow, public ITextEdit {
public:
    explicit NativeEdit(bool enterNotTaken)
        : m_flags(static_cast<unsigned short>(MultiLine | Editable |
                                              (enterNotTaken ? EnterNotTaken : 0))),
          m_columns(5), m_rows(1), m_font(getDefaultGUIFont()) {
        setTabStop(true);
    }

    // ITextEdit
    void setColumns(int columns) override {
        m_columns = columns;
        // The cached size depends on columns, rows and font, so each of these setters clears it
        // and computeSize measures again.
        m_cachedSize = Point(0, 0);
    }
    void setRows(int rows) override {
        m_rows = rows;
        m_cachedSize = Point(0, 0);
    }
    void setFont(IFont* font) override {
        m_font = font;
        m_cachedSize = Point(0, 0);
        // Before realize the font is only kept, and realize passes it on; TRUE asks the control to
        // redraw.
        if (isRealized() && m_font)
            sendMessage(WM_SETFONT, reinterpret_cast<WParam>(m_font->getHandle()), TRUE);
    }
    void setEditable(bool editable) override {
        setFlag(Editable, editable);
        // Before realize only the flag changes; realize sends EM_SETREADONLY when the flag is
        // clear.
        if (isRealized())
            sendMessage(EM_SETREADONLY, editable ? FALSE : TRUE, 0);
    }
    bool isEditable() override { return (m_flags & Editable) != 0; }
    void setPasswordChar(char c) override {
        // Once the control exists the character goes straight to it; before that it is packed into
        // bits 4 to 11 for realize to send.
        if (isRealized()) {
            sendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(c), 0);
            return;
        }
        m_flags = static_cast<unsigned short>((m_flags & 0xF00F) | static_cast<unsigned char>(c)
                                                                       << PasswordShift);
    }
    void setHint(string const&) override {}
    void setPartner(IWindow*) override {}
    // Listeners are kept by the window notifier under a message and value: change listeners hear
    // WM_COMMAND with EN_CHANGE, the others their own message with 0.
    void addChangeListener(EventListener* l) override { listen(l, WM_COMMAND, EN_CHANGE); }
    void removeChangeListener(EventListener* l) override { unlisten(l, WM_COMMAND, EN_CHANGE); }
    void addCharListener(EventListener* l) override { listen(l, WM_CHAR, 0); }
    void removeCharListener(EventListener* l) override { unlisten(l, WM_CHAR, 0); }
    void addKeyListener(EventListener* l) override { listen(l, WM_KEYDOWN, 0); }
    void removeKeyListener(EventListener* l) override { unlisten(l, WM_KEYDOWN, 0); }
    void addFocusListener(EventListener* l) override { listen(l, WM_SETFOCUS, 0); }
    void removeFocusListener(EventListener* l) override { unlisten(l, WM_SETFOCUS, 0); }
    void addFocusLostListener(EventListener* l) override { listen(l, WM_KILLFOCUS, 0); }
    void removeFocusLostListener(EventListener* l) override { unlisten(l, WM_KILLFOCUS, 0); }
    void setSelection(unsigned int start, unsigned int end) override {
        if (isRealized())
            sendMessage(EM_SETSEL, start, static_cast<LParam>(end));
    }
    void getSelection(unsigned int& start, unsigned int& end) override {
        DWORD from = 0, to = 0;
        // Before realize both come back as 0.
        if (isRealized())
            sendMessage(EM_GETSEL, reinterpret_cast<WParam>(&from), reinterpret_cast<LParam>(&to));
        start = from;
        end = to;
    }
    void setTooltipSource(ITooltipSource*) override {}
    // The control does these clipboard and undo actions itself through its standard messages;
    // before realize they are ignored.
    void cut() override { command(WM_CUT); }
    void copy() override { command(WM_COPY); }
    void paste() override { command(WM_PASTE); }
    void clear() override { command(WM_CLEAR); }
    void undo() override { command(WM_UNDO); }

    // IWindow
    void realize(IWindow* parent) override;
    bool onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) override;
    void* cast(unsigned int id) override {
        // Only the two interfaces are answered; any other id gives null.
        if (id == IWindow::ID)
            return static_cast<IWindow*>(this);
        if (id == ITextEdit::ID)
            return static_cast<ITextEdit*>(this);
        return nullptr;
    }
    Point computeSize(int width, int height) override;
    void setText(string const& text) override;
    Color getBackground() override {
        // A disabled or read-only edit takes the button face colour, an enabled editable one the
        // window colour.
        return SysColor(isEnabled() && isEditable() ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    Color getForeground() override {
        return SysColor(isEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
    CursorHandle getCursor(Point const&) override { return nullptr; }
    void dpiChanged() override {
        // A DPI change alters the font's pixel metrics, so the cached size is dropped and the font
        // is sent again.
        m_cachedSize = Point(0, 0);
        setFont(m_font);
    }

private:
    int widthBesideText();
    Point sizeFor(Point const& preferred, int width, int height);
    void setFlag(unsigned int flag, bool on) {
        m_flags = static_cast<unsigned short>(on ? m_flags | flag : m_flags & ~flag);
    }
    void listen(EventListener* listener, unsigned int msg, int value) {
        getWindowNotifier()->addListener(this, listener, msg, value);
    }
    void unlisten(EventListener* listener, unsigned int msg, int value) {
        getWindowNotifier()->removeListener(this, listener, msg, value);
    }
    void command(unsigned int msg) {
        if (isRealized())
            sendMessage(msg, 0, 0);
    }
    void notify(unsigned int msg, IBase* event) {
        getWindowNotifier()->notify(this, msg, 0, event);
    }

    unsigned short m_flags;
    int m_columns;
    int m_rows;
    Point m_cachedSize;
    Reference<IFont> m_font;
};

void NativeEdit::realize(IWindow* parent) {
    unsigned int style = WS_CHILD | ES_AUTOHSCROLL;
    if (m_flags & MultiLine) {
        style = WS_CHILD | WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE;
        // ES_WANTRETURN lets Enter insert a line break; without it Enter is left to the dialog.
        if (!(m_flags & EnterNotTaken))
            style |= ES_WANTRETURN;
    }
    if (m_flags & PasswordStyle)
        style |= ES_PASSWORD;
    // On failure nothing else is applied.
    if (!createWindow(parent, "EDIT", style, WS_EX_CLIENTEDGE, nullptr))
        return;
    // The control is created editable, so only a read-only setting needs sending.
    if (!isEditable())
        setEditable(false);
    // A password character set before realize is read back from bits 4 to 11 and sent now.
    char kept = static_cast<char>((m_flags >> PasswordShift) & 0xFF);
    if (kept)
        setPasswordChar(kept);
    setFont(m_font);
    // Posted rather than sent, so the control scrolls to its last line when the message queue
    // reaches it.
    PostMessageA(getHandle(), WM_VSCROLL, SB_BOTTOM, 0);
}

bool NativeEdit::onMsg(unsigned int msg, WParam wParam, LParam lParam, LParam* result) {
    switch (msg) {
    case WM_GETDLGCODE: {
        // lParam points at the key message under test, or is null. Answering 0 for Escape, and for
        // Enter when EnterNotTaken is set, tells the dialog manager the control does not want
        // those keys, so the dialog handles them.
        MSG* keyMsg = reinterpret_cast<MSG*>(lParam);
        if (keyMsg && keyMsg->message == WM_KEYDOWN &&
            (keyMsg->wParam == VK_ESCAPE ||
             (keyMsg->wParam == VK_RETURN && (m_flags & EnterNotTaken)))) {
            *result = 0;
            return true;
        }
        return false;
    }
    case WM_SETFOCUS: {
        // The window is held while listeners run, so one that releases it does not destroy it
        // mid-call.
        Reference<IWindow> self(holdWhileCalling<IWindow>(this));
        Reference<IBase> event(createWindowEvent(this, WM_SETFOCUS, 0));
        notify(WM_SETFOCUS, event);
        // A read-only edit shows no caret: neither the toolkit nor the
        // control sees the focus arrive.
        if (!isEditable()) {
            *result = 0;
            return true;
        }
        return false;
    }
    case WM_KILLFOCUS: {
        Reference<IWindow> self(holdWhileCalling<IWindow>(this));
        Reference<IBase> event(createWindowEvent(this, WM_KILLFOCUS, 0));
        notify(WM_KILLFOCUS, event);
        return false;
    }
    case WM_KEYDOWN: {
        // A negative GetKeyState means Ctrl is down; Ctrl+A sets the selection from 0 to
        // 0xFFFFFFFF, past any text end, and no key listener hears it.
        if (GetKeyState(VK_CONTROL) < 0 && wParam == 'A') {
            setSelection(0, 0xFFFFFFFFu);
            *result = 0;
            return true;
        }
        Reference<IWindow> self(holdWhileCalling<IWindow>(this));
        Reference<IBase> event(createMsgEvent(static_cast<IWindow*>(this), wParam, lParam));
        notify(WM_KEYDOWN, event);
        return false;
    }
    case WM_CHAR: {
        Reference<IWindow> self(holdWhileCalling<IWindow>(this));
        Reference<IBase> event(createMsgEvent(static_cast<IWindow*>(this), wParam, lParam));
        notify(WM_CHAR, event);
        return false;
    }
    default:
        return false;
    }
}

// The pixels beside the text that a line's width does not include: the
// frame, and for the multi-line control its vertical scroll bar and the
// margins it keeps inside (known once it exists), so that the columns asked
// for fit whole and a line of that many characters is not wrapped.
int NativeEdit::widthBesideText() {
    int beside = FramePixels;
    if (!(m_flags & MultiLine))
        return beside;
    beside += GetSystemMetrics(SM_CXVSCROLL);
    if (isRealized()) {
        DWORD margins = static_cast<DWORD>(sendMessage(EM_GETMARGINS, 0, 0));
        // The low word is the left margin and the high word the right.
        beside += LOWORD(margins) + HIWORD(margins);
    }
    return beside;
}

Point NativeEdit::computeSize(int width, int height) {
    Point preferred = m_cachedSize;
    if (preferred == Point(0, 0)) {
        // 'W' is taken as a wide character. Example: 5 columns of an 8-pixel 'W' give 40 pixels
        // plus the frame's 7, the scroll bar and the margins; 1 row of a 16-pixel font gives 16 +
        // 7 = 23.
        preferred = Point(m_columns * charWidth(this, m_font, 'W') + widthBesideText(),
                          m_rows * fontHeight(this, m_font) + FramePixels);
        // The control's margins are known once it exists: only then is the
        // size kept.
        if (isRealized())
            m_cachedSize = preferred;
    }
    return sizeFor(preferred, width, height);
}

Point NativeEdit::sizeFor(Point const& preferred, int width, int height) {
    // The width grows to any larger width offered. A multi-line edit also grows to a taller
    // height; a single-line one keeps its own height, never below 0.
    int w = width > preferred.x ? width : preferred.x;
    if (m_flags & MultiLine)
        return Point(w, height > preferred.y ? height : preferred.y);
    return Point(w, preferred.y > 0 ? preferred.y : 0);
}

void NativeEdit::setText(string const& text) {
    if (!isRealized()) {
        // Before realize the text is only stored by the base window.
        IWindow::setText(text);
        return;
    }
    // Same text: nothing is replaced, so selection and scroll position stay as they are.
    if (text == getText())
        return;
    unsigned int start = 0, end = 0;
    getSelection(start, end);
    // Replacing the text resets selection and scrolling, so both are saved first: the vertical
    // position is scrolled back with EM_LINESCROLL, then the selection is set again.
    int line = GetScrollPos(getHandle(), SB_VERT);
    IWindow::setText(text);
    sendMessage(EM_LINESCROLL, 0, line);
    setSelection(start, end);
}

} // namespace

IWindow* createNativeEdit(bool enterNotTaken) {
    return new NativeEdit(enterNotTaken);
}
