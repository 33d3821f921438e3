// The single-line edit's window class, shared by the IP address edit and
// the combo box's inner field. Its state and rules live in TextEditModel;
// the window measures, paints, turns messages into model calls and calls
// the listeners.
#pragma once

#include "uik/window.h"
#include "widgets/listener_list.h"
#include "widgets/static_face.h"
#include "widgets/text_edit.h"
#include "widgets/text_edit_model.h"

class IFont;
class ITooltipSource;

// The window half of the single-line edit: every text, caret and selection rule is left to
// m_model, and Host hands the model the window's measurements, focus, caret and clipboard.
class TextEdit : public IWindow, public IStatic, public ITextEdit {
public:
    TextEdit();
    ~TextEdit() override;

    // ITextEdit
    void setColumns(int columns) override;
    // The edit shows a single line, so the row count is dropped.
    void setRows(int) override {}
    void setFont(IFont* font) override;
    void setEditable(bool editable) override;
    // The editable flag is kept only in the model; the window holds no copy of it.
    bool isEditable() override { return m_model.isEditable(); }
    void setPasswordChar(char c) override;
    void setHint(string const& hint) override { m_hint = hint; }
    void setPartner(IWindow* partner) override { m_partner = partner; }
    void addChangeListener(EventListener* l) override { m_changeListeners.add(l); }
    void removeChangeListener(EventListener* l) override { m_changeListeners.remove(l); }
    void addCharListener(EventListener* l) override { m_charListeners.add(l); }
    void removeCharListener(EventListener* l) override { m_charListeners.remove(l); }
    void addKeyListener(EventListener* l) override { m_keyListeners.add(l); }
    void removeKeyListener(EventListener* l) override { m_keyListeners.remove(l); }
    void addFocusListener(EventListener* l) override { m_focusListeners.add(l); }
    void removeFocusListener(EventListener* l) override { m_focusListeners.remove(l); }
    void addFocusLostListener(EventListener* l) override { m_focusLostListeners.add(l); }
    void removeFocusLostListener(EventListener* l) override { m_focusLostListeners.remove(l); }
    void setSelection(unsigned int start, unsigned int end) override;
    void getSelection(unsigned int& start, unsigned int& end) override;
    void setTooltipSource(ITooltipSource* source) override;
    void cut() override;
    void copy() override;
    void paste() override;
    void clear() override;
    void undo() override {}

    // IWindow
    void realize(IWindow* parent) override;
    void destroyed() override;
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override;
    bool onRButtonUp(int keys, Point const& pt) override;
    bool onMouseMove(int keys, Point const& pt) override;
    CursorHandle getCursor(Point const& pt) override;
    void onFocus() override;
    void onFocusLost() override;
    bool onKeyDown(int key, int flags) override;
    bool onChar(char c, int flags) override;
    void* cast(unsigned int id) override;
    IWindow* getTooltipWindow(Point const& pt) override;
    void layout() override;
    Point computeSize(int width, int height) override;
    int getBaseline(int height) override;
    void dpiChanged() override;
    string getText() override;
    void setText(string const& text) override;
    void setBackground(Color const& color) override;
    void setForeground(Color const& color) override;
    unsigned int getDialogCode(tagMSG* msg) override;

    // The model by reference; it is a member, so it lives exactly as long as this edit.
    TextEditModel& model() { return m_model; }

private:
    // What the model asks of the window.
    class Host : public ITextEditHost {
    public:
        // Host is a member of the TextEdit it points to, so the back pointer never outlives the
        // edit.
        explicit Host(TextEdit* edit) : m_edit(edit) {}
        void measureText(string const& text, vector<int>& widths) override;
        int viewWidth() override;
        int leftInset() override;
        bool hasFocus() override;
        void invalidate() override;
        void placeCaret(int x) override;
        bool readClipboard(string& text) override;
        void writeClipboard(string const& text) override;

    private:
        TextEdit* m_edit;
    };

    void changed();
    void createSystemCaret();
    void runMenuChoice(unsigned int choice);
    // answerWithout is what the key press answers when m_partner is null, as the model's
    // KeyToPartnerOrTrue and KeyToPartnerOrFalse outcomes describe.
    bool passToPartner(int key, int flags, bool answerWithout);

    // Declared before m_model, so it is constructed before the model that is given its address and
    // destroyed after it.
    Host m_host;
    TextEditModel m_model;
    int m_columns;
    Point m_cachedSize;
    Color m_foreground;
    Color m_background;
    // Reference-counted: the edit keeps the font it was given alive.
    Reference<IFont> m_font;
    // A plain pointer with no reference taken: the partner must stay alive while it is set, or be
    // replaced through setPartner.
    IWindow* m_partner;
    string m_hint;
    // Kept by reference and asked for its text each time the edit's tooltip is about to show.
    Reference<ITooltipSource> m_tooltipSource;
    bool m_dragging;
    // Five separate lists, one per event kind; each add and remove pair above touches only its own
    // list.
    ListenerList m_changeListeners;
    ListenerList m_charListeners;
    ListenerList m_keyListeners;
    ListenerList m_focusListeners;
    ListenerList m_focusLostListeners;
};

// The multi-line edit over the system control (native_edit.cpp).
IWindow* createNativeEdit(bool enterNotTaken);
