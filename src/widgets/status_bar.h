// The status bar: the strip at the bottom of windows, a row of sunken text
// fields whose widths share the bar's width by weight (a field whose text
// shows whole takes what its text needs, and wraps it where the bar is too
// narrow). Each field has a key
// its owner chooses; every keyed operation acts on the first field with the
// key and ignores unknown keys. IStatusText is a handle on one field that
// other code can keep and write to without knowing the bar.
#pragma once

#include "uik/status_text.h"
#include "uik/window.h"

class IStatusBar : public IWindow {
public:
    enum { ID = 7 };
    // Around the row of fields; negative values let the fields reach the
    // window edge. Applied at the next layout.
    virtual void setMargins(Insets const& margins) = 0;
    // Appends a field: empty text, black, weight 6.
    virtual void addField(unsigned int key) = 0;
    virtual void removeField(unsigned int key) = 0;
    virtual void removeAllFields() = 0;
    virtual void setFieldText(unsigned int key, string const& text) = 0;
    // The field's text; empty for an unknown key.
    virtual string getFieldText(unsigned int key) = 0;
    virtual void setFieldColor(unsigned int key, Color const& color) = 0;
    // Shows at the next layout.
    virtual void setFieldWeight(unsigned int key, int weight) = 0;
    // The field's text shows whole, never cut: the field takes the room its
    // text needs from the other fields' spare room, and where the bar's
    // width cannot hold it the text wraps and the bar grows a line each.
    virtual void setFieldWhole(unsigned int key) = 0;
    // The lines the bar's fields take now (one when none wraps).
    virtual unsigned int getLineCount() = 0;
    // The field's place in the bar at the last layout; empty for an unknown
    // key.
    virtual Rect getFieldBounds(unsigned int key) = 0;
    // A double click on the field gives the listener a window event
    // (the bar, WM_LBUTTONDBLCLK).
    virtual void setFieldListener(unsigned int key, EventListener* listener) = 0;
    virtual void removeFieldListener(unsigned int key, EventListener* listener) = 0;
    virtual bool onFieldDoubleClick(int keys, Point const& pt) = 0;
};

IStatusBar* createStatusBar();

// Holds one reference on the bar (none when it is null).
IStatusText* createStatusText(IStatusBar* bar, unsigned int key);
