// The text edit's model (see text_edit_model.h).
#include "widgets/text_edit_model.h"

namespace {

enum {
    VkEnd = 0x23,
    VkHome = 0x24,
    VkLeft = 0x25,
    VkRight = 0x27,
    VkInsert = 0x2D,
    VkDelete = 0x2E,
    VkA = 0x41,
};

// Characters kept visible beyond the caret when the view scrolls.
int const kCaretMargin = 5;

// Used to keep selection and scroll indices between 0 and the text length.
unsigned int clampTo(unsigned int value, unsigned int limit) {
    return value < limit ? value : limit;
}

} // namespace

// Drops every byte below 0x20, including tab and newline, so pasted text stays on one line. Bytes
// of 0x80 and above are kept.
string stripControlBytes(string const& text) {
    string kept;
    kept.reserve(text.length());
    for (unsigned int i = 0; i < text.length(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x20)
            kept.push_back(text[i]);
    }
    return kept;
}

TextEditModel::TextEditModel(ITextEditHost* host)
    : m_host(host), m_firstVisible(0), m_caret(-1), m_selAnchor(0), m_selEnd(0), m_passwordChar(0),
      m_editable(true) {}

int TextEditModel::pos(unsigned int i) const {
    // Each m_widths[i] is the x offset after character i, so pos(i) is where character i starts.
    // pos(0) is always 0.
    return i == 0 ? 0 : m_widths[i - 1];
}

string TextEditModel::shownText() const {
    return m_passwordChar ? string(length(), m_passwordChar) : m_text;
}

void TextEditModel::setPasswordChar(char c) {
    m_passwordChar = c;
    measure();
}

void TextEditModel::measure() {
    m_widths.clear();
    m_host->measureText(shownText(), m_widths);
    // A failed measurement gives no widths; every character still needs one.
    int last = m_widths.empty() ? 0 : m_widths[m_widths.size() - 1];
    // For example, a 4-character text measured as [7, 15] becomes [7, 15, 15, 15].
    m_widths.resize(length(), last);
    // After the text changes, the caret, selection and scroll start are clamped to the new length
    // before the caret is placed.
    if (m_caret > static_cast<int>(length()))
        m_caret = static_cast<int>(length());
    m_selAnchor = clampTo(m_selAnchor, length());
    m_selEnd = clampTo(m_selEnd, length());
    m_firstVisible = clampTo(m_firstVisible, length());
    trackCaret();
}

int TextEditModel::caretX() const {
    // A caret at 0, or none at all (-1), sits at the left inset.
    if (m_caret <= 0)
        return m_host->leftInset();
    return m_host->leftInset() + pos(static_cast<unsigned int>(m_caret)) - pos(m_firstVisible);
}

void TextEditModel::trackCaret() {
    int w = m_host->viewWidth();
    // No caret (-1) or an unrealised view (width 0) means nothing to scroll or place.
    if (m_caret < 0 || w <= 0)
        return;
    unsigned int caret = static_cast<unsigned int>(m_caret);
    if (length() == 0) {
        m_firstVisible = 0;
    } else if (caret < m_firstVisible) {
        // Scrolling left keeps up to kCaretMargin characters visible before the caret.
        m_firstVisible = caret > static_cast<unsigned int>(kCaretMargin) ? caret - kCaretMargin : 0;
        m_host->invalidate();
    } else if (caretX() + 2 >= w - 3) {
        unsigned int m = clampTo(caret + kCaretMargin, length()) - 1;
        // For example, with a view width of 100, characters 10 pixels wide, length 20 and caret
        // 12: m is 16 and need is 170+5-97 = 78. The loop then settles on first = 8, the smallest
        // start whose pos(8) = 80 is at least need.
        int need = m_widths[m] + kCaretMargin - (w - 3);
        unsigned int first = 0;
        if (need > 0) {
            first = pos(m) < need ? m + 1 : m;
            while (first > 1 && pos(first - 1) >= need)
                --first;
        }
        // Only a real scroll repaints: an edit too narrow to show the caret
        // with its margin would otherwise repaint for ever.
        if (first != m_firstVisible) {
            m_firstVisible = first;
            m_host->invalidate();
        }
    }
    if (m_host->hasFocus())
        m_host->placeCaret(caretX());
}

void TextEditModel::scrollBack() {
    int w = m_host->viewWidth();
    // When the text got shorter, this scrolls back one character at a time while the remaining
    // text is narrower than the view.
    while (m_firstVisible > 0 && pos(length()) - pos(m_firstVisible) < w - 1)
        --m_firstVisible;
}

unsigned int TextEditModel::hitTest(int x) const {
    // rest is the click's offset into the whole text. A click before a character's midpoint lands
    // before that character, so with widths 10 an offset of 14 returns 1.
    int rest = x - m_host->leftInset() + pos(m_firstVisible);
    for (unsigned int i = 0; i < length(); ++i) {
        int w = pos(i + 1) - pos(i);
        if (rest < w / 2)
            return i;
        rest -= w;
    }
    return length();
}

// --- selection ---

void TextEditModel::sync(bool shift) {
    unsigned int caret = static_cast<unsigned int>(m_caret);
    if (shift) {
        // With Shift held, only the selection end follows the caret, and the anchor stays put.
        if (m_selEnd != caret) {
            m_selEnd = caret;
            m_host->invalidate();
        }
        return;
    }
    bool had = hasSelection();
    // Without Shift, the selection collapses to the caret, and a repaint happens only if there was
    // a selection to remove.
    m_selAnchor = m_selEnd = caret;
    if (had)
        m_host->invalidate();
}

void TextEditModel::moveCaret(int caret, bool shift) {
    m_caret = caret;
    trackCaret();
    sync(shift);
}

void TextEditModel::setSelection(unsigned int start, unsigned int end) {
    m_selAnchor = clampTo(start, length());
    m_selEnd = clampTo(end, length());
    // When there is no caret (-1), the caret stays absent. Otherwise it moves to the selection
    // end.
    if (m_caret != -1)
        m_caret = static_cast<int>(m_selEnd);
    trackCaret();
    m_host->invalidate();
}

void TextEditModel::selectAll() {
    setSelection(0, 0xFFFFFFFFu);
    // This places the caret at the end even when there was none, unlike setSelection.
    m_caret = static_cast<int>(length());
    trackCaret();
}

// --- editing ---

bool TextEditModel::deleteSelection() {
    if (!hasSelection() || !m_editable)
        return false;
    unsigned int lo = selectionLow(), hi = selectionHigh();
    m_text.erase(lo, hi - lo);
    // A caret inside the deleted range moves to its start, and a caret after it moves left by the
    // deleted length.
    if (m_caret > static_cast<int>(lo))
        m_caret = m_caret <= static_cast<int>(hi) ? static_cast<int>(lo)
                                                  : m_caret - static_cast<int>(hi - lo);
    m_selAnchor = m_selEnd = lo;
    if (m_caret > static_cast<int>(length()))
        m_caret = static_cast<int>(length());
    return true;
}

void TextEditModel::eraseAt(unsigned int index) {
    m_text.erase(index, 1);
    // The widths follow at the next measure; until then the view must not
    // index past the shorter text.
    m_selAnchor = clampTo(m_selAnchor, length());
    m_selEnd = clampTo(m_selEnd, length());
}

void TextEditModel::afterEdit() {
    measure();
    m_host->invalidate();
    trackCaret();
}

bool TextEditModel::clear() {
    // Returns true whether or not a selection was deleted, so the edit reports a change on each
    // call.
    deleteSelection();
    afterEdit();
    return true;
}

void TextEditModel::copy() {
    // With a password character set, nothing is copied. With no selection, an empty string is
    // written.
    if (m_passwordChar)
        return;
    unsigned int lo = selectionLow();
    m_host->writeClipboard(m_text.substr(lo, selectionHigh() - lo));
}

bool TextEditModel::cut() {
    copy();
    return clear();
}

bool TextEditModel::paste() {
    if (!m_editable)
        return false;
    // Read first: a clipboard that gives no text leaves the edit untouched.
    string pasted;
    if (!m_host->readClipboard(pasted))
        return false;
    pasted = stripControlBytes(pasted);
    deleteSelection();
    // With no caret, pasted text goes at the end.
    unsigned int at = m_caret < 0 ? length() : static_cast<unsigned int>(m_caret);
    m_text.insert(at, pasted);
    if (m_caret != -1)
        m_caret += static_cast<int>(pasted.length());
    m_selAnchor = m_selEnd = at + pasted.length();
    afterEdit();
    return true;
}

bool TextEditModel::typeChar(char c) {
    // Typing stops once the text reaches TypingLimit. Paste does not check this limit.
    if (!m_editable || length() >= TypingLimit)
        return false;
    deleteSelection();
    // onChar has already refused a missing caret, so m_caret is not negative here.
    unsigned int at = static_cast<unsigned int>(m_caret);
    m_text.insert(at, 1, c);
    ++m_caret;
    m_selAnchor = m_selEnd = static_cast<unsigned int>(m_caret);
    afterEdit();
    return true;
}

bool TextEditModel::onChar(char c) {
    if (m_caret < 0)
        return false;
    unsigned char byte = static_cast<unsigned char>(c);
    switch (byte) {
    // The copy, paste and cut control characters. Copy never changes the text, so it reports no
    // change.
    case 0x03:
        copy();
        return false;
    case 0x16:
        return paste();
    case 0x18:
        return cut();
    case 0x08:
        if (!m_editable)
            return false;
        if (hasSelection())
            return clear();
        if (m_caret == 0)
            return false;
        // Backspace removes the character before the caret and moves the caret back onto it.
        --m_caret;
        eraseAt(static_cast<unsigned int>(m_caret));
        afterEdit();
        return true;
    case 0x7F:
        if (!m_editable)
            return false;
        if (hasSelection())
            return clear();
        if (m_caret >= static_cast<int>(length()))
            return false;
        eraseAt(static_cast<unsigned int>(m_caret));
        // Delete leaves the caret where it is, so measuring is enough; measure also calls
        // trackCaret.
        measure();
        m_host->invalidate();
        return true;
    default:
        return byte >= 0x20 && typeChar(c);
    }
}

TextEditModel::KeyOutcome TextEditModel::onKey(int key, bool shift, bool ctrl, bool& changed) {
    changed = false;
    if (m_caret < 0)
        return KeyTaken;
    // Ctrl+Insert copies and Ctrl+A selects all. Any other Ctrl key goes to the partner, and
    // counts as taken when there is none.
    if (ctrl) {
        if (key == VkInsert)
            copy();
        else if (key == VkA)
            setSelection(0, length());
        else
            return KeyToPartnerOrTrue;
        return KeyTaken;
    }
    switch (key) {
    case VkEnd:
        moveCaret(static_cast<int>(length()), shift);
        return KeyTaken;
    case VkHome:
        moveCaret(0, shift);
        return KeyTaken;
    case VkLeft:
        // At either end, the caret cannot move, but the selection is still synced, so a plain
        // arrow collapses it.
        if (m_caret > 0)
            moveCaret(m_caret - 1, shift);
        else
            sync(shift);
        return KeyTaken;
    case VkRight:
        if (m_caret < static_cast<int>(length()))
            moveCaret(m_caret + 1, shift);
        else
            sync(shift);
        return KeyTaken;
    case VkInsert:
        // Shift+Insert pastes and Shift+Delete cuts. Plain Insert goes to the partner, and plain
        // Delete becomes the DEL character.
        if (!shift)
            return KeyToPartnerOrFalse;
        changed = paste();
        return KeyTaken;
    case VkDelete:
        if (!shift)
            return KeyAsDelete;
        changed = cut();
        return KeyTaken;
    default:
        return KeyToPartnerOrFalse;
    }
}

// --- text, mouse and focus ---

void TextEditModel::setText(string const& text) {
    // The same text changes nothing and keeps the selection.
    if (text == m_text)
        return;
    // Clearing the caret when the text is empty or fully selected makes the focused branch below
    // select the whole new text, with the caret at the end.
    if (text.empty() || (m_selAnchor == 0 && m_selEnd == length()))
        m_caret = -1;
    m_text = text;
    measure();
    scrollBack();
    if (m_host->hasFocus() && m_caret == -1) {
        m_selAnchor = 0;
        m_selEnd = length();
        m_caret = static_cast<int>(length());
        trackCaret();
    }
    m_host->invalidate();
}

void TextEditModel::pressAt(int x) {
    // The caret is set even without focus, which keeps focusGained from selecting everything on
    // the click that brings focus.
    m_caret = static_cast<int>(hitTest(x));
    sync(false);
    if (m_host->hasFocus())
        trackCaret();
}

void TextEditModel::dragTo(int x) {
    unsigned int at = hitTest(x);
    // Moves that stay on the same character do no work and cause no repaint.
    if (at == m_selEnd)
        return;
    m_selEnd = at;
    m_caret = static_cast<int>(at);
    trackCaret();
    m_host->invalidate();
}

void TextEditModel::focusGained() {
    // Only an edit with no caret selects all on focus; a click that already set the caret keeps
    // its position.
    if (m_caret != -1)
        return;
    m_selAnchor = 0;
    m_selEnd = length();
    m_caret = static_cast<int>(length());
    m_host->invalidate();
}

void TextEditModel::focusLost() {
    m_caret = -1;
    if (hasSelection()) {
        // On focus loss, the selection collapses onto its anchor, and a later focusGained will
        // select everything again.
        m_selEnd = m_selAnchor;
        m_host->invalidate();
    }
}
