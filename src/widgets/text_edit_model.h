// The single-line text edit's state apart from its window: the text, the
// caret, the selection (anchor and end, in either order), the horizontal
// scroll position and the cumulative character widths, with every editing,
// selecting and scrolling rule. The window supplies what only it knows
// through ITextEditHost (text extents, its width and left inset, repaints,
// the system caret, the clipboard), so the whole model builds natively and is
// tested with fake metrics.
#pragma once

#include "base/string.h"
#include "base/vector.h"

class ITextEditHost {
public:
    // Cumulative extents: one entry per character, the width of the text up
    // to and including it.
    virtual void measureText(string const& text, vector<int>& widths) = 0;
    // The edit's width in pixels; 0 while it is not realised.
    virtual int viewWidth() = 0;
    // Pixels between the edit's left edge and its text.
    virtual int leftInset() = 0;
    virtual bool hasFocus() = 0;
    virtual void invalidate() = 0;
    // Moves the system caret to x pixels right of the edit's left edge;
    // called only while the edit has the focus.
    virtual void placeCaret(int x) = 0;
    // False when the clipboard holds no text or cannot be read.
    virtual bool readClipboard(string& text) = 0;
    virtual void writeClipboard(string const& text) = 0;

protected:
    ~ITextEditHost() {}
};

class TextEditModel {
public:
    // Typing is accepted while the text is at most this long minus one.
    enum { TypingLimit = 4096 };
    // What a key press asks of the window beyond what the model did.
    enum KeyOutcome {
        KeyTaken,
        // Ctrl with a key of its own: the partner's answer, true without one.
        KeyToPartnerOrTrue,
        // Any other key: the partner's answer, false without one.
        KeyToPartnerOrFalse,
        // Delete: handled as the character 0x7F.
        KeyAsDelete,
    };

    explicit TextEditModel(ITextEditHost* host);

    string const& text() const { return m_text; }
    unsigned int length() const { return m_text.length(); }
    int caret() const { return m_caret; }
    unsigned int firstVisible() const { return m_firstVisible; }
    unsigned int selectionAnchor() const { return m_selAnchor; }
    unsigned int selectionEnd() const { return m_selEnd; }
    unsigned int selectionLow() const { return m_selAnchor < m_selEnd ? m_selAnchor : m_selEnd; }
    unsigned int selectionHigh() const { return m_selAnchor < m_selEnd ? m_selEnd : m_selAnchor; }
    bool hasSelection() const { return m_selAnchor != m_selEnd; }
    vector<int> const& widths() const { return m_widths; }
    // The x offset of character boundary i from the start of the text.
    int pos(unsigned int i) const;
    // The text as drawn: the mask string in password mode.
    string shownText() const;

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    char passwordChar() const { return m_passwordChar; }
    void setPasswordChar(char c);

    // Takes the widths again, clamps caret and selection, tracks the caret.
    void measure();
    // Scrolls so that the caret shows with up to five characters after it,
    // and places the system caret.
    void trackCaret();
    // Scrolls back left while the text from the first visible character on
    // leaves room at the right.
    void scrollBack();
    // The character boundary nearest to x (pixels from the edit's left edge).
    unsigned int hitTest(int x) const;

    // Keys and characters of a focused edit; changed (and the answer of
    // onChar and of the editing operations) tells when the change listeners
    // are to be called.
    KeyOutcome onKey(int key, bool shift, bool ctrl, bool& changed);
    bool onChar(char c);
    bool cut();
    void copy();
    bool paste();
    bool clear();

    void setText(string const& text);
    void setSelection(unsigned int start, unsigned int end);
    // "Select All" of the context menu: everything, with the caret at the end.
    void selectAll();

    // Mouse: a press places the caret, a drag extends the selection.
    void pressAt(int x);
    void dragTo(int x);

    void focusGained();
    void focusLost();

private:
    void moveCaret(int caret, bool shift);
    void sync(bool shift);
    bool deleteSelection();
    void eraseAt(unsigned int index);
    bool typeChar(char c);
    void afterEdit();
    int caretX() const;

    ITextEditHost* m_host;
    string m_text;
    vector<int> m_widths;
    unsigned int m_firstVisible;
    int m_caret;
    unsigned int m_selAnchor;
    unsigned int m_selEnd;
    char m_passwordChar;
    bool m_editable;
};

// Clipboard text as the edit inserts it: every byte below 0x20 (line breaks
// and tabs included) removed.
string stripControlBytes(string const& text);
