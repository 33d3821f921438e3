// The field view: one field of an object edited in one row of a form. A
// descriptor slot makes it over a caption text and a pointer into the
// object's record; the form lays out what createLabel and createWidget
// build, registers the view in its ViewGroup, and reloads, validates and
// saves through it. Views publish the value they show through IValue.
#pragma once

#include "base/string.h"
#include "values/value_faces.h"

class IWindow;

// What createWidget returns when the caption window is the whole row; it is
// never dereferenced.
inline IWindow* wholeRowMarker() {
    return reinterpret_cast<IWindow*>(4);
}

// A field view whose value listeners hear only committed edits (a number
// field) answers this id with an INotifySource whose listeners hear every
// change of its value as the user types, for what follows the field live.
unsigned int const TYPED_CHANGES_ID = 214;

class IView : public IValue {
public:
    // Null here: the view publishes no value.
    void* value() override;
    // Nothing here.
    void addValueListener(EventListener* listener) override;
    void removeValueListener(EventListener* listener) override;

    // The caption of the row, or null for a row without one.
    virtual IWindow* createLabel() = 0;
    // The editing widget; label is what createLabel returned. Registers the
    // view's row in the label's field-state table. Null for no widget, or
    // wholeRowMarker() when the label takes the whole row.
    virtual IWindow* createWidget(IWindow* label) = 0;
    // Shows the stored value; the row becomes 0 or 3.
    virtual void reload() = 0;
    // Stores what the widget shows; the row becomes 0. A view that is not
    // active reloads instead.
    virtual void save() = 0;
    // Reloads unless the user has changed the field.
    virtual void update();
    virtual bool isChanged() = 0;
    // Nestable: an enable count from 0; every call also goes to the row's
    // table.
    virtual void enable() = 0;
    virtual void disable() = 0;
    // Enabled and shown: the field takes part in validation and saving.
    virtual bool isActive() = 0;
    // Nestable: a visible count from 1. Nothing here.
    virtual void show();
    virtual void hide();
    virtual bool isValid() = 0;
    // Title and text of the validation message.
    virtual void explainError(string& title, string& text) = 0;
    // Starts a background repair of invalid input; true when one runs and
    // will fire the listener once when it ends. False here.
    virtual bool resolve(EventListener* done);
    // Abandons the background repair. Nothing here.
    virtual void cancelResolve();
    // The user's edit as a line for the notice of a lost link: the caption
    // and the value it sends ("MTU: 1111", "Passive: on"), the caption
    // alone for a value without text, or empty when the field is unchanged
    // or its edits are not told. A field that carries a secret is told
    // without its text ("Password: (a new password)"), whichever view
    // draws it.
    string describeEdit();
    // The field carries a secret (a password, a key): its edits are told
    // without their text. Whoever makes the view knows the field's kind and
    // marks it.
    void markSecret() { m_secret = true; }
    // Marked, or a view made for secrets alone, or one around a view that
    // carries one.
    virtual bool carriesSecret();
    // The caption an edit is told under; empty (here) for a view whose
    // edits are not told.
    virtual string editCaption();
    // What the field sends, as text: the typed text, "on" or "off" for a
    // switch, the picked name of a choice; empty (here) when it has none.
    virtual string editValue();

private:
    bool m_secret = false;
};

// "Wrong " + name.
string errorTitle(string const& name);
// "Error in " + name + " - " + what + " expected!".
string errorText(string const& name, string const& what);
