// The text edits: the toolkit's own single-line edit (a lightweight window
// that measures, scrolls, selects and edits its text itself), the IP address
// edit built on it, and the multi-line edit over the system's "EDIT" control.
// All answer ITextEdit (cast id 5); the single-line edits also IStatic (6).
#pragma once

#include "base/string.h"
#include "uik/event.h"

class IFont;
class ITooltipSource;
class IWindow;

class ITextEdit : public virtual IBase {
public:
    enum { ID = 5 };
    // Preferred width in characters (of "W").
    virtual void setColumns(int columns) = 0;
    // Height in lines (multi-line edits only).
    virtual void setRows(int rows) = 0;
    virtual void setFont(IFont* font) = 0;
    virtual void setEditable(bool editable) = 0;
    virtual bool isEditable() = 0;
    // 0 shows the text.
    virtual void setPasswordChar(char c) = 0;
    // Shown in grey italics while the edit is empty.
    virtual void setHint(string const& hint) = 0;
    // The window that gets the keys, dialog codes and focus changes the
    // edit does not handle itself (not counted).
    virtual void setPartner(IWindow* partner) = 0;
    // After user edits, never after setText: widget events.
    virtual void addChangeListener(EventListener* listener) = 0;
    virtual void removeChangeListener(EventListener* listener) = 0;
    // Message events (the edit, the character, 0).
    virtual void addCharListener(EventListener* listener) = 0;
    virtual void removeCharListener(EventListener* listener) = 0;
    // Message events (the edit, the key code, the key flags).
    virtual void addKeyListener(EventListener* listener) = 0;
    virtual void removeKeyListener(EventListener* listener) = 0;
    virtual void addFocusListener(EventListener* listener) = 0;
    virtual void removeFocusListener(EventListener* listener) = 0;
    virtual void addFocusLostListener(EventListener* listener) = 0;
    virtual void removeFocusLostListener(EventListener* listener) = 0;
    // Each end is clamped to the text: (0, -1) selects everything.
    virtual void setSelection(unsigned int start, unsigned int end) = 0;
    // The anchor and the end as they are (start may be after end).
    virtual void getSelection(unsigned int& start, unsigned int& end) = 0;
    virtual void setTooltipSource(ITooltipSource* source) = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    // Deletes the selection and reports a change.
    virtual void clear() = 0;
    // The multi-line edit's undo; the single-line edit has none.
    virtual void undo() = 0;
};

// multiLine false: the single-line edit (enterNotTaken is ignored); true:
// the multi-line edit, where enterNotTaken leaves Enter to the default
// button. New and unrealised; the caller takes the first reference.
IWindow* createTextEdit(bool multiLine, bool enterNotTaken);
// The single-line edit, eight columns wide, whose tooltip shows the address
// in dotted form and, once a reverse look-up answers, its host name.
IWindow* createIPAddressEdit();
