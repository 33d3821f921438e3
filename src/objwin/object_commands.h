// What the object window's buttons do, apart from the window: which buttons
// it has, OK, Apply, Copy, Enable/Disable and Remove, the commit through the
// object's owner with its wait for background repairs, and the reaction to
// the owner's changes (a rename, a flag, a removal on the device). The
// window supplies the few things only it can do through
// IObjectWindowFrame; so this logic is tested natively with fakes.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "uik/event.h"

class IObject;
class IObjectPane;

// The packer fields a type carries under these role numbers.
enum ObjectRole {
    ROLE_ENABLED = 1,
    ROLE_DYNAMIC = 2,
    ROLE_COMMENT = 4,
    ROLE_ACTIVE = 7,
};

// The button column's ids.
enum ObjectButton {
    BUTTON_OK = 1,
    BUTTON_CANCEL = 2,
    BUTTON_APPLY = 3,
    BUTTON_SPACER = 4,
    BUTTON_ENABLE = 5,
    BUTTON_DISABLE = 6,
    BUTTON_COMMENT = 7,
    BUTTON_COPY = 8,
    BUTTON_REMOVE = 9,
    BUTTON_END = 11,
};

// What a form holds that the device may not have, for the notice of a lost
// link: nothing, edits not applied, or a commit (Apply or OK) sent without
// an answer yet, which may or may not have reached the device.
enum FormInFlight { FORM_SETTLED, FORM_UNAPPLIED, FORM_UNANSWERED };

struct ButtonSpec {
    unsigned int id;
    char const* text;
};

class IObjectWindowFrame {
public:
    // Destroys the window.
    virtual void closeWindow() = 0;
    // A question box; the answer (a MessageBoxEvent, 1 Yes, 0 No) goes to
    // the listener.
    virtual void ask(string const& title, string const& text, EventListener* answer) = 0;
    virtual void tell(string const& title, string const& text) = 0;
    // The frame's text follows the object's name.
    virtual void showName(string const& name) = 0;
    // "Disable" visible while enabled, "Enable" otherwise (both hidden
    // while the row commands are).
    virtual void showEnabled(bool enabled) = 0;
    // The row commands of an object on the device: Enable or Disable,
    // Comment, Copy and Remove, shown or hidden.
    virtual void showRowCommands(bool shown) = 0;
    // The status bar's flag fields.
    virtual void showFlags() = 0;
    // Opens the window of a copy that is not on the device yet.
    virtual void openCopy(IObject* copy) = 0;
    virtual void openComment(IObject* object) = 0;

protected:
    ~IObjectWindowFrame() {}
};

class ObjectCommands : public virtual IBase {
public:
    // The buttons of the column, top to bottom (the hidden end spacer
    // included when present).
    virtual void buttons(vector<ButtonSpec>& out) = 0;
    // The action of a button id.
    virtual void press(unsigned int id) = 0;
    // The pane's edits, or an object of a holder without get command (which
    // is written on every OK).
    virtual bool isChanged() = 0;
    // Editable: not a view-only window and the object not read-only.
    virtual bool isEditable() = 0;
    // The pane's own edits come first, typed before or after a commit that
    // waits for its answer; then such a commit.
    virtual FormInFlight inFlight() = 0;
    virtual bool isEnabled() = 0;
    // Whether the row commands apply: a new object of a table (a copy, an
    // added one, one kept after the device removed it) has none until the
    // device holds it.
    virtual bool offersRowCommands() = 0;
    // While set, the object's renames no longer rename the frame.
    virtual void fixTitle() = 0;
    // Starts following the owner's events for the object.
    virtual void attach() = 0;
    // The window is gone: stops following the owner; late replies and
    // answers then do nothing.
    virtual void detach() = 0;
};

// The pane and object are held; the frame is used until detach().
ObjectCommands* createObjectCommands(IObjectPane* pane, IObject* object, bool readOnly,
                                     IObjectWindowFrame* frame);
