// The single-line edit's window (see text_edit_window.h) and the text edit
// factory. The edit has no window handle of its own: the system caret, the
// clipboard and the context menu use the handle it borrows.
#include <windows.h>

#include "widgets/text_edit_window.h"

#include "uik/dc.h"
#include "uik/dpi.h"
#include "uik/gdi.h"
#include "widgets/clipboard_write.h"
#include "widgets/context_menu.h"
#include "widgets/self_hold.h"
#include "widgets/tooltip_source.h"
#include "widgets/widget_metrics.h"
#include "uik/tooltip.h"

namespace {

// Menu ids start at 1: a tracked menu answers 0 when it is dismissed.
enum { MenuCut = 1, MenuCopy, MenuPaste, MenuDelete, MenuSeparator, MenuSelectAll };

// Preferred width, in widths of "W", until setColumns is called.
int const DefaultColumns = 5;

IFont* hintFont() {
    // The hint font is created on the first call and shared by every edit afterwards.
    static Reference<IFont> font(createFont(12, false, true, false, 0));
    return font;
}

bool keyDown(int vk) {
    // GetKeyState sets the high bit of its SHORT result while the key is down, which makes the
    // value negative.
    return GetKeyState(vk) < 0;
}

} // namespace

// --- the model's host ---

void TextEdit::Host::measureText(string const& text, vector<int>& widths) {
    // Widths come from the edit's own font, not from a device context's font, so the model's
    // positions match what paint selects.
    textExtents(m_edit, m_edit->m_font, text, widths);
}

int TextEdit::Host::viewWidth() {
    // Before realisation the width is 0, which makes the model's trackCaret skip scrolling and
    // caret placement.
    return m_edit->isRealized() ? m_edit->getBounds().width() : 0;
}

int TextEdit::Host::leftInset() {
    return editInsets().left;
}

bool TextEdit::Host::hasFocus() {
    return m_edit->IWindow::hasFocus();
}

void TextEdit::Host::invalidate() {
    m_edit->invalidate(false);
}

void TextEdit::Host::placeCaret(int x) {
    Rect b = m_edit->getBounds();
    // The system caret belongs to the borrowed handle, so the edit's own left and top are added to
    // the model's edit-relative x.
    SetCaretPos(b.left + x, b.top + 2);
}

bool TextEdit::Host::readClipboard(string& text) {
    return readClipboardText(m_edit, text);
}

void TextEdit::Host::writeClipboard(string const& text) {
    writeClipboardText(m_edit, text);
}

// --- construction and the ITextEdit operations ---

TextEdit::TextEdit()
    : m_host(this), m_model(&m_host), m_columns(DefaultColumns),
      m_foreground(SysColor(COLOR_BTNTEXT)), m_background(SysColor(COLOR_WINDOW)),
      m_font(getDefaultGUIFont()), m_partner(nullptr), m_dragging(false) {
    // The edit can be reached with Tab, and onLButtonDown only requests focus when this is set.
    setTabStop(true);
}

TextEdit::~TextEdit() {}

void TextEdit::setColumns(int columns) {
    m_columns = columns;
    // A zero size marks the cached preferred size as stale, and computeSize rebuilds it on its
    // next call.
    m_cachedSize = Point(0, 0);
}

void TextEdit::setFont(IFont* font) {
    m_font = font;
    invalidate(false);
}

void TextEdit::setEditable(bool editable) {
    m_model.setEditable(editable);
    invalidate(false);
}

void TextEdit::setPasswordChar(char c) {
    m_model.setPasswordChar(c);
    invalidate(false);
}

void TextEdit::setSelection(unsigned int start, unsigned int end) {
    m_model.setSelection(start, end);
}

void TextEdit::getSelection(unsigned int& start, unsigned int& end) {
    start = m_model.selectionAnchor();
    end = m_model.selectionEnd();
}

void TextEdit::setTooltipSource(ITooltipSource* source) {
    m_tooltipSource = source;
}

void TextEdit::changed() {
    // Only user edits reach here; setText goes straight to the model and fires nothing.
    m_changeListeners.fireWidgetEvent(static_cast<IWindow*>(this));
}

void TextEdit::cut() {
    // Listeners hear about a cut only when the model reports that the text changed.
    if (m_model.cut())
        changed();
}

void TextEdit::copy() {
    m_model.copy();
}

void TextEdit::paste() {
    if (m_model.paste())
        changed();
}

void TextEdit::clear() {
    if (m_model.clear())
        changed();
}

// --- the window ---

void TextEdit::realize(IWindow* parent) {
    createLightweight(parent);
}

void TextEdit::destroyed() {
    // The caret exists only while the edit has focus (onFocus creates it), so it is destroyed only
    // in that case.
    if (IWindow::hasFocus())
        DestroyCaret();
    // The source is dropped so that no tooltip is asked for after the window is gone.
    m_tooltipSource = nullptr;
}

void* TextEdit::cast(unsigned int id) {
    if (id == ITextEdit::ID)
        return static_cast<ITextEdit*>(this);
    if (id == IStatic::ID)
        return static_cast<IStatic*>(this);
    return IWindow::cast(id);
}

Point TextEdit::computeSize(int width, int) {
    if (m_cachedSize == Point(0, 0)) {
        Insets in = editInsets();
        // For example, 5 columns with a "W" 9 pixels wide and insets of 3 on each side give
        // 5*9+3+3 = 51 pixels.
        int w = m_columns * charWidth(this, m_font, 'W') + in.left + in.right;
        int h = fontHeight(this, m_font) + in.top + in.bottom;
        m_cachedSize = Point(w, h);
    }
    // The width grows to the offered width but never falls below the cached preferred width; the
    // height is always the preferred one.
    return Point(width > m_cachedSize.x ? width : m_cachedSize.x, m_cachedSize.y);
}

int TextEdit::getBaseline(int) {
    // The baseline is the preferred height minus the bottom inset, whatever height the edit was
    // given.
    return computeSize(0, 0).y - editInsets().bottom;
}

void TextEdit::dpiChanged() {
    // Font metrics change with DPI, so the cached size is thrown away.
    m_cachedSize = Point(0, 0);
}

string TextEdit::getText() {
    return m_model.text();
}

void TextEdit::setText(string const& text) {
    m_model.setText(text);
}

void TextEdit::setBackground(Color const& color) {
    m_background = color;
    invalidate(false);
}

void TextEdit::setForeground(Color const& color) {
    m_foreground = color;
    invalidate(false);
}

void TextEdit::createSystemCaret() {
    // The caret is 1 pixel wide and tied to the borrowed handle, and its height follows the edit's
    // current bounds.
    CreateCaret(getHandle(), nullptr, 1, getBounds().height() - 5);
}

void TextEdit::layout() {
    // A new size changes the view width, so widths and scroll are recomputed. The caret is rebuilt
    // because its height depends on the bounds.
    m_model.measure();
    m_model.scrollBack();
    if (IWindow::hasFocus()) {
        DestroyCaret();
        createSystemCaret();
        m_model.trackCaret();
        ShowCaret(getHandle());
    }
}

void TextEdit::paint(IDC* dc) {
    Rect client = getClientAreaBounds();
    dc->setBkMode(TRANSPARENT);
    // A read-only or disabled edit paints the button-face colour instead of its own background.
    bool live = m_model.isEditable() && isEnabled();
    dc->fillRect(client, Reference<IBrush>(createSolidBrush(
                             live ? m_background : Color(SysColor(COLOR_BTNFACE)))));
    Rect text = client;
    text.narrow(editInsets());
    // The hint is drawn only while the text is empty, in the hint font, centred vertically.
    if (!m_hint.empty() && m_model.length() == 0) {
        dc->selectFont(hintFont());
        dc->setTextColor(SysColor(COLOR_BTNSHADOW));
        int y = text.top + (text.height() - fontHeight(dc)) / 2;
        dc->textOut(text.left, y, m_hint);
    }
    dc->setTextColor(m_foreground);
    dc->selectFont(m_font);
    int y = text.top + (text.height() - fontHeight(dc)) / 2;
    drawSunkenFrame(dc, client);

    string shown = m_model.shownText();
    unsigned int first = m_model.firstVisible();
    // Text is drawn from the first visible character, clipped to the text area's width.
    if (first < shown.length())
        dc->drawText(text.left, y, shown.c_str() + first, static_cast<int>(shown.length() - first),
                     text.width(), false, true);
    unsigned int lo = m_model.selectionLow(), hi = m_model.selectionHigh();
    // A selection is drawn only if it is non-empty and ends after the first visible character.
    if (lo != hi && hi > first && hi <= m_model.length()) {
        unsigned int from = lo > first ? lo : first;
        // x maps the selection's visible start to view coordinates. For example, with text.left 3,
        // pos(first) 40 and pos(from) 55, the highlight starts at x = 18.
        int x = text.left - m_model.pos(first) + m_model.pos(from);
        int room = text.right - x;
        int width = m_model.pos(hi) - m_model.pos(from);
        // Clamped so the highlight stops at the right edge of the text area.
        if (width > room)
            width = room;
        dc->fillRect(Rect(Point(x - 1, client.top + 2), Point(width + 1, client.height() - 5)),
                     Reference<IBrush>(createSolidBrush(SysColor(COLOR_HIGHLIGHT))));
        dc->setTextColor(SysColor(COLOR_HIGHLIGHTTEXT));
        // The selected characters are drawn again in the highlight text colour over the filled
        // highlight.
        dc->drawText(x, y, shown.c_str() + from, static_cast<int>(hi - from), width, false, true);
    }
    m_model.measure();
}

// --- mouse ---

bool TextEdit::onLButtonDown(int, Point const& pt) {
    m_dragging = true;
    // The model hit-tests in edit-relative x, so the edit's left bound is subtracted from the
    // point.
    m_model.pressAt(pt.x - getBounds().left);
    if (!IWindow::hasFocus() && hasTabStop())
        requestFocus();
    // The cursor is captured so drag selection keeps working when the mouse leaves the edit, until
    // the button is released.
    captureCursor();
    return true;
}

bool TextEdit::onMouseMove(int, Point const& pt) {
    if (m_dragging)
        m_model.dragTo(pt.x - getBounds().left);
    return true;
}

bool TextEdit::onLButtonUp(int, Point const&) {
    m_dragging = false;
    releaseCursor();
    return true;
}

bool TextEdit::onLButtonDblClick(int, Point const&) {
    // The model clamps the end to the text length, so this selects everything.
    m_model.setSelection(0, 0xFFFFFFFFu);
    return true;
}

bool TextEdit::onRButtonUp(int, Point const& pt) {
    bool selected = m_model.hasSelection();
    ContextMenuItem items[] = {
        {MenuCut, "Cut", selected},      {MenuCopy, "Copy", selected},
        {MenuPaste, "Paste", true},      {MenuDelete, "Delete", selected},
        {MenuSeparator, nullptr, false}, {MenuSelectAll, "Select All", true},
    };
    // 6 is the number of entries in items. A dismissed menu returns 0, which runMenuChoice
    // ignores.
    runMenuChoice(trackContextMenu(this, toScreen(pt), items, 6));
    return true;
}

void TextEdit::runMenuChoice(unsigned int choice) {
    // The edit holds a reference to itself so it survives if a change listener releases it during
    // the edit.
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    switch (choice) {
    case MenuCut:
        cut();
        break;
    case MenuCopy:
        copy();
        break;
    case MenuPaste:
        paste();
        break;
    case MenuDelete:
        clear();
        break;
    case MenuSelectAll:
        m_model.selectAll();
        break;
    default:
        break;
    }
}

CursorHandle TextEdit::getCursor(Point const&) {
    // The I-beam cursor is loaded once and reused for every edit.
    static HCURSOR beam = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM));
    return beam;
}

// --- focus and keys ---

void TextEdit::onFocus() {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    // The model runs before the caret is created: focusGained may select everything and place the
    // caret at the end, and trackCaret then positions the new caret there.
    m_model.focusGained();
    createSystemCaret();
    m_model.trackCaret();
    ShowCaret(getHandle());
    m_focusListeners.fireWidgetEvent(static_cast<IWindow*>(this));
    if (m_partner)
        m_partner->onFocus();
}

void TextEdit::onFocusLost() {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    // The caret is destroyed before the model drops its caret position, and listeners hear about
    // the loss last.
    DestroyCaret();
    m_model.focusLost();
    if (m_partner)
        m_partner->onFocusLost();
    m_focusLostListeners.fireWidgetEvent(static_cast<IWindow*>(this));
}

// Without a partner the answer is fixed by the caller's choice.
bool TextEdit::passToPartner(int key, int flags, bool answerWithout) {
    if (!m_partner)
        return answerWithout;
    return m_partner->onKeyDown(key, flags);
}

bool TextEdit::onKeyDown(int key, int flags) {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    // Key listeners hear every key, even when the edit lacks focus. In that case the key is then
    // taken without any editing.
    m_keyListeners.fireMsgEvent(static_cast<IWindow*>(this), static_cast<WParam>(key), flags);
    if (!IWindow::hasFocus())
        return true;
    bool changedByKey = false;
    TextEditModel::KeyOutcome outcome =
        m_model.onKey(key, keyDown(VK_SHIFT), keyDown(VK_CONTROL), changedByKey);
    if (changedByKey)
        changed();
    switch (outcome) {
    case TextEditModel::KeyToPartnerOrTrue:
        return passToPartner(key, flags, true);
    case TextEditModel::KeyToPartnerOrFalse:
        return passToPartner(key, flags, false);
    case TextEditModel::KeyAsDelete:
        // A Delete key without Shift is handled as the DEL character, so it shares onChar's delete
        // path and listeners.
        return onChar(0x7F, flags);
    default:
        return true;
    }
}

bool TextEdit::onChar(char c, int) {
    Reference<IWindow> self(holdWhileCalling<IWindow>(this));
    // The character goes through signed char, so bytes of 0x80 and above reach listeners as
    // negative values.
    m_charListeners.fireMsgEvent(static_cast<IWindow*>(this),
                                 static_cast<WParam>(static_cast<signed char>(c)), 0);
    if (!IWindow::hasFocus())
        return true;
    if (m_model.onChar(c))
        changed();
    return true;
}

unsigned int TextEdit::getDialogCode(tagMSG* msg) {
    // The edit asks for Left and Right arrow key messages, so the dialog does not use them for
    // navigation, and adds them to whatever codes the partner wants.
    unsigned int code = m_partner ? m_partner->getDialogCode(msg) : 0;
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT))
        code |= DLGC_WANTALLKEYS;
    return code;
}

IWindow* TextEdit::getTooltipWindow(Point const&) {
    if (!m_tooltipSource)
        return nullptr;
    string text = m_tooltipSource->getTooltipText();
    return text.empty() ? nullptr : createTooltip(text);
}

IWindow* createTextEdit(bool multiLine, bool enterNotTaken) {
    // Multi-line edits use the native control, and only they use enterNotTaken.
    if (multiLine)
        return createNativeEdit(enterNotTaken);
    return new TextEdit;
}
